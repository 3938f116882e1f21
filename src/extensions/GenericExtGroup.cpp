/*
 * Holds one kind of extension items and keeps running totals over them. A scan starts in
 * refreshWithCompletion: the scanner from clearContent delivers items through addItemFromScanner,
 * and each lands on the main queue in addItem. addItem puts it in the visible list, or in the
 * skipped list when the owner's skip list holds it. Each item reports its changes as a will/was
 * pair. onExtItemWillChanged takes the item's share out of the size, selection and newest totals,
 * and onExtItemWasChanged puts it back. Listeners get a will-change before and a did-change after
 * each change, and sortedItemsUsingSort orders copies of the visible list.
 */
#include "extensions/GenericExtGroup.h"

#include <algorithm>
#include <iterator>

#include "catalogue/AppsListSorter.h"
#include "extensions/EmptyExtScanner.h"
#include "extensions/ExtGroupConstData.h"
#include "extensions/ExtGroups.h"
#include "extensions/GenericExtItem.h"
#include "extensions/SelectionAccess.h"
#include "platform/Dispatch.h"
#include "settings/DiskAccessRestoreManager.h"
#include "settings/ExtSkipList.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/AppModelLocalizable.h"
#include "strings/ExtensionsLocalizable.h"

namespace {

// Subtraction that stops at zero instead of wrapping: subtracted(5, 7) is 0, subtracted(7, 5) is
// 2.
uint64_t subtracted(uint64_t value, uint64_t amount) { return value > amount ? value - amount : 0; }

// The item's part of the selected size: its total once known, else 0.
uint64_t knownSize(const GenericExtItem& item) { return item.totalSizeCalculated() ? item.totalSize() : 0; }

// Uses the localized standard compare of the names, so it is the tie-breaker in most sort orders
// below.
bool nameLess(const std::shared_ptr<GenericExtItem>& a, const std::shared_ptr<GenericExtItem>& b) {
    return AppsListSorter::localizedStandardCompare(a->name(), b->name()) < 0;
}

}  // namespace

// The sort starts at the type's default, and the group starts hidden. The scanner stays null until
// clearContent runs, which initWithTypeAndContentPath does right after construction.
GenericExtGroup::GenericExtGroup(ExtGroupType type, std::optional<std::string> contentPath)
    : m_type(type),
      m_icon(ExtGroupConstData::iconNameForType(type)),
      m_name(ExtGroupConstData::nameOfType(type)),
      m_localizedName(AppModelLocalizable::extensionsGroupNameForType(type)),
      m_contentPath(std::move(contentPath)),
      m_sortType(defaultSortForGroupType(type)) {}

GenericExtGroup::~GenericExtGroup() = default;

// Index 0 is never read. Types outside 1..8, including 0, share position 1 with type 1: type 2
// gives 2, type 3 gives 7, type 8 gives 0.
int64_t GenericExtGroup::sortOrderIDForType(uint64_t type) {
    // Indexed by type; the launch agents come first.
    static constexpr int64_t kPositions[] = {1, 2, 7, 8, 5, 4, 6, 3, 0};
    if (type < 1 || type > 8) return 1;
    return kPositions[type];
}

int64_t GenericExtGroup::sortOrderID() const { return sortOrderIDForType(m_type); }

int32_t GenericExtGroup::defaultSortForGroupType(uint64_t type) {
    return type == ExtGroupTypeInstallations ? ExtSortSizeLargeToSmall : ExtSortKind;
}

bool GenericExtGroup::isCoreGroup() const {
    return m_type == ExtGroupTypeInternetPlugins || m_type == ExtGroupTypeWidgets ||
           m_type == ExtGroupTypePreferencePanes;
}

void GenericExtGroup::notifyWillChange() {
    m_listeners.notify([this](GenericExtGroupListener& l) { l.onGroupWillChange(*this); });
}

void GenericExtGroup::notifyDidChange() {
    m_listeners.notify([this](GenericExtGroupListener& l) { l.onGroupDidChange(*this); });
}

