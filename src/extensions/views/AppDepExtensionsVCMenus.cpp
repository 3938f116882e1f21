// The extensions pane's sections, sort pop-up, context menu, keys and paths.
#include <QAction>
#include <QApplication>

#include "extensions/BrowserPluginExtItem.h"
#include "extensions/BrowserPluginsExtGroup.h"
#include "extensions/BrowsersInfo.h"
#include "extensions/ExtManager.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"
#include "extensions/InstallationExtItem.h"
#include "extensions/views/AppDepExtensionsVC.h"
#include "platform/Workspace.h"
#include "promotions/PromoManager.h"
#include "settings/ExtSkipList.h"
#include "strings/ExtensionsLocalizable.h"
#include "ui-kit/CustomButton.h"
#include "ui-kit/QuickLookController.h"
#include "ui-kit/WorkspaceRequests.h"

using Kind = AppDepExtensionsOutlineModel::Kind;
using ItemPtr = std::shared_ptr<GenericExtItem>;
using Items = std::vector<ItemPtr>;

// --- sections ---

std::vector<ItemsSection> AppDepExtensionsVC::separateItemsInSectionBySelection(const Items& items) {
    // Each item goes to the selected or the not-selected section by isSelected(), keeping input
    // order. Both sections are returned even when empty; addGroupCellsToSortedArray drops the
    // empty ones later.
    ItemsSection selected(ExtensionsLocalizable::sectionSelected()), other(ExtensionsLocalizable::sectionNotSelected());
    for (const auto& item : items) (item->isSelected() ? selected : other).add(item);
    return {selected, other};
}

