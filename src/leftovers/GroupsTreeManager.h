#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class AppsGroupInfo;

// The application groups of one separation run, by identifier and, for
// folder groups, by folder path. The group tree of the run owns it.
class GroupsTreeManager {
public:
    static constexpr std::string_view kUtilitiesFolderPath = "/Applications/Utilities";

    std::shared_ptr<AppsGroupInfo> infoForGroupId(const std::string& groupId) const;
    // Stored under its identifier, replacing one stored there; a group with a
    // folder is also found by that folder.
    void addGroupInfo(const std::shared_ptr<AppsGroupInfo>& info);
    std::optional<std::string> groupIdForPath(const std::string& path) const;
    // The system's own Utilities folder is never a group.
    void removeUtilitiesGroup();
    void forEachGroupInfo(const std::function<void(const std::shared_ptr<AppsGroupInfo>&)>& block) const;

private:
    std::map<std::string, std::string> groupIdForCommonPath;
    std::map<std::string, std::shared_ptr<AppsGroupInfo>> groupInfoForGroupId;
};