// Without an owning ExtGroups this is null, and callers then treat nothing as skipped.
std::shared_ptr<ExtSkipList> GenericExtGroup::skipList() const {
    auto owner = groups();
    return owner ? owner->skipList() : nullptr;
}

// Content

std::vector<std::shared_ptr<GenericExtItem>> GenericExtGroup::itemsWithSkippedItems() const {
    // A copy, so callers may change the group while they walk it.
    auto all = m_visibleItems;
    all.insert(all.end(), m_skippedItems.begin(), m_skippedItems.end());
    return all;
}

bool GenericExtGroup::hasItem(const std::shared_ptr<GenericExtItem>& item) const {
    // Looks only at visible items; a null item is never held.
    return item && std::find(m_visibleItems.begin(), m_visibleItems.end(), item) != m_visibleItems.end();
}

bool GenericExtGroup::isSkipped(const std::shared_ptr<GenericExtItem>& item) const {
    return std::find(m_skippedItems.begin(), m_skippedItems.end(), item) != m_skippedItems.end();
}

void GenericExtGroup::enumerateAllItems(const std::function<void(const std::shared_ptr<GenericExtItem>&)>& block) const {
    if (!block) return;
    // Walks a copy, so the block may add or remove items safely.
    for (const auto& item : itemsWithSkippedItems()) block(item);
}

void GenericExtGroup::addItemFromScanner(const std::shared_ptr<GenericExtItem>& item,
                                         const std::shared_ptr<ExtScanner>& scanner) {
    // Weak, so a pending block does not keep a discarded group alive.
    std::weak_ptr<GenericExtGroup> weak = weak_from_this();
    // The scanner is compared on the main queue, where it is replaced.
    platform::mainQueue().async([weak, item, scanner] {
        auto self = weak.lock();
        // clearContent replaces m_scanner, so items from a scan begun before the last clear are
        // dropped here.
        if (!self || !scanner || scanner != self->m_scanner) return;
        self->addItem(item);
    });
}

void GenericExtGroup::addItem(const std::shared_ptr<GenericExtItem>& item) {
    // Removed items never enter the group, and that includes items without a deletion path (see
    // GenericExtItem::isRemoved).
    if (!item || item->isRemoved()) return;
    auto skip = skipList();
    // A skipped item is filed without will/did notifications and adds nothing to the totals.
    if (skip && skip->containsItem(item)) {
        if (!isSkipped(item)) {
            m_skippedItems.push_back(item);
            ++m_membershipGeneration;
        }
        // Attaches the stored entry to this live item.
        (void)skip->addExtItem(item);
        return;
    }
    // Duplicates are ignored, so an item never counts twice.
    if (hasItem(item)) return;
    notifyWillChange();
    // Pushed before onExtItemWasChanged because that call only counts items hasItem finds. It also
    // sends the did-change that pairs with the will-change above.
    m_visibleItems.push_back(item);
    ++m_membershipGeneration;
    onExtItemWasChanged(item);
}

void GenericExtGroup::removeItem(const std::shared_ptr<GenericExtItem>& item) {
    if (!hasItem(item)) return;
    // Held while the group lets go of it.
    auto keep = item;
    // Must run while the item is still held, since it subtracts the item's totals and sends the
    // will-change that the did-change below closes.
    onExtItemWillChanged(keep);
    std::erase(m_visibleItems, keep);
    ++m_membershipGeneration;
    // Deselects only after the erase, so the will/was calls the item sends reach the group's
    // handlers, which ignore an item they no longer hold.
    if (keep->isSelected()) keep->applySelectionStateWithAccess(*buildSelectionChangeAccessForSelect(false));
    notifyDidChange();
}

void GenericExtGroup::updateSkippedItem(const std::shared_ptr<ExtSkipOriginalItem>& original) {
    auto item = std::dynamic_pointer_cast<GenericExtItem>(original);
    if (!item) return;
    auto skip = skipList();
    const bool listed = skip && skip->containsItem(item);
    // Acts only when skip-list membership and the skipped list disagree.
    if (listed == isSkipped(item)) return;
    if (listed) {
        m_skippedItems.push_back(item);
        ++m_membershipGeneration;
        // A no-op when the item was not visible.
        removeItem(item);
    } else {
        // Erased before addItem, which sees the item is no longer listed and makes it visible
        // again, counted in the totals.
        std::erase(m_skippedItems, item);
        ++m_membershipGeneration;
        addItem(item);
    }
}

