/*
 * Builds and runs the applications outline's right-click menu. A context menu request records the
 * clicked row with the delegate, rebuilds the menu from scratch for the entry the delegate then
 * reports, and pops it up only if it has actions and the outline's window is active; opening also
 * selects that entry. Each action asks the delegate for the entry again when triggered, so it does
 * nothing if no entry is there any more. The menu has no parent widget and is deleted with this
 * controller.
 */
#include "lists/AppsListContextMenuController.h"

#include <QApplication>
#include <QMenu>

#include "catalogue/AppsGroupItem.h"
#include "catalogue/SingleAppItem.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "lists/AppsListOutlineView.h"
#include "lists/AppsListVC.h"
#include "platform/FileManager.h"
#include "platform/Workspace.h"
#include "promotions/PromoManager.h"
#include "settings/DiskAccessRestoreManager.h"
#include "strings/AppsListLocalizable.h"
#include "ui-kit/WorkspaceRequests.h"

AppsListContextMenuController::AppsListContextMenuController(AppsListVC* delegate)
    : m_delegate(delegate), m_contextMenu(new QMenu) {
    // The request is connected only when the delegate and its outline exist at construction;
    // otherwise the menu never opens.
    if (auto* outline = delegate ? delegate->viewWithAppsList() : nullptr) {
        outline->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(outline, &QWidget::customContextMenuRequested, this,
                &AppsListContextMenuController::showMenuAtViewportPoint);
    }
}

AppsListContextMenuController::~AppsListContextMenuController() { delete m_contextMenu; }

// The action is created by the menu and belongs to it, so clearing the menu on the next rebuild
// also deletes the action and its connection.
QAction* AppsListContextMenuController::addItem(const std::string& title,
                                                void (AppsListContextMenuController::*action)()) {
    QAction* item = m_contextMenu->addAction(QString::fromStdString(title));
    connect(item, &QAction::triggered, this, action);
    return item;
}

void AppsListContextMenuController::menuNeedsUpdate() {
    m_contextMenu->clear();
    if (!m_delegate || !m_delegate->canUseContextMenuForSelectedItem()) return;
    auto entry = m_delegate->getItemForContextMenu();
    if (!entry) return;
    auto container = entry->dependenciesContainer();
    // Selection items are hidden when the entry's selection can change but the cached check says
    // the user folder is not accessible.
    const bool hideSelection = container && container->isCanChangeSelection() &&
                               !DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue();
    const std::string name = entry->displayName();
    if (entry->isLeftover()) {
        // Only a fully selected leftover offers to deselect; a partly selected one offers to
        // select.
        const bool all = container && container->getRemoveState() == REMOVE_STATE_ALL_SELECTED;
        QAction* item = all ? addItem(AppsListLocalizable::deselectItem(), &AppsListContextMenuController::deselectClickedRow)
                            : addItem(AppsListLocalizable::selectForRemovalItem(),
                                      &AppsListContextMenuController::selectClickedRow);
        item->setVisible(!hideSelection);
    } else {
        QAction* item = addItem(AppsListLocalizable::selectServiceFilesOfItem(),
                                &AppsListContextMenuController::selectServiceFilesForRemoval);
        // Disabled when there is no container or nothing to reset.
        item->setEnabled(container && container->hasItemsForResetSelection());
        item->setVisible(!hideSelection);
        m_contextMenu->addSeparator()->setVisible(!hideSelection);
        auto group = std::dynamic_pointer_cast<AppsGroupItem>(entry);
        // A group offers reveal and info only when its common folder exists, or is a symbolic
        // link.
        const bool groupFolderExists =
            group && group->commonPath() &&
            (platform::fileExists(*group->commonPath()) || platform::isSymbolicLink(*group->commonPath()));
        if (std::dynamic_pointer_cast<SingleAppItem>(entry))
            addItem(AppsListLocalizable::launch(name), &AppsListContextMenuController::launchSelectedApp);
        if (std::dynamic_pointer_cast<SingleAppItem>(entry) || groupFolderExists) {
            addItem(AppsListLocalizable::revealItem(), &AppsListContextMenuController::revealInFinderButtonPressed);
            addItem(AppsListLocalizable::getInfoOfItem(), &AppsListContextMenuController::getInfoButtonPressed);
        }
    }
    addItem(AppsListLocalizable::lookUp(name), &AppsListContextMenuController::lookUpApp);
    // Leftovers get no separator here, so look-up and skip list sit directly below the selection
    // toggle.
    if (!entry->isLeftover()) m_contextMenu->addSeparator();
    addItem(AppsListLocalizable::addToSkipList(name), &AppsListContextMenuController::moveToSkipListClickedRow);
}

