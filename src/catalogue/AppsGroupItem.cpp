/*
 * Builds a group entry from group info. One member entry is created per domain in the applications
 * list, given its bundles and the installed entry's files, and the group then takes the members
 * and the folder's loose files. add and remove send will and did notices around each parent change
 * and keep the group's files the union of its members' files. children holds the current members,
 * savedChildren the members at creation (used to rebuild after a move between lists) and
 * filteredChildren what the outline shows.
 */
#include "catalogue/AppsGroupItem.h"

#include <algorithm>
#include <map>

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "catalogue/AppsListSorter.h"
#include "foundation/FileManagerUtils.h"
#include "knowledge/DomainChildIdentifier.h"
#include "knowledge/DomainGroupIdentifier.h"
#include "knowledge/DomainIdentifierBuilder.h"
#include "knowledge/UnicodeText.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppsGroupInfo.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/SeparatedBundleItem.h"

namespace {
bool containsIgnoringCase(const std::string& text, const std::string& part) {
    return UnicodeText::containsCaseInsensitive(UnicodeText::toUTF16(text), UnicodeText::toUTF16(part), 0);
}
}  // namespace

// The order of the manager's lists decides, not the order of the members. It returns nullptr when
// no list holds a member, including for no members.
std::shared_ptr<AppsList> AppsGroupItem::preferedListOf(const std::vector<std::shared_ptr<AppsContainer>>& members) {
    for (const auto& list : AppsListManager::GetInstance().getAllLists())
        for (const auto& member : members)
            if (member->getList() == list) return list;
    return nullptr;
}

std::shared_ptr<AppsGroupItem> AppsGroupItem::initWithInfo(const std::shared_ptr<AppsGroupInfo>& info) {
    if (!info) return nullptr;
    auto groupIdentifier = DomainGroupIdentifier::initWithGroupId(info->uniqueIdentifier());
    auto& manager = AppsListManager::GetInstance();

    // The member bundles by domain.
    std::map<std::string, std::vector<std::shared_ptr<SeparatedBundleItem>>> bundlesByDomain;
    // Bundles without a domain identifier are dropped. The map's sorted keys make member order
    // follow the identifier text.
    for (const auto& bundle : info->separatedBundles())
        if (bundle->domainIdentifier()) bundlesByDomain[bundle->domainIdentifier()->uniqueIdentifier()].push_back(bundle);

    std::vector<std::shared_ptr<AppsContainer>> members;
    for (const auto& [domainText, bundles] : bundlesByDomain) {
        auto domain = DomainIdentifierBuilder::shared().restoreDomainIdentifierByUniqueIdentifier(std::string_view(domainText));
        // A domain that cannot be restored, or has no entry in the manager, gives no member.
        auto entry = domain ? manager.appByIdentifier(domain) : nullptr;
        auto applications = manager.getList();
        if (!entry || !applications) continue;
        auto childIdentifier = std::make_shared<DomainChildIdentifier>(domain, groupIdentifier);
        auto member = applications->addAppWithIdentifier(childIdentifier);
        if (!member) continue;
        // The bundles first: a member without them still counts as remains,
        // and an installed application's files are never kept by remains.
        for (const auto& bundle : bundles) member->dependenciesContainer()->addFileItem(bundle->bundle());
        if (auto source = entry->dependenciesContainer())
            source->addAllItemsToWithBinaries(member->dependenciesContainer(), false);
        // Keeps each member once even if addAppWithIdentifier hands back an entry already
        // collected.
        if (std::find(members.begin(), members.end(), member) == members.end()) members.push_back(member);
    }

    auto group = std::make_shared<AppsGroupItem>(Private{}, groupIdentifier);
    group->makeDependenciesContainer();
    group->m_creationInfo = info;
    group->displayInfo().displayName = info->name();
    // The folder counts only if it exists, checked without following a symbolic link. Otherwise
    // getIcon uses the folder type icon and getInteractiveURL gives none.
    if (info->groupPath() && fileExistsWithoutTraversingSymbolicLinkAtPath(*info->groupPath()))
        group->m_commonPath = info->groupPath();
    group->setIsExpanded(true);

    // The leftover flag is settled before the members' files come in: while
    // the group still counted as remains, every file an installed member lists
    // would be taken out of it again as a remains file of an installed application.
    auto leftovers = manager.getLeftovers();
    // False when there is no leftovers list or no member is in any list.
    group->displayInfo().isLeftover = leftovers && preferedListOf(members) == leftovers;

    // filteredChildren and savedChildren take the full member list directly, while add fills
    // children and merges each member's files.
    group->filteredChildren = members;
    group->savedChildren = members;
    for (const auto& member : members) group->add(member);

    std::shared_ptr<AppsContainer> self = group;
    // Folder files already owned by the group itself are skipped so they are not added twice.
    for (const auto& file : info->filesFromFolderCombining()) {
        std::set<std::shared_ptr<AppsContainer>> owners;
        file->addAppItemsToSet(owners);
        if (!owners.count(self)) group->dependenciesContainer()->addAppDependencyItem(file);
    }
    return group;
}

bool AppsGroupItem::hasChildWithIdentifier(const std::string& uniqueIdentifier) const {
    return std::any_of(children.begin(), children.end(), [&](const auto& child) {
        return child->domainIdentifier()->uniqueIdentifier() == uniqueIdentifier;
    });
}