void GenericExtGroup::addAllToSkipList() {
    auto skip = skipList();
    if (!skip) return;
    // Iterates a copy, so changes to the visible list made while entries are added do not disturb
    // the loop.
    const auto visible = m_visibleItems;
    for (const auto& item : visible) (void)skip->addExtItem(item);
}

void GenericExtGroup::checkRemovedItems() {
    if (!m_needCheckRemovedItems) return;
    // One-shot: the flag is cleared first, and a later call does nothing until
    // setNeedCheckRemovedItems(true).
    m_needCheckRemovedItems = false;
    const auto visible = m_visibleItems;
    // Backwards over a copy. A removed item tells its listeners, the group among them, and leaves
    // through onExtItemWasRemoved. Any other item only prunes its vanished dependency files.
    for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
        if ((*it)->isRemoved())
            (*it)->notifyListenersThatItemRemoved();
        else
            (*it)->checkRemovedItems();
    }
}

void GenericExtGroup::markAsSeen() {
    const auto visible = m_visibleItems;
    // Each setIsNewest sends a will/was pair, which lowers m_countOfNewestItems one item at a
    // time.
    for (const auto& item : visible)
        if (item->isNewest()) item->setIsNewest(false);
}

// Totals

std::vector<std::shared_ptr<GenericExtItem>> GenericExtGroup::selectedItems() const {
    std::vector<std::shared_ptr<GenericExtItem>> selected;
    // Ordered by the visible list rather than by the set, which orders by pointer.
    for (const auto& item : m_visibleItems)
        if (m_selectedItems.count(item)) selected.push_back(item);
    return selected;
}

int64_t GenericExtGroup::countOfCanBeSelectedItems() const {
    return std::count_if(m_visibleItems.begin(), m_visibleItems.end(),
                         [](const auto& item) { return item->isCanBeSelected(); });
}

int64_t GenericExtGroup::countOfEnabledItems() const {
    return std::count_if(m_visibleItems.begin(), m_visibleItems.end(),
                         [](const auto& item) { return item->isEnabled(); });
}

// Takes out the item's share before its state changes. Example: total 100 with a calculated item
// of 30 gives 70. If the item then reports 45, onExtItemWasChanged makes it 115. An uncalculated
// item instead lowers the pending-size count. The counts are floored at zero.
void GenericExtGroup::onExtItemWillChanged(const std::shared_ptr<GenericExtItem>& item) {
    if (!hasItem(item)) return;
    notifyWillChange();
    if (item->totalSizeCalculated())
        m_totalSize = subtracted(m_totalSize, item->totalSize());
    else
        m_countOfItemsThatNeedCalculateSize = std::max<int64_t>(0, m_countOfItemsThatNeedCalculateSize - 1);
    if (m_selectedItems.erase(item)) m_selectedSize = subtracted(m_selectedSize, knownSize(*item));
    if (item->isNewest()) m_countOfNewestItems = std::max<int64_t>(0, m_countOfNewestItems - 1);
}

void GenericExtGroup::onExtItemWasChanged(const std::shared_ptr<GenericExtItem>& item) {
    if (!hasItem(item)) return;
    if (item->totalSizeCalculated())
        m_totalSize += item->totalSize();
    else
        ++m_countOfItemsThatNeedCalculateSize;
    // insert(...).second is true only for a newly selected item, so a selected item adds its size
    // once. Its known size is 0 until calculated.
    if (item->isSelected() && m_selectedItems.insert(item).second) m_selectedSize += knownSize(*item);
    if (item->isNewest()) ++m_countOfNewestItems;
    notifyDidChange();
}

void GenericExtGroup::onExtItemWasRemoved(const std::shared_ptr<GenericExtItem>& item) { removeItem(item); }

// Enable changes leave the totals untouched, so no will/did pair is sent, only this notification.
void GenericExtGroup::onExtItemChangedEnableState(const std::shared_ptr<GenericExtItem>&) {
    m_listeners.notify([this](GenericExtGroupListener& l) { l.onGroupMemberEnableStateChanged(*this); });
}