bool AppsListContextMenuController::menuWillOpen() {
    auto* outline = m_delegate ? m_delegate->viewWithAppsList() : nullptr;
    // No popup for a missing outline or an inactive window.
    if (!outline || !outline->window() || !outline->window()->isActiveWindow()) return false;
    if (auto entry = m_delegate->getItemForContextMenu()) m_delegate->dataDisplayController()->selectItem(entry.get());
    return true;
}

void AppsListContextMenuController::showMenuAtViewportPoint(const QPoint& point) {
    auto* outline = m_delegate ? m_delegate->viewWithAppsList() : nullptr;
    if (!outline) return;
    // The row is recorded before the rebuild, because the rebuild asks the delegate for the
    // clicked entry.
    m_delegate->setClickedRowIndex(outline->indexAt(point));
    menuNeedsUpdate();
    // A menu left empty, because the delegate refused or reported no entry, never pops up.
    if (m_contextMenu->isEmpty() || !menuWillOpen()) return;
    m_contextMenu->popup(outline->viewport()->mapToGlobal(point));
}

void AppsListContextMenuController::deselectClickedRow() {
    auto entry = m_delegate ? m_delegate->getItemForContextMenu() : nullptr;
    // Clears the entry's whole selection.
    if (auto container = entry ? entry->dependenciesContainer() : nullptr) container->setSelection(false);
}

// The clicked entry is the whole run: files other applications still use stay unticked.
void AppsListContextMenuController::selectClickedRow() {
    auto entry = m_delegate ? m_delegate->getItemForContextMenu() : nullptr;
    if (auto container = entry ? entry->dependenciesContainer() : nullptr)
        container->setSelectionInRun(true, SelectionRun({entry}), SharedFilesConfirmation::NotGiven);
}

void AppsListContextMenuController::selectServiceFilesForRemoval() {
    auto entry = m_delegate ? m_delegate->getItemForContextMenu() : nullptr;
    if (auto container = entry ? entry->dependenciesContainer() : nullptr)
        container->performResetSelectionInRun(true, SelectionRun({entry}), SharedFilesConfirmation::NotGiven);
}

void AppsListContextMenuController::launchSelectedApp() {
    auto entry = m_delegate ? m_delegate->getItemForContextMenu() : nullptr;
    auto main = entry ? entry->getMainBundleDependencyItem() : nullptr;
    auto bundle = main ? std::dynamic_pointer_cast<BundleDepFileItem>(main->getDepFileItem()) : nullptr;
    // Only an entry whose main dependency holds a bundle file item can be launched.
    if (!bundle) return;
    QWidget* window = QApplication::activeWindow();
    // Both failure alerts are parented to the active window.
    bundle->performLaunchAction(WorkspaceRequests::itemNotOpenedAlert(bundle->getPath(), window),
                                WorkspaceRequests::itemNotShownAlert(bundle->getPath(), window));
}

void AppsListContextMenuController::revealInFinderButtonPressed() {
    if (m_delegate) m_delegate->showInFinderApp(m_delegate->getItemForContextMenu());
}

void AppsListContextMenuController::getInfoButtonPressed() {
    auto entry = m_delegate ? m_delegate->getItemForContextMenu() : nullptr;
    // Entries without an interactive URL do nothing, and the request's result is ignored.
    if (auto url = entry ? entry->getInteractiveURL() : std::nullopt)
        (void)platform::Workspace::sharedWorkspace().showInfoForFile(*url);
}

void AppsListContextMenuController::lookUpApp() {
    auto entry = m_delegate ? m_delegate->getItemForContextMenu() : nullptr;
    // An entry with an empty name opens no search.
    if (entry && !entry->displayName().empty())
        WorkspaceRequests::openURL(PromoManager::googleSearchURLForRequest(entry->displayName()), QApplication::activeWindow());
}

void AppsListContextMenuController::moveToSkipListClickedRow() {
    if (m_delegate) m_delegate->moveItemForContextMenuToSkipList();
}
