/*
 * Builds the application groups of one run. addItem registers each placed bundle under one of two
 * keys: the folder just below /Applications or the user's Applications folder that holds it, or
 * the knowledge-base group of its domain. A knowledge-base group with a member found in such a
 * folder is recorded as broken and is not used by later bundles. distributeApps must follow the
 * last addItem. It hands each registered bundle to the group its key names, then offers the
 * entries of each group folder.
 */
#include "leftovers/BundleGroupTree.h"

#include <algorithm>

#include "foundation/PathsGenerator.h"
#include "knowledge/KnowledgeBase.h"
#include "leftovers/AppsGroupInfo.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/SeparatedBundleItem.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Workspace.h"
#include "settings/BundleExcludeList.h"

namespace {

constexpr std::string_view kApplicationsFolder = "/Applications";

// Compares only the leading bytes. A prefix longer than the text never matches, because substr
// clamps to the text's length.
bool hasPrefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// ---------------------------------------------------------------------------
// BundlesTreeManager

void BundleGroupTree::BundlesTreeManager::addSeparatedBundle(const std::shared_ptr<SeparatedBundleItem>& item) {
    if (!item) return;
    // Duplicates are found by pointer identity, so an item added twice stays once in the list. Its
    // domain's record is still reset to empty each time.
    if (std::find(_bundlesWithGroups.begin(), _bundlesWithGroups.end(), item) == _bundlesWithGroups.end())
        _bundlesWithGroups.push_back(item);
    if (item->domainIdentifier()) bundleInfoForBundleId_[item->domainIdentifier()->uniqueIdentifier()] = BundleTreeInfo{};
}

BundleGroupTree::BundlesTreeManager::BundleTreeInfo* BundleGroupTree::BundlesTreeManager::bundleInfoForBundleId(
    const std::string& uniqueIdentifier) {
    auto it = bundleInfoForBundleId_.find(uniqueIdentifier);
    return it == bundleInfoForBundleId_.end() ? nullptr : &it->second;
}

const BundleGroupTree::BundlesTreeManager::BundleTreeInfo* BundleGroupTree::BundlesTreeManager::bundleInfoForBundleId(
    const std::string& uniqueIdentifier) const {
    auto it = bundleInfoForBundleId_.find(uniqueIdentifier);
    return it == bundleInfoForBundleId_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------
// BundleGroupTree

BundleGroupTree::BundleGroupTree(std::shared_ptr<const KnowledgeBaseSnapshot> knowledge)
    : m_knowledge(std::move(knowledge)),
      userApplicationsPath(PathsGenerator::GetInstance().buildUserApplicationsDirectory()),
      userApplicationsPathWithSlash(userApplicationsPath + "/") {
    // Falls back to the current snapshot so addItem has groups to look up. That snapshot may still
    // be null, which addItem checks.
    if (!m_knowledge) m_knowledge = KnowledgeBase::sharedInstance().currentSnapshot();
}

std::optional<std::string> BundleGroupTree::groupFolderPathForBundlePath(std::string_view bundlePath) const {
    const std::string folder = platform::deletingLastPathComponent(bundlePath);
    const std::string systemWithSlash = std::string(kApplicationsFolder) + "/";
    std::string top;
    // The trailing slash keeps a sibling such as /ApplicationsOld from matching. The user folder
    // is tried only when its path is known.
    if (hasPrefix(folder, systemWithSlash))
        top = std::string(kApplicationsFolder);
    else if (!userApplicationsPath.empty() && hasPrefix(folder, userApplicationsPathWithSlash))
        top = userApplicationsPath;
    else
        return std::nullopt;
    // Walk up until the next level up is the Applications folder.
    std::string current = folder;
    // Example: for /Applications/Suite/Tools/A.app the folder is /Applications/Suite/Tools. The
    // first step up gives /Applications/Suite, which is not the top, so it becomes current. The
    // next step up gives /Applications, so /Applications/Suite is returned.
    while (true) {
        const std::string up = platform::deletingLastPathComponent(current);
        if (up == top) return current;
        // The loop ends once the path stops shrinking or is no longer than the top, even if
        // removing a component leaves the path unchanged.
        if (up.size() <= top.size() || up == current) return std::nullopt;
        current = up;
    }
}

void BundleGroupTree::addItem(const std::shared_ptr<SeparatedBundleItem>& item) {
    if (!item || !item->bundle()) return;
    const auto& bundle = item->bundle();
    const std::string path = bundle->getPath();
    // Bundles nested inside another application, and bundles of system domains, form no group and
    // are not registered.
    if (path.empty() || bundle->isInOtherApp()) return;
    if (BundleExcludeList::GetInstance().isSystemDomainIdentifier(item->domainIdentifier())) return;

    std::optional<std::string> xmlGroupId;
    std::shared_ptr<const KnowledgeRecordDomainGroup> xmlGroup;
    // The knowledge-base group is looked up even for bundles that sit in a folder, so that its id
    // can be marked broken.
    if (m_knowledge) xmlGroup = m_knowledge->groupBySubdomainIdentifier(item->domainIdentifier());
    if (xmlGroup && xmlGroup->domainIdentifier()) xmlGroupId = xmlGroup->domainIdentifier()->uniqueIdentifier();

    if (auto folder = groupFolderPathForBundlePath(path)) {
        // Once a member is found in a folder, later bundles of this knowledge-base group that lie
        // outside any folder are not registered at all.
        if (xmlGroupId) m_brokenXmlGroupIDs.insert(*xmlGroupId);
        // The folder path serves as both the group id and the group path. The first bundle found
        // in a folder creates the group.
        if (!groupManager.infoForGroupId(*folder)) {
            // The name Finder shows: a ".localized" folder without its suffix.
            auto info = std::make_shared<AppsGroupInfo>(*folder, platform::Workspace::displayNameAtPath(*folder));
            info->setGroupPath(*folder);
            groupManager.addGroupInfo(info);
        }
    } else {
        // A bundle with no knowledge-base group, or with a broken one, stays unregistered, so
        // distributeApps never sees it.
        if (!xmlGroupId || m_brokenXmlGroupIDs.count(*xmlGroupId)) return;
        if (!groupManager.infoForGroupId(*xmlGroupId)) {
            auto info = std::make_shared<AppsGroupInfo>(*xmlGroupId, xmlGroup->name());
            if (xmlGroup->path()) info->setGroupPath(*xmlGroup->path());
            groupManager.addGroupInfo(info);
        }
    }
    // Registration resets the domain's record, so the group id must be stored after it. A bundle
    // without a domain identifier has no record and can only be grouped by folder.
    bundleManager.addSeparatedBundle(item);
    if (item->domainIdentifier())
        if (auto* info = bundleManager.bundleInfoForBundleId(item->domainIdentifier()->uniqueIdentifier()))
            info->xmlGroupId = xmlGroupId;
}

// A folder key is used only when that folder's group exists. Otherwise the stored knowledge-base
// group id is returned, which may itself be empty.
std::optional<std::string> BundleGroupTree::groupKeyForBundleItem(const SeparatedBundleItem& item) const {
    if (item.bundle()) {
        if (auto folder = groupFolderPathForBundlePath(item.bundle()->getPath()); folder && groupManager.infoForGroupId(*folder))
            return folder;
    }
    if (item.domainIdentifier())
        if (const auto* info = bundleManager.bundleInfoForBundleId(item.domainIdentifier()->uniqueIdentifier()))
            return info->xmlGroupId;
    return std::nullopt;
}

void BundleGroupTree::distributeApps() {
    for (const auto& item : bundleManager.allItems()) {
        const auto key = groupKeyForBundleItem(*item);
        if (!key) continue;
        if (auto info = groupManager.infoForGroupId(*key)) info->addSeparatedBundle(item);
    }
    bool anyFolder = false;
    groupManager.forEachGroupInfo([&](const std::shared_ptr<AppsGroupInfo>& info) { anyFolder |= bool(info->groupPath()); });
    // The applications found so far reach their entries on the main queue; a
    // folder entry counts as owned once its application's entry holds it, so
    // let those deliveries land before the folders are offered.
    if (anyFolder) platform::runOnMainSync([] {});
    // Only groups with a path are scanned, including knowledge-base groups whose record gave one.
    // A folder that cannot be listed adds nothing.
    groupManager.forEachGroupInfo([this](const std::shared_ptr<AppsGroupInfo>& info) {
        if (!info->groupPath()) return;
        const std::string& folder = *info->groupPath();
        auto names = platform::contentsOfDirectory(folder);
        if (!names) return;
        for (const auto& name : *names) {
            const std::string path = platform::appendPathComponent(folder, name);
            if (m_isSkipPath && m_isSkipPath(path))
                info->addSkipPath(path);
            else
                info->addCombinedFolderFileAtPath(path);
        }
    });
}

void BundleGroupTree::iterateOverRecordsWithBlock(const std::function<void(const std::shared_ptr<AppsGroupInfo>&)>& block) {
    // The Utilities group is removed on every call, before the block runs.
    groupManager.removeUtilitiesGroup();
    if (block) groupManager.forEachGroupInfo(block);
}

// Null when the item has no key or its key names no group.
std::shared_ptr<AppsGroupInfo> BundleGroupTree::groupTreeInfoForBundleItem(const std::shared_ptr<SeparatedBundleItem>& item) const {
    if (!item) return nullptr;
    const auto key = groupKeyForBundleItem(*item);
    return key ? groupManager.infoForGroupId(*key) : nullptr;
}

std::shared_ptr<AppsGroupInfo> BundleGroupTree::groupTreeInfoForGroupId(const std::string& groupId) const {
    return groupManager.infoForGroupId(groupId);
}