void AppsGroupItem::add(const std::shared_ptr<AppsContainer>& child) {
    // A second child with an identifier already present is ignored, even when it is a different
    // object.
    if (!child || hasChildWithIdentifier(child->domainIdentifier()->uniqueIdentifier())) return;
    auto self = shared_from_this();
    // Will notices go out before setParent and did notices after the files are merged, so
    // listeners see the whole change bracketed.
    listeners().notify([&](AppItemDataListener& l) {
        l.onAppItemWillChange(self);
        l.onAppItemWillChangeParent(child, self);
    });
    child->setParent(self);
    children.push_back(child);
    if (auto source = child->dependenciesContainer())
        source->addAllItemsToWithBinaries(dependenciesContainer(), true);
    listeners().notify([&](AppItemDataListener& l) {
        l.onAppItemDidChangeParent(child, self);
        l.onAppItemDidChange(self);
    });
}

void AppsGroupItem::remove(const std::shared_ptr<AppsContainer>& child) {
    auto self = shared_from_this();
    // Only a child whose parent is this group is removed.
    if (!child || child->parent() != self) return;
    listeners().notify([&](AppItemDataListener& l) {
        l.onAppItemWillChange(self);
        l.onAppItemWillChangeParent(child, self);
    });
    const std::string childIdentifier = child->domainIdentifier()->uniqueIdentifier();
    // The child leaves children before the file check below, so it cannot count as a member that
    // still keeps its own files.
    std::erase_if(children, [&](const auto& c) { return c->domainIdentifier()->uniqueIdentifier() == childIdentifier; });
    child->setParent(nullptr);

    // The group drops the child's files, except those a remaining member
    // still lists: the group shows the union of its members' files.
    auto groupList = getDependencies();
    auto childList = child->getDependencies();
    if (groupList && childList) {
        for (const auto& name : childList->getFastNamesOfGroups()) {
            auto group = childList->getGroupWithName(name);
            if (!group) continue;
            // Example: an item listed by the removed child and by one remaining member stays. An
            // item only the removed child listed leaves the group's group of the same name.
            for (const auto& item : group->buildCopyOfItemsArray()) {
                const bool keptByMember = std::any_of(children.begin(), children.end(), [&](const auto& member) {
                    auto memberList = member->getDependencies();
                    return memberList && memberList->isContainsItem(item);
                });
                if (!keptByMember) groupList->removeItemFromGroupWithName(item, name);
            }
        }
    }
    listeners().notify([&](AppItemDataListener& l) {
        l.onAppItemDidChangeParent(child, self);
        l.onAppItemDidChange(self);
    });
}

void AppsGroupItem::applyFilter(const std::optional<std::string>& text) {
    // Example: the text "tool" shows every member of a group named "Dev Tools", but in a group
    // named "Suite" only members whose names contain it.
    if (!text || text->empty() || containsIgnoringCase(displayName(), *text)) {
        filteredChildren = children;
        return;
    }
    filteredChildren.clear();
    for (const auto& child : children)
        if (containsIgnoringCase(child->displayName(), *text)) filteredChildren.push_back(child);
}

void AppsGroupItem::moveToPreferedList() {
    // The target follows the members saved at creation, not the current children. When it equals
    // the current list, nothing changes, the leftover flag included.
    auto target = preferedListOf(savedChildren);
    auto current = getList();
    if (target == current) return;
    auto& manager = AppsListManager::GetInstance();
    manager.moveAppItemToList(shared_from_this(), target);
    // A null target leaves the flag false.
    displayInfo().isLeftover = target && target == manager.getLeftovers();
    rebuildChildrenFromSavedChildren();
}

// Every saved member gets this group as its preferred group, which AppsList::addAppItem uses to
// attach it on arrival; only members already in the group's list are added now.
void AppsGroupItem::rebuildChildrenFromSavedChildren() {
    auto groupIdentifier = std::dynamic_pointer_cast<const DomainGroupIdentifier>(domainIdentifier());
    auto list = getList();
    for (const auto& member : savedChildren) {
        member->setPreferedGroupIdentifier(groupIdentifier);
        if (member->getList() == list) add(member);
    }
}

void AppsGroupItem::addSkipPath(const std::string& path) {
    if (m_creationInfo) m_creationInfo->addSkipPath(path);
}

bool AppsGroupItem::canRemoveCombinedPath() const {
    return m_creationInfo && m_creationInfo->skipBundles().empty() && m_creationInfo->systemBundles().empty();
}

void AppsGroupItem::prepareForSortWithSorter(const AppsListSorter& sorter, SORT_TYPE sortType) {
    // Sorts children only; filteredChildren keeps its order until the next applyFilter.
    if (auto sorted = sorter.sortAppsUsingSort(children, sortType)) children = std::move(*sorted);
}

AppIcon AppsGroupItem::getIcon() const {
    if (m_commonPath) return {AppIcon::Kind::WorkspaceIconForFile, *m_commonPath};
    return {AppIcon::Kind::WorkspaceIconForFileType, std::string(kFolderFileType)};
}

// One child without a creation date makes the group's date none, as do no children.
std::optional<platform::TimePoint> AppsGroupItem::getCreationDate() const {
    std::optional<platform::TimePoint> earliest;
    for (const auto& child : children) {
        auto date = child->getCreationDate();
        if (!date) return std::nullopt;
        if (!earliest || *date < *earliest) earliest = date;
    }
    return earliest;
}

// Children without a date are skipped; the result is none only when no child has one.
std::optional<platform::TimePoint> AppsGroupItem::getLastAccessDate() const {
    std::optional<platform::TimePoint> latest;
    for (const auto& child : children)
        if (auto date = child->getLastAccessDate(); date && (!latest || *date > *latest)) latest = date;
    return latest;
}

std::shared_ptr<AppsContainer> AppsGroupItem::childAtIndex(int64_t index) const {
    // Indexes the filtered view, so indices match the outline; out of range gives nullptr.
    if (index < 0 || index >= int64_t(filteredChildren.size())) return nullptr;
    return filteredChildren[size_t(index)];
}