// Buckets items by totalSize() into five sections. Example: 5,000,000 passes the 1,000,000 limit
// (index 1) but not 10,000,000, so it lands in the "less than 10 MB" section. Exactly
// 1,000,000,000 passes all four limits and reaches index 4, the "more than 1 GB" section.
std::vector<ItemsSection> AppDepExtensionsVC::separateItemsInSectionsBySizeAscending(const Items& items, bool ascending) {
    // Each limit is the first size of the next section.
    static constexpr uint64_t kLimits[] = {1'000'000, 10'000'000, 100'000'000, 1'000'000'000};
    // There must be exactly one more section than there are limits, because the loop below can
    // stop at index == std::size(kLimits).
    std::vector<ItemsSection> sections{
        ItemsSection(ExtensionsLocalizable::sectionLess1MB()), ItemsSection(ExtensionsLocalizable::sectionLess10MB()),
        ItemsSection(ExtensionsLocalizable::sectionLess100MB()), ItemsSection(ExtensionsLocalizable::sectionLess1GB()),
        ItemsSection(ExtensionsLocalizable::sectionMore1GB())};
    for (const auto& item : items) {
        size_t index = 0;
        while (index < std::size(kLimits) && item->totalSize() >= kLimits[index]) ++index;
        sections[index].add(item);
    }
    // Descending order reverses only the order of the sections; items inside each section keep the
    // order they came in.
    if (!ascending) std::reverse(sections.begin(), sections.end());
    return sections;
}

std::vector<ItemsSection> AppDepExtensionsVC::separateItemsInSectionsByKind(const GenericExtGroup& group,
                                                                             const Items& items) {
    // Sorts into three sections. Non-system items go to index 0 (user), system daemons to index 2,
    // and other system items to index 1. A daemon that is not a system item still goes to the user
    // section.
    auto userSystemDaemons = [&](std::string user, std::string system) {
        std::vector<ItemsSection> sections{ItemsSection(std::move(user)), ItemsSection(std::move(system)),
                                           ItemsSection(ExtensionsLocalizable::sectionLaunchAgentsDaemons())};
        for (const auto& item : items) sections[!item->isSystem() ? 0 : item->isDaemon() ? 2 : 1].add(item);
        return sections;
    };
    // Each group type that has kind sections is listed here. Any other type falls to default and
    // gets no sections.
    switch (group.type()) {
        case ExtGroupTypeLaunchAgents:
            return userSystemDaemons(ExtensionsLocalizable::sectionLaunchAgentsUser(),
                                     ExtensionsLocalizable::sectionLaunchAgentsSystem());
        case ExtGroupTypeScreenSavers:
            return userSystemDaemons(ExtensionsLocalizable::sectionScreenSaversUser(),
                                     ExtensionsLocalizable::sectionScreenSaversSystem());
        case ExtGroupTypePreferencePanes:
            return userSystemDaemons(ExtensionsLocalizable::sectionPreferencePanesUser(),
                                     ExtensionsLocalizable::sectionPreferencePanesSystem());
        case ExtGroupTypeInternetPlugins:
            return userSystemDaemons(ExtensionsLocalizable::sectionInternetPluginsUser(),
                                     ExtensionsLocalizable::sectionInternetPluginsSystem());
        case ExtGroupTypeWidgets:
            return userSystemDaemons(ExtensionsLocalizable::sectionWidgetsUser(),
                                     ExtensionsLocalizable::sectionWidgetsSystem());
        case ExtGroupTypeLoginItems: {
            ItemsSection application(ExtensionsLocalizable::sectionLoginItemsApplication()),
                user(ExtensionsLocalizable::sectionLoginItemsUser());
            for (const auto& item : items) (item->isSandboxedLoginItem() ? application : user).add(item);
            return {application, user};
        }
        // Builds one section per entry of allBrowserTypes(), in that order, and names it from
        // BrowsersInfo. If there is no info, the name is an empty string. Items that are not
        // BrowserPluginExtItem, or whose type is not in the list, appear in no section. Each
        // browser type rescans the whole item list.
        case ExtGroupTypeBrowserExtensions: {
            std::vector<ItemsSection> sections;
            for (auto type : BrowserPluginExtItem::allBrowserTypes()) {
                auto info = BrowsersInfo::shared().infoForType(type);
                ItemsSection section(info ? info->groupName() : std::string());
                for (const auto& item : items)
                    if (auto* browser = dynamic_cast<BrowserPluginExtItem*>(item.get()); browser && browser->type() == type)
                        section.add(item);
                auto ordered = section.items();
                // Newest items come first, then the rest by name. stable_sort keeps the incoming
                // order for items with equal names.
                std::stable_sort(ordered.begin(), ordered.end(), [](const ItemPtr& a, const ItemPtr& b) {
                    if (a->isNewest() != b->isNewest()) return a->isNewest();
                    return a->name() < b->name();
                });
                section.setItems(std::move(ordered));
                sections.push_back(std::move(section));
            }
            return sections;
        }
        case ExtGroupTypeInstallations: {
            ItemsSection mac(ExtensionsLocalizable::sectionInstallationsMac()),
                ios(ExtensionsLocalizable::sectionInstallationsIOS());
            // In the group's own order, not the sorted one.
            for (const auto& item : group.items()) {
                // Items that are not InstallationExtItem, and installations that are not iOS ones,
                // all land in the mac section.
                auto* installation = dynamic_cast<InstallationExtItem*>(item.get());
                (installation && installation->isIOSInstallation() ? ios : mac).add(item);
            }
            return {mac, ios};
        }
        // An empty result makes addGroupCellsToSortedArray fall back to the plain item list with
        // no section titles.
        default: return {};
    }
}

std::vector<ItemsSection> AppDepExtensionsVC::separateItemsInSectionsForSort(const GenericExtGroup& group,
                                                                             const Items& items, int32_t sort) {
    // Sorts without a case here return no sections, so their items are shown as a flat list. This
    // covers the name sorts and ExtSortState; ExtSortNewest is handled by the caller.
    switch (sort) {
        case ExtSortSizeLargeToSmall: return separateItemsInSectionsBySizeAscending(items, false);
        case ExtSortSizeSmallToLarge: return separateItemsInSectionsBySizeAscending(items, true);
        case ExtSortSelectedFirst: return separateItemsInSectionBySelection(items);
        case ExtSortKind: return separateItemsInSectionsByKind(group, items);
        default: return {};
    }
}

std::vector<ExtPaneRow> AppDepExtensionsVC::addGroupCellsToSortedArray(const Items& sorted) {
    // This is the fallback result: one row per item in sorted order, with no titles. It is
    // returned when there is no group or no section has any items.
    std::vector<ExtPaneRow> flat(sorted.begin(), sorted.end());
    if (!extGroup) return flat;
    const int32_t sort = extGroup->sortType();
    // Browser plugin groups are told whether the current sort mixes browser kinds together. Only
    // ExtSortKind keeps them apart.
    if (auto browsers = std::dynamic_pointer_cast<BrowserPluginsExtGroup>(extGroup))
        browsers->setSortMixesKinds(sort != ExtSortKind);
    std::vector<ItemsSection> sections;
    // The newest view splits items by the group's default sort for its type. Any newest or
    // once-newest item is pulled out of those sections into a single leading "newest" section.
    if (sort == ExtSortNewest) {
        // Once shown among the newest, an item stays there for the life of
        // the pane.
        ItemsSection newest(ExtensionsLocalizable::sectionNewest());
        sections.push_back(ItemsSection());
        for (const auto& split : separateItemsInSectionsForSort(
                 *extGroup, sorted, GenericExtGroup::defaultSortForGroupType(extGroup->type()))) {
            ItemsSection rest(split.name());
            for (const auto& item : split.items()) {
                if (item->isNewest()) {
                    newest.add(item);
                    m_wereNewest.insert(item);
                } else if (m_wereNewest.count(item)) {
                    newest.add(item);
                } else {
                    rest.add(item);
                }
            }
            sections.push_back(std::move(rest));
        }
        sections.front() = std::move(newest);
    } else {
        sections = separateItemsInSectionsForSort(*extGroup, sorted, sort);
    }
    // Empty sections are dropped here, so a section title never appears without items under it.
    const auto filled = ItemsSection::filterNotEmptySections(sections);
    if (filled.empty()) return flat;
    std::vector<ExtPaneRow> rows;
    ItemsSection::addItemsFromSectionsTo(filled, rows);
    return rows;
}

// --- the sort pop-up ---

std::string AppDepExtensionsVC::nameOfSort(int32_t sort) { return ExtensionsLocalizable::sortMenuTitleForType(sort); }

std::string AppDepExtensionsVC::localizedSortButtonTitleForSort(int32_t sort) {
    return ExtensionsLocalizable::sortLabelForType(sort);
}

// With no group, the button shows the ExtSortKind label. A no-break space is appended to the
// title. layoutSubviews runs because the new title can change the button's width.
void AppDepExtensionsVC::updateSortButtonTitle() {
    if (!m_sortButton) return;
    const int32_t sort = extGroup ? extGroup->sortType() : ExtSortKind;
    m_sortButton->setTitle(localizedSortButtonTitleForSort(sort) + "\u00A0");
    layoutSubviews();
}

// The sort id is stored in the action's data, which is how sortMenuItemForSort and
// validateSortMenu find the action again. The lambda captures sort by value, so each entry sets
// its own sort.
void AppDepExtensionsVC::addSortMenuItemWithType(int32_t sort) {
    QAction* action = m_sortMenu->addAction(QString::fromStdString(nameOfSort(sort)));
    action->setData(sort);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, sort] { setGroupSortType(sort); });
}