// Selection

std::shared_ptr<PreferenceItem<bool>> GenericExtGroup::selectionPreferenceItem() const {
    // The base groups share one setting; subclasses may return their own.
    return UserDefaultsSettings::GetInstance().extensionSelectionConfirmIsSuppressed();
}

std::shared_ptr<SelectionAccess> GenericExtGroup::buildSelectionChangeAccessForSelect(bool select) const {
    return SelectionAccess::initWithSelectedStatePreferenceItem(select, selectionPreferenceItem());
}

// Only visible items are affected. Items that cannot be selected, or whose access is not allowed,
// keep their state.
void GenericExtGroup::selectAllUsingSelectionAccess(const SelectionAccess& access) {
    updateAllItemsUsingSelectionAccess(access);
}

void GenericExtGroup::updateAllItemsUsingSelectionAccess(const SelectionAccess& access) {
    const auto visible = m_visibleItems;
    for (const auto& item : visible) item->applySelectionStateWithAccess(access);
}

void GenericExtGroup::deselectAll() { updateAllItemsUsingSelectionAccess(*buildSelectionChangeAccessForSelect(false)); }

std::optional<ExtSelectionAlert> GenericExtGroup::buildSelectionAlert() const {
    // The base always returns an alert with the four localized texts; the check box and accessory
    // fields keep their declared defaults.
    ExtSelectionAlert alert;
    alert.messageText = ExtensionsLocalizable::selectionAlertTitle();
    alert.informativeText = ExtensionsLocalizable::selectionAlertMessage();
    alert.defaultButtonTitle = ExtensionsLocalizable::selectionAlertDefaultButtonTitle();
    alert.alternateButtonTitle = ExtensionsLocalizable::selectionAlertAlternateButtonTitle();
    return alert;
}

// Sorting

bool GenericExtGroup::isValidSort(int32_t sortType) const {
    switch (sortType) {
        case ExtSortSizeLargeToSmall:
        case ExtSortSizeSmallToLarge:
            return m_type != ExtGroupTypeLoginItems;
        case ExtSortState:
            return m_type == ExtGroupTypeLaunchAgents || m_type == ExtGroupTypeLoginItems;
        case ExtSortNameAToZ:
        case ExtSortNameZToA:
        case ExtSortSelectedFirst:
        case ExtSortKind:
            return true;
        case ExtSortNewest:
            // Newest is offered only while at least one visible item is marked newest.
            return m_countOfNewestItems > 0;
        default:
            return false;
    }
}

void GenericExtGroup::setSortType(int32_t sortType) {
    // An invalid sort is ignored without any notification.
    if (!isValidSort(sortType)) return;
    notifyWillChange();
    m_sortType = sortType;
    notifyDidChange();
}

int GenericExtGroup::kindSortRank(const GenericExtItem& item) const {
    switch (m_type) {
        case ExtGroupTypeLoginItems:
            // Rank 0 sorts first: non-sandboxed login items, or non-system items in other groups.
            // Installations all rank 0, so their kind order is the name order.
            return item.isSandboxedLoginItem() ? 1 : 0;
        case ExtGroupTypeInstallations:
            return 0;
        default:
            return item.isSystem() ? 1 : 0;
    }
}

