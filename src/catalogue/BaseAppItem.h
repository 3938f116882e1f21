#pragma once

#include <memory>
#include <optional>
#include <string>

#include "catalogue/BaseAppDisplayInfo.h"
#include "leftovers/AppsContainer.h"

// The common base of the entries of the application lists. An entry owns no
// files itself: its dependencies container holds them, and the entry derives
// what it shows from that container and from its display data.
//
// Main thread only.
class BaseAppItem : public AppsContainer, public std::enable_shared_from_this<BaseAppItem> {
public:
    static constexpr std::string_view kRemainsIconName = "remains_icon_in_apps_list";
    static constexpr std::string_view kGenericFileTypeName = "NSFileType";

    BaseAppItem(const BaseAppItem&) = delete;
    BaseAppItem& operator=(const BaseAppItem&) = delete;

    std::shared_ptr<AppsContainer> parent() const override { return m_parent.lock(); }
    void setParent(const std::shared_ptr<AppsContainer>& parent) override { m_parent = parent; }
    bool hasElementInSkipList() const { return m_hasElementInSkipList; }
    void setHasElementInSkipList(bool value) { m_hasElementInSkipList = value; }
    BaseAppDisplayInfo& displayInfo() { return m_displayInfo; }
    const BaseAppDisplayInfo& displayInfo() const { return m_displayInfo; }
    std::shared_ptr<const DomainGroupIdentifier> preferedGroupIdentifier() const override { return m_preferedGroupIdentifier; }
    void setPreferedGroupIdentifier(std::shared_ptr<const DomainGroupIdentifier> identifier) override {
        m_preferedGroupIdentifier = std::move(identifier);
    }
    // The display name, else the binary name, else the bundle identifier, else "".
    std::string displayName() const override;
    std::shared_ptr<DependenciesContainerProtocol> dependenciesContainer() const override { return m_dependenciesContainer; }

    std::shared_ptr<AppsList> getList() const override;
    bool isLeftover() const override { return m_displayInfo.isLeftover; }
    void markThatHasElementInSkipList() override { m_hasElementInSkipList = true; }
    void prepareForSortWithSorter(const AppsListSorter&, SORT_TYPE) override {}
    std::shared_ptr<AppsContainer> higherLevelRepresentation() const override { return nullptr; }
    std::optional<std::string> getInteractiveURL() const override;
    std::shared_ptr<AppDependencyItem> getMainBundleDependencyItem() const override {
        return m_displayInfo.mainBundleDependencyItem;
    }
    std::string getBinaryName() const override;
    const std::optional<std::string>& bundleId() const { return m_bundleId; }
    std::optional<platform::TimePoint> getCreationDate() const override { return m_displayInfo.creationDate; }
    std::optional<platform::TimePoint> getLastAccessDate() const override { return m_displayInfo.lastAccessDate; }
    AppIcon getIcon() const override;
    std::shared_ptr<SupportedFileTypesGroup> getSupportedFileTypesGroup() const override { return nullptr; }
    std::shared_ptr<AppDependenciesList> getDependencies() const override;
    // The total size of the entry's files (0 until every size is known).
    std::string getDisplaySize() const override;
    bool isNewest() const override { return m_isNewest; }
    // Always tells every listener before and after, also without a change.
    void setIsNewest(bool newest) override;
    void updateInfoBecausePathsChanged() override {}
    void updateLeftoverInfoBecauseItemsChanged() override {}
    bool isGroupContainer() const override { return false; }
    bool isGroupContainerItem() const override { return parent() != nullptr; }
    bool hasAppNotInTrash() const override;
    bool relatedToDomainIdentifier(const DomainIdentifierPtr& identifier) const override;
    bool isExpanded() const override { return m_isExpanded; }
    void setIsExpanded(bool expanded) override { m_isExpanded = expanded; }
    int64_t numberOfChildren() const override { return 0; }
    std::shared_ptr<AppsContainer> childAtIndex(int64_t) const override { return nullptr; }
    const DomainIdentifierPtr& domainIdentifier() const override { return m_domainIdentifier; }
    Listeners<AppItemDataListener>& listeners() override { return m_listeners; }

protected:
    explicit BaseAppItem(DomainIdentifierPtr identifier);
    // The last step of making an entry: its container, which holds the entry
    // weakly; run once the entry is owned by a shared_ptr.
    void makeDependenciesContainer();

private:
    std::weak_ptr<AppsContainer> m_parent;
    bool m_hasElementInSkipList = false;
    BaseAppDisplayInfo m_displayInfo;
    DomainIdentifierPtr m_domainIdentifier;
    std::shared_ptr<const DomainGroupIdentifier> m_preferedGroupIdentifier;
    std::optional<std::string> m_bundleId;
    Listeners<AppItemDataListener> m_listeners;
    std::shared_ptr<DependenciesContainerProtocol> m_dependenciesContainer;
    bool m_isNewest = false;
    bool m_isExpanded = false;
};