// The menu is built lazily, only once, and only after the view exists, since the view is its
// parent. The separator after "Newest" is kept in a member so validateSortMenu can hide it
// together with that entry.
void AppDepExtensionsVC::buildSortMenu() {
    if (m_sortMenu || !m_view) return;
    m_sortMenu = new QMenu(m_view);
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    m_sortMenu->setTitle(QStringLiteral("Sort"));
    addSortMenuItemWithType(ExtSortNewest);
    m_sortNewestMenuItemSeparator = m_sortMenu->addSeparator();
    for (int32_t sort : {ExtSortSizeLargeToSmall, ExtSortSizeSmallToLarge, ExtSortNameAToZ, ExtSortNameZToA})
        addSortMenuItemWithType(sort);
    m_sortMenu->addSeparator();
    for (int32_t sort : {ExtSortSelectedFirst, ExtSortState, ExtSortKind}) addSortMenuItemWithType(sort);
    // The entries are rechecked on every opening. This also covers a menu opened without going
    // through sortButtonPressed.
    connect(m_sortMenu, &QMenu::aboutToShow, this, &AppDepExtensionsVC::validateSortMenu);
}

// Does a linear scan over the menu's actions and skips separators. Returns null when the menu is
// not built yet or no action carries that sort id.
QAction* AppDepExtensionsVC::sortMenuItemForSort(int32_t sort) const {
    if (!m_sortMenu) return nullptr;
    for (QAction* action : m_sortMenu->actions())
        if (!action->isSeparator() && action->data().toInt() == sort) return action;
    return nullptr;
}

