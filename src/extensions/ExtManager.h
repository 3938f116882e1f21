#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "knowledge/ExtGroupType.h"

class ExtGroups;
class ExtSkipList;
class GenericExtGroup;
class GenericExtItem;

// The one entry point of the extensions: the eight groups, made once with
// their content folders under the user's real home folder, the user's skip
// list of extension items, and the refresh and dependency chains that a scan
// runs over the groups. On creation it takes its place in the scan, in the
// bundle identifier search, in the removal run's collector and in the skip
// list's icons.
//
// Main thread.
class ExtManager {
public:
    // Made on first use and kept for the process.
    static ExtManager& sharedManager();
    // Tests: the next sharedManager() makes a new manager; the hooks go back
    // to their stand-ins until then.
    static void resetForTesting();

    const std::shared_ptr<ExtSkipList>& skipList() const { return m_skipList; }
    const std::shared_ptr<ExtGroups>& extGroups() const { return m_extGroups; }

    // Over the visible groups only: hidden groups never count and never
    // reach a removal.
    int64_t countOfExtensions() const;
    int64_t countOfSelectedItems() const;
    // The selected items, each once, group after group.
    std::vector<std::shared_ptr<GenericExtItem>> buildRemoveList() const;

    void prepareForFutureRefresh();
    // Status lines around the chain; the completion runs once every group
    // finished its refresh.
    void refreshGroupsWithCompletion(std::function<void()> completion);
    void searchDependenciesWithCompletion(std::function<void()> completion);

    // The group of a type 0 to 7 with its content folder; nothing otherwise.
    static std::shared_ptr<GenericExtGroup> createGroupWithType(uint64_t type, std::optional<std::string> contentPath);
    // The content folder handed to the group of that type.
    std::optional<std::string> contentPathForType(uint64_t type) const;

    ExtManager();
    ~ExtManager();

private:
    void initPathesForExtensions();
    void installHooks();

    std::string m_homeDirectory;
    std::string m_launchAgentsPath;
    std::string m_internetPluginsPath;
    std::string m_widgetsPath;
    std::string m_screenSaversPath;
    std::string m_preferencePanesPath;
    std::shared_ptr<ExtSkipList> m_skipList;
    std::shared_ptr<ExtGroups> m_extGroups;
};
