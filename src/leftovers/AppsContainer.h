#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Listeners.h"
#include "knowledge/DomainGroupIdentifier.h"
#include "knowledge/DomainIdentifier.h"
#include "platform/Clock.h"

class AppDependenciesList;
class AppDependencyItem;
class AppsContainer;
class AppsList;
class AppsListSorter;
class DependenciesContainerProtocol;
class SupportedFileTypesGroup;

// Order of a list: 0 name A-Z, 1 name Z-A, 2 size large to small, 3 size small
// to large, 4 last use new to old, 5 last use old to new, 6 selected size
// large to small, 7 newest first (ordered by the list view itself).
using SORT_TYPE = int32_t;

// What an entry shows as its icon. The interface turns it into an image: a
// named image resource; an image file that, when it is an application or
// gives no image, stands for the workspace icon of that path; the workspace
// icon of a file or folder; or the workspace icon of a file type.
struct AppIcon {
    enum class Kind { ImageResource, ImageFileOrWorkspaceIcon, WorkspaceIconForFile, WorkspaceIconForFileType };
    Kind kind;
    std::string value;
    bool operator==(const AppIcon&) const = default;
};

// Listeners of an entry (the list that holds it). The parent events carry the
// child entry and the group entry.
class AppItemDataListener {
public:
    virtual ~AppItemDataListener() = default;
    virtual void onAppItemWillChange(const std::shared_ptr<AppsContainer>& appItem) = 0;
    virtual void onAppItemDidChange(const std::shared_ptr<AppsContainer>& appItem) = 0;
    virtual void onAppItemWillChangeParent(const std::shared_ptr<AppsContainer>& child,
                                           const std::shared_ptr<AppsContainer>& group) = 0;
    virtual void onAppItemDidChangeParent(const std::shared_ptr<AppsContainer>& child,
                                          const std::shared_ptr<AppsContainer>& group) = 0;
};

// The outline side of an entry.
class AppsListItem {
public:
    virtual ~AppsListItem() = default;
    virtual std::shared_ptr<AppsContainer> childAtIndex(int64_t index) const = 0;
    virtual bool isExpanded() const = 0;
    virtual void setIsExpanded(bool expanded) = 0;
    virtual int64_t numberOfChildren() const = 0;
};

// The model side of an entry of an application list: an application, the
// remains of a removed application, or a group of applications.
// Declared with the leftovers model, whose files know the entries that hold
// them; the catalogue's items implement it.
class AppsContainer : public AppsListItem {
public:
    virtual std::shared_ptr<AppsList> getList() const = 0;
    virtual void markThatHasElementInSkipList() = 0;
    virtual bool isLeftover() const = 0;
    virtual void prepareForSortWithSorter(const AppsListSorter& sorter, SORT_TYPE sortType) = 0;
    // The path of the file URL the entry opens, or nothing.
    virtual std::optional<std::string> getInteractiveURL() const = 0;
    virtual std::shared_ptr<AppDependencyItem> getMainBundleDependencyItem() const = 0;
    virtual std::string getBinaryName() const = 0;
    virtual std::optional<platform::TimePoint> getCreationDate() const = 0;
    virtual std::optional<platform::TimePoint> getLastAccessDate() const = 0;
    virtual AppIcon getIcon() const = 0;
    virtual std::shared_ptr<SupportedFileTypesGroup> getSupportedFileTypesGroup() const = 0;
    virtual std::shared_ptr<AppDependenciesList> getDependencies() const = 0;
    virtual std::string getDisplaySize() const = 0;
    virtual bool relatedToDomainIdentifier(const DomainIdentifierPtr& identifier) const = 0;
    virtual void updateLeftoverInfoBecauseItemsChanged() = 0;
    virtual void updateInfoBecausePathsChanged() = 0;
    virtual std::shared_ptr<AppsContainer> parent() const = 0;
    virtual void setParent(const std::shared_ptr<AppsContainer>& parent) = 0;
    virtual std::shared_ptr<const DomainGroupIdentifier> preferedGroupIdentifier() const = 0;
    virtual void setPreferedGroupIdentifier(std::shared_ptr<const DomainGroupIdentifier> identifier) = 0;
    virtual const DomainIdentifierPtr& domainIdentifier() const = 0;
    virtual std::shared_ptr<DependenciesContainerProtocol> dependenciesContainer() const = 0;
    virtual Listeners<AppItemDataListener>& listeners() = 0;
    virtual std::string displayName() const = 0;
    virtual std::shared_ptr<AppsContainer> higherLevelRepresentation() const = 0;
    virtual bool isNewest() const = 0;
    virtual void setIsNewest(bool newest) = 0;
    virtual bool isGroupContainer() const = 0;
    virtual bool isGroupContainerItem() const = 0;
    virtual bool hasAppNotInTrash() const = 0;
};

using AppsContainerPtr = std::shared_ptr<AppsContainer>;