void AppDepExtensionsVC::validateSortMenu() {
    if (!m_sortMenu) return;
    auto valid = [this](int32_t sort) { return extGroup && extGroup->isValidSort(sort); };
    const std::string current = extGroup ? nameOfSort(extGroup->sortType()) : std::string();
    for (QAction* action : m_sortMenu->actions()) {
        if (action->isSeparator()) continue;
        const int32_t sort = action->data().toInt();
        // The check mark is chosen by comparing the entry's title with the current sort's title,
        // not by comparing its stored sort id.
        action->setChecked(action->text().toStdString() == current);
        bool shown = true;
        switch (sort) {
            case ExtSortSizeLargeToSmall:
            // The two size directions are shown or hidden as a pair. Example: if the group accepts
            // only ExtSortSizeLargeToSmall, both size entries stay visible and enabled. The name
            // pair works the same way. With no group, every valid() is false and all entries are
            // hidden.
            case ExtSortSizeSmallToLarge: shown = valid(ExtSortSizeLargeToSmall) || valid(ExtSortSizeSmallToLarge); break;
            case ExtSortNameAToZ:
            case ExtSortNameZToA: shown = valid(ExtSortNameAToZ) || valid(ExtSortNameZToA); break;
            default: shown = valid(sort); break;
        }
        action->setVisible(shown);
        action->setEnabled(shown);
    }
    if (m_sortNewestMenuItemSeparator) m_sortNewestMenuItemSeparator->setVisible(valid(ExtSortNewest));
}

void AppDepExtensionsVC::sortButtonPressed() {
    buildSortMenu();
    if (!m_sortMenu || !m_sortButton) return;
    validateSortMenu();
    // The menu opens at the button's bottom-left corner in screen coordinates, shifted 30 px left
    // and 5 px down.
    const QPoint corner = m_sortButton->mapToGlobal(QPoint(0, m_sortButton->height()));
    m_sortMenu->popup(corner + QPoint(-30, 5));
}

// The group's sort is set first because applySorting and updateSortButtonTitle both read
// extGroup->sortType().
void AppDepExtensionsVC::setGroupSortType(int32_t sort) {
    if (!extGroup) return;
    extGroup->setSortType(sort);
    applySorting();
    updateSortButtonTitle();
}

// --- paths ---

std::optional<std::string> AppDepExtensionsVC::pathForSelectedItem() const {
    // For an item row this returns mainAppPath for sandboxed login items and executablePath
    // otherwise; either may be empty. For a service-file row it returns that file's path, which
    // may be an empty string, so callers check for empty. Section title rows give nullopt.
    const QModelIndex row = selectedRow();
    if (!m_model) return std::nullopt;
    if (auto item = m_model->itemAt(row))
        return item->isSandboxedLoginItem() ? item->mainAppPath() : item->executablePath();
    if (auto dependency = m_model->dependencyAt(row)) return dependency->path();
    return std::nullopt;
}

bool AppDepExtensionsVC::isKeyWindowAndFirstResponder() const {
    if (!m_view || !m_outlineView) return false;
    // A test hook can stand in for the active-window check. Either way, the outline itself must
    // also have keyboard focus.
    const bool key = m_keyWindowCheck ? m_keyWindowCheck() : m_view->window()->isActiveWindow();
    return key && m_outlineView->hasFocus();
}