std::vector<std::shared_ptr<GenericExtItem>> GenericExtGroup::sortedItemsUsingSort(int32_t sortType) const {
    auto items = m_visibleItems;
    // Newest has no order of its own here and uses the type's default sort instead.
    if (sortType == ExtSortNewest) sortType = defaultSortForGroupType(m_type);
    auto bySize = [](bool descending) {
        return [descending](const std::shared_ptr<GenericExtItem>& a, const std::shared_ptr<GenericExtItem>& b) {
            // Equal sizes fall back to the name order, ascending even in the descending sort.
            if (a->totalSize() != b->totalSize()) return descending ? a->totalSize() > b->totalSize() : a->totalSize() < b->totalSize();
            return nameLess(a, b);
        };
    };
    switch (sortType) {
        case ExtSortSizeLargeToSmall:
            std::stable_sort(items.begin(), items.end(), bySize(true));
            break;
        case ExtSortSizeSmallToLarge:
            std::stable_sort(items.begin(), items.end(), bySize(false));
            break;
        case ExtSortState:
            std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
                // Enabled items first. Among equals, items that can be disabled come first, and
                // stable_sort keeps the visible order otherwise.
                if (a->isEnabled() != b->isEnabled()) return a->isEnabled();
                return a->canBeDisabled() && !b->canBeDisabled();
            });
            break;
        case ExtSortNameAToZ:
            std::stable_sort(items.begin(), items.end(), nameLess);
            break;
        case ExtSortNameZToA:
            std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return nameLess(b, a); });
            break;
        case ExtSortSelectedFirst:
            std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
                if (a->isSelected() != b->isSelected()) return a->isSelected();
                return nameLess(a, b);
            });
            break;
        case ExtSortKind:
            std::stable_sort(items.begin(), items.end(), [this](const auto& a, const auto& b) {
                const int ra = kindSortRank(*a), rb = kindSortRank(*b);
                if (ra != rb) return ra < rb;
                return nameLess(a, b);
            });
            break;
        default:
            // An unknown sort returns the items in the order they were added.
            break;
    }
    return items;
}

// Life cycle

void GenericExtGroup::clearContent() {
    notifyWillChange();
    m_visibleItems.clear();
    m_skippedItems.clear();
    m_selectedItems.clear();
    ++m_membershipGeneration;
    m_selectedSize = 0;
    m_totalSize = 0;
    m_countOfItemsThatNeedCalculateSize = 0;
    m_countOfNewestItems = 0;
    // No newest items remain after the clear, so Newest would no longer pass isValidSort.
    if (m_sortType == ExtSortNewest) m_sortType = defaultSortForGroupType(m_type);
    // The new scanner makes any addItemFromScanner blocks still queued for the old one drop their
    // items.
    m_scanner = buildScanner();
    notifyDidChange();
}

void GenericExtGroup::prepareForFutureRefresh() {
    clearContent();
    setIsScanning(true);
}

void GenericExtGroup::setIsScanning(bool scanning) {
    if (scanning == m_isScanning) return;
    notifyWillChange();
    m_isScanning = scanning;
    notifyDidChange();
}

void GenericExtGroup::refreshWithCompletion(std::function<void()> completion) {
    prepareForFutureRefresh();
    // Without folder access the group stays empty and the completion runs at once.
    if (!DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue()) {
        setIsScanning(false);
        if (completion) completion();
        return;
    }
    // Held by the completion, so the group lives until the scan finishes.
    auto self = shared_from_this();
    // A group without a scanner of its own finds nothing, and the refresh
    // goes on instead of waiting for a completion that never comes.
    auto scanner = m_scanner ? m_scanner : std::make_shared<EmptyExtScanner>();
    scanner->startScanWithDelegateWithCompletion(self, [self, completion = std::move(completion)] {
        self->setIsScanning(false);
        // Dependencies are gathered only after the scan has delivered its items.
        self->updateDependenciesWithCompletion(completion);
    });
}

void GenericExtGroup::updateDependenciesWithCompletion(const std::function<void()>& completion) {
    notifyWillChange();
    updateDependenciesOfAllItems();
    // The caller's completion runs inside the will/did pair, before listeners hear the did-change.
    if (completion) completion();
    notifyDidChange();
}

void GenericExtGroup::updateDependenciesOfAllItems() {
    // Skipped items get their dependencies too, so their data is current if they become visible.
    for (const auto& item : itemsWithSkippedItems()) item->updateDepItems();
}

void GenericExtGroup::updateHiddenStatus() {
    auto owner = groups();
    if (!owner) return;
    const bool hidden = owner->isGroupHidden(*this);
    if (hidden == m_isHidden) return;
    notifyWillChange();
    m_isHidden = hidden;
    // Hidden groups drop their selection; countOfNewestItems also reports 0 while hidden.
    if (hidden) deselectAll();
    notifyDidChange();
}
