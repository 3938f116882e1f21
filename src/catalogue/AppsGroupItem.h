#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/BaseAppItem.h"

class AppsGroupInfo;

// The entry of a group of applications: the members as children, the union
// of their files plus the loose files of the group's folder, removable as a
// whole while nothing in the folder is skipped or a system bundle. It keeps
// the name it was made with and does not recompute its display data.
class AppsGroupItem final : public BaseAppItem {
public:
    static constexpr std::string_view kFolderFileType = "'fldr'";

    // Builds the member entries (in the applications list) and the group.
    static std::shared_ptr<AppsGroupItem> initWithInfo(const std::shared_ptr<AppsGroupInfo>& info);

    const std::optional<std::string>& commonPath() const { return m_commonPath; }
    void setCommonPath(std::optional<std::string> path) { m_commonPath = std::move(path); }
    const std::shared_ptr<AppsGroupInfo>& creationInfo() const { return m_creationInfo; }

    // The children the outline shows: all of them without a text or when the
    // group's name matches, else those whose name contains it (case ignored).
    void applyFilter(const std::optional<std::string>& text);
    void add(const std::shared_ptr<AppsContainer>& child);
    void remove(const std::shared_ptr<AppsContainer>& child);
    void setGroupDisplayName(std::string name) { displayInfo().displayName = std::move(name); }
    // Follows the members to the list where they are now.
    void moveToPreferedList();
    void rebuildChildrenFromSavedChildren();
    std::vector<std::shared_ptr<AppsContainer>> childrenCopy() const { return children; }
    void addSkipPath(const std::string& path);
    bool canRemoveCombinedPath() const;

    void prepareForSortWithSorter(const AppsListSorter& sorter, SORT_TYPE sortType) override;
    std::optional<std::string> getInteractiveURL() const override { return m_commonPath; }
    AppIcon getIcon() const override;
    std::optional<platform::TimePoint> getCreationDate() const override;
    std::optional<platform::TimePoint> getLastAccessDate() const override;
    bool isGroupContainer() const override { return true; }
    int64_t numberOfChildren() const override { return int64_t(filteredChildren.size()); }
    std::shared_ptr<AppsContainer> childAtIndex(int64_t index) const override;

    // The first list of the manager's lists that holds one of the entries.
    static std::shared_ptr<AppsList> preferedListOf(const std::vector<std::shared_ptr<AppsContainer>>& members);

private:
    struct Private {};

public:
    AppsGroupItem(Private, DomainIdentifierPtr identifier) : BaseAppItem(std::move(identifier)) {}

private:
    bool hasChildWithIdentifier(const std::string& uniqueIdentifier) const;

    std::optional<std::string> m_commonPath;
    std::shared_ptr<AppsGroupInfo> m_creationInfo;
    std::vector<std::shared_ptr<AppsContainer>> filteredChildren;
    std::vector<std::shared_ptr<AppsContainer>> savedChildren;
    std::vector<std::shared_ptr<AppsContainer>> children;
};