std::optional<std::string> AppDepExtensionsVC::getSelectedExtensionsPathIfKeyWindowAndFirstResponder() const {
    return isKeyWindowAndFirstResponder() ? pathForSelectedItem() : std::nullopt;
}

// This is false while the outline lacks focus or the window is not key, even when a row is
// selected. It is also false for an item row that has no path.
bool AppDepExtensionsVC::hasSelectedExtensions() const {
    return getSelectedExtensionsPathIfKeyWindowAndFirstResponder().has_value();
}

// --- keys ---

void AppDepExtensionsVC::keyPressed(uint16_t keyCode) {
    // Space opens Quick Look, Return toggles selection for removal, and Command-Return toggles
    // enabled state. All keys are ignored unless the outline has focus in the key window.
    if (!isKeyWindowAndFirstResponder()) return;
    if (keyCode == kSpaceKeyCode) quickLook();
    else if (keyCode == kReturnKeyCode) changeSelectionOfItemAtRow(selectedRow());
    else if (keyCode == kCommandReturnKeyCode) enableDisable();
}

void AppDepExtensionsVC::quickLook() {
    const QModelIndex row = selectedRow();
    std::optional<std::string> path;
    // Unlike pathForSelectedItem, this previews the executable path even for sandboxed login
    // items.
    if (auto item = m_model ? m_model->itemAt(row) : nullptr) path = item->executablePath();
    else if (auto dependency = m_model ? m_model->dependencyAt(row) : nullptr) path = dependency->path();
    if (!path || path->empty()) return;
    QuickLookController::sharedQuickLookController().setFileItemsByPaths({*path});
    QuickLookController::showPreviewPanel();
}

void AppDepExtensionsVC::enableDisable() {
    const QModelIndex row = selectedRow();
    auto item = m_model ? m_model->itemAt(row) : nullptr;
    if (!item || !item->canBeDisabled()) return;
    // Goes through the cell's own button handler, so a key press and a click take the same path.
    // Nothing happens for an item whose cell is not present.
    if (auto* cell = itemCellAtRow(row)) cell->enabledButtonPressed(nullptr);
}

// --- the context menu ---

QModelIndex AppDepExtensionsVC::clickedRowOrSelected() const {
    // m_clickedRow is a persistent index. If its row has been removed it becomes invalid, and the
    // current selection is used instead.
    return m_clickedRow.isValid() ? QModelIndex(m_clickedRow) : selectedRow();
}

void AppDepExtensionsVC::showMenuAtViewportPoint(const QPoint& point) {
    if (!m_outlineView || !m_contextMenu) return;
    const QModelIndex row = m_outlineView->indexAt(point);
    // Right-clicking a row selects it on its own first. Entries that act on the selection (reveal,
    // get info, look up, quick look) therefore work on the clicked row. A click on empty space
    // leaves the selection unchanged but builds an empty menu, which is not shown.
    if (row.isValid()) selectRowExclusively(row);
    m_clickedRow = row;
    menuNeedsUpdate(row);
    if (!m_contextMenu->isEmpty()) m_contextMenu->popup(m_outlineView->viewport()->mapToGlobal(point));
}

