/*
 * Keeps two maps in step: one from group identifier to group info, and one from folder path to
 * identifier. addGroupInfo fills both maps and the lookups read them. removeUtilitiesGroup clears
 * one group from both maps. Because std::map is ordered, forEachGroupInfo visits the groups in
 * identifier order.
 */
#include "leftovers/GroupsTreeManager.h"

#include "leftovers/AppsGroupInfo.h"

std::shared_ptr<AppsGroupInfo> GroupsTreeManager::infoForGroupId(const std::string& groupId) const {
    auto it = groupInfoForGroupId.find(groupId);
    return it == groupInfoForGroupId.end() ? nullptr : it->second;
}

void GroupsTreeManager::addGroupInfo(const std::shared_ptr<AppsGroupInfo>& info) {
    if (!info) return;
    groupInfoForGroupId[info->uniqueIdentifier()] = info;
    if (info->groupPath()) groupIdForCommonPath[*info->groupPath()] = info->uniqueIdentifier();
}

std::optional<std::string> GroupsTreeManager::groupIdForPath(const std::string& path) const {
    auto it = groupIdForCommonPath.find(path);
    if (it == groupIdForCommonPath.end()) return std::nullopt;
    return it->second;
}

void GroupsTreeManager::removeUtilitiesGroup() {
    // The Utilities group is found through the path map only. A group stored without a folder path
    // is never matched here and stays.
    auto groupId = groupIdForPath(std::string(kUtilitiesFolderPath));
    if (!groupId) return;
    auto info = infoForGroupId(*groupId);
    if (!info) return;
    groupInfoForGroupId.erase(*groupId);
    if (info->groupPath()) groupIdForCommonPath.erase(*info->groupPath());
}

void GroupsTreeManager::forEachGroupInfo(const std::function<void(const std::shared_ptr<AppsGroupInfo>&)>& block) const {
    for (const auto& [groupId, info] : groupInfoForGroupId) block(info);
}