void AppDepExtensionsVC::menuNeedsUpdate(const QModelIndex& clickedRow) {
    if (!m_contextMenu || !m_model) return;
    // The menu is rebuilt on every request; clear() removes the previous entries and their
    // connections.
    m_contextMenu->clear();
    m_clickedRow = clickedRow;
    // Entries that should not appear are still added but hidden, keeping the menu layout the same
    // for every item.
    auto add = [this](const std::string& title, void (AppDepExtensionsVC::*action)(), bool shown = true) {
        QAction* entry = m_contextMenu->addAction(QString::fromStdString(title));
        entry->setVisible(shown);
        connect(entry, &QAction::triggered, this, action);
        return entry;
    };
    if (auto item = m_model->itemAt(clickedRow)) {
        add(item->isSelected() ? ExtensionsLocalizable::deselectItem() : ExtensionsLocalizable::selectItem(),
            &AppDepExtensionsVC::selectForRemovalMenuItemPressed, !item->isSandboxedLoginItem());
        if (item->canBeDisabled())
            add(item->isEnabled() ? ExtensionsLocalizable::disableItem() : ExtensionsLocalizable::enableItem(),
                &AppDepExtensionsVC::enableDisable);
        m_contextMenu->addSeparator();
        // Reveal, Get Info and Quick Look are hidden when the item has no executable path.
        const bool hasPath = item->executablePath().has_value();
        add(ExtensionsLocalizable::revealItem(), &AppDepExtensionsVC::revealInFinderMenuItemPressed, hasPath);
        add(ExtensionsLocalizable::getInfo(), &AppDepExtensionsVC::getInfoMenuItemPressed, hasPath);
        add(ExtensionsLocalizable::quickLook(), &AppDepExtensionsVC::quickLook, hasPath);
        add(ExtensionsLocalizable::lookUpName(item->name()), &AppDepExtensionsVC::lookUpMenuItemPressed);
        const bool skippable = item->canBeAddedToSkipList();
        // The separator is shown only together with the skip-list entry that follows it.
        m_contextMenu->addSeparator()->setVisible(skippable);
        add(ExtensionsLocalizable::addToSkipListName(item->displayName()), &AppDepExtensionsVC::addToSkipListMenuItemPressed,
            skippable);
    } else if (m_model->kindOf(clickedRow) == Kind::Dependency) {
        // Service-file rows always get these three entries. Section title rows match neither
        // branch, so they get an empty menu.
        add(ExtensionsLocalizable::revealItem(), &AppDepExtensionsVC::revealInFinderMenuItemPressed);
        add(ExtensionsLocalizable::getInfo(), &AppDepExtensionsVC::getInfoMenuItemPressed);
        add(ExtensionsLocalizable::quickLook(), &AppDepExtensionsVC::quickLook);
    }
}

// Uses the row that was right-clicked, not just the selection, so the entry toggles the item the
// menu was opened on.
void AppDepExtensionsVC::selectForRemovalMenuItemPressed() { changeSelectionOfItemAtRow(clickedRowOrSelected()); }

void AppDepExtensionsVC::revealInFinderMenuItemPressed() {
    // Nothing happens without a selection or with an empty path.
    if (auto path = pathForSelectedItem(); path && !path->empty()) WorkspaceRequests::revealFile(*path, view());
}

void AppDepExtensionsVC::getInfoMenuItemPressed() {
    if (auto path = pathForSelectedItem(); path && !path->empty())
        (void)platform::Workspace::sharedWorkspace().showInfoForFile(*path);
}

void AppDepExtensionsVC::revealInFinderFromMainMenu() {
    if (isKeyWindowAndFirstResponder()) revealInFinderMenuItemPressed();
}

void AppDepExtensionsVC::getInfoFromMainMenu() {
    if (isKeyWindowAndFirstResponder()) getInfoMenuItemPressed();
}

void AppDepExtensionsVC::lookUpMenuItemPressed() {
    auto item = m_model ? m_model->itemAt(selectedRow()) : nullptr;
    // Opens a web search for the item's name. Items with an empty name are skipped.
    if (item && !item->name().empty())
        WorkspaceRequests::openURL(PromoManager::googleSearchURLForRequest(item->name()), view());
}

void AppDepExtensionsVC::addToSkipListMenuItemPressed() {
    auto item = m_model ? m_model->itemAt(clickedRowOrSelected()) : nullptr;
    // The skip-list check is repeated because the clicked row may have changed since the menu was
    // built. A missing skip list is skipped, and the result of adding is ignored.
    if (!item || !item->canBeAddedToSkipList()) return;
    if (auto skipList = ExtManager::sharedManager().skipList()) (void)skipList->addExtItem(item);
}

void AppDepExtensionsVC::openExtDepItemButtonPresed(const QModelIndex& row) {
    // Reveals the service file of the given row. Rows that are not service files, and files with
    // an empty path, are ignored.
    auto dependency = m_model ? m_model->dependencyAt(row) : nullptr;
    if (dependency && !dependency->path().empty())
        WorkspaceRequests::revealFile(dependency->path(), view());
}
