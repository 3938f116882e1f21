// The files panel's actions on its rows: the context menu, the keys, reveal
// in Finder with its warnings, Get Info, Quick Look, launch, look-up and the
// skip list.
#include <QCursor>

#include "catalogue/AppsListManager.h"
#include "foundation/AppNotification.h"
#include "foundation/FileManagerUtils.h"
#include "leftovers/AppItemSupportedFileType.h"
#include "leftovers/BundleDepFileItem.h"
#include "lists/filespanel/AppDependenciesVC.h"
#include "lists/filespanel/HiddensManager.h"
#include "lists/filespanel/SpotlightWC.h"
#include "platform/FileManager.h"
#include "platform/Workspace.h"
#include "promotions/PromoManager.h"
#include "removal/CustomBashScript.h"
#include "knowledge/SkipListManager.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/AppDependenciesLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/AppGroupHelpWC.h"
#include "ui-kit/QuickLookController.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {

// Compared with the code that the key-pressed notification carries; keyPressed acts on these two
// and ignores every other code.
constexpr uint16_t kReturnKeyCode = 36;
constexpr uint16_t kSpaceKeyCode = 49;
// Seconds an open button stays without effect: openFolderButtonPressed puts the row object's key
// into m_disabledOpenButtons and removes it this long after, on the main queue.
constexpr double kOpenButtonPause = 1.0;
// The type of a found item: a file, a Dock icon, a login item.
constexpr int64_t kFileItemType = 0;
constexpr int64_t kDockIconItemType = 1;
constexpr int64_t kLoginItemType = 2;

// Yields the found item a row object holds, or null when the variant holds another kind (a group,
// an entry inside a folder, a document type); callers pick their case by testing for null.
std::shared_ptr<AppDependencyItem> dependencyItemOf(const OutlineItem& item) {
    const auto* found = std::get_if<std::shared_ptr<AppDependencyItem>>(&item);
    return found ? *found : nullptr;
}

// The same test for an entry found inside a folder: null for any other kind of row object.
std::shared_ptr<const SimpleFileTreeItem> treeItemOf(const OutlineItem& item) {
    const auto* found = std::get_if<std::shared_ptr<const SimpleFileTreeItem>>(&item);
    return found ? *found : nullptr;
}

// True only when the item has a file item and that file item reports itself a bundle. Such rows
// get no select or deselect menu entry, but do get launch, look-up and skip-list entries.
bool isBundleItem(const AppDependencyItem& item) {
    return item.getDepFileItem() && item.getDepFileItem()->isBundleDepItem();
}

// Trailing slashes are dropped first, and then what follows the last slash is kept: "/a/b/" gives
// "b", and "name" with no slash gives "name".
std::string lastPathComponent(const std::string& path) {
    std::string_view p = path;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    const size_t slash = p.rfind('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

}  // namespace

// Without the outline there is no menu and no observer. The menu is a child of the outline, and
// its entries are rebuilt for each secondary click.
void AppDependenciesVC::setUpRowActions() {
    if (!m_outline) return;
    m_contextMenu = new QMenu(m_outline);
    m_contextMenu->setObjectName(QStringLiteral("m_contextMenu"));
    // With this policy the outline emits customContextMenuRequested with a point in viewport
    // coordinates, the form showMenuAtViewportPoint expects.
    m_outline->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_outline, &QWidget::customContextMenuRequested, this, &AppDependenciesVC::showMenuAtViewportPoint);
    // The clicked index is ignored; rowWasDoubleClicked reads the selected row, and only entries
    // inside folders react.
    connect(m_outline, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { rowWasDoubleClicked(); });

    auto& center = platform::NotificationCenter::defaultCenter();
    // Each observer holds a guarded pointer, so a notice that comes after the panel is gone does
    // nothing.
    QPointer<AppDependenciesVC> self = this;
    m_observers.push_back(center.addObserver(std::string(AppNotification::RevealInFinderNotificationName()),
                                             [self](const platform::Notification&) {
                                                 if (self) self->revealInFinder();
                                             }));
    m_observers.push_back(center.addObserver(std::string(AppNotification::GetInfoNotificationName()),
                                             [self](const platform::Notification&) {
                                                 if (self) self->getInfo();
                                             }));
    // keyPressed drops the key unless the outline has the focus in the active window, so the root
    // view can post keys freely.
    m_observers.push_back(center.addObserver(std::string(AppNotification::KeyPressedNotificationName()),
                                             [self](const platform::Notification& notification) {
                                                 if (self)
                                                     self->keyPressed(
                                                         AppNotification::GetKeyCodeFromNotification(notification));
                                             }));
}

std::shared_ptr<AppDependencyItem> AppDependenciesVC::selectedDependencyItem() const {
    return dependencyItemOf(selectedItem());
}

// A found item gives its own path. An entry inside a folder gives its built URL only when
// withEntriesInsideFolders is true. Groups, document types and an empty selection give nothing.
std::optional<std::string> AppDependenciesVC::selectedItemPath(bool withEntriesInsideFolders) const {
    const OutlineItem item = selectedItem();
    if (auto found = dependencyItemOf(item)) return found->getPath();
    if (auto entry = withEntriesInsideFolders ? treeItemOf(item) : nullptr) return entry->buildURL();
    return std::nullopt;
}

// Null without the root view; the alerts are then shown with no window to attach to.
std::shared_ptr<platform::Window> AppDependenciesVC::sheetWindow() const {
    return m_view ? sheetWindowForWidget(m_view) : nullptr;
}

// Prefers the workspace's display name and falls back to the last path part, then cuts from the
// last dot unless the dot comes first: "Foo.app" gives "Foo", "a.b.c" gives "a.b", and ".hidden"
// stays as it is.
std::string AppDependenciesVC::fileNameByPath(const std::string& path) {
    std::string name = platform::Workspace::displayNameAtPath(path);
    if (name.empty()) name = lastPathComponent(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// --- the context menu ---

void AppDependenciesVC::menuNeedsUpdate(int clickedRow) {
    // Cleared on each call, so no entry from an earlier row stays.
    if (!m_contextMenu) return;
    m_contextMenu->clear();
    // Each entry runs a member that works on the selected row, not on clickedRow; menuWillOpen
    // makes the clicked row the selected one before the menu shows.
    auto add = [this](const std::string& title, void (AppDependenciesVC::*action)()) {
        QAction* entry = m_contextMenu->addAction(QString::fromStdString(title));
        connect(entry, &QAction::triggered, this, action);
    };
    auto addFileActions = [&] {
        add(AppDependenciesLocalizable::revealItem(), &AppDependenciesVC::revealInFinderButtonPressed);
        add(AppDependenciesLocalizable::getInfoOfItem(), &AppDependenciesVC::getInfoButtonPressed);
        add(AppDependenciesLocalizable::quickLookItem(), &AppDependenciesVC::quickLookButtonPressed);
    };
    const OutlineItem item = itemAtRow(clickedRow);
    if (auto found = dependencyItemOf(item)) {
        const bool bundle = isBundleItem(*found);
        const std::string name = fileNameByPath(found->getPath());
        // Bundles get no tick entry. For other items the entry offered is the opposite of the
        // item's current tick.
        if (!bundle) {
            if (found->isSelectedForRemove())
                add(AppDependenciesLocalizable::deselectItem(), &AppDependenciesVC::deselectClickedRow);
            else
                add(AppDependenciesLocalizable::selectItem(), &AppDependenciesVC::selectClickedRow);
        }
        // Only plain files go on to the file actions. A Dock icon or a login item keeps just its
        // select or deselect entry, and a bundle of those types leaves the menu empty.
        if (found->getType() != kFileItemType) return;
        // A separator is needed only when a tick entry stands above it, which means for
        // non-bundles.
        if (!m_contextMenu->isEmpty()) m_contextMenu->addSeparator();
        // For a bundle, launch comes first, then the file actions, then look-up and, after a
        // separator, the skip list.
        if (bundle) add(AppDependenciesLocalizable::launch(name), &AppDependenciesVC::launchSelectedApp);
        addFileActions();
        if (bundle) {
            add(AppDependenciesLocalizable::lookUp(name), &AppDependenciesVC::lookUpApp);
            m_contextMenu->addSeparator();
            add(AppDependenciesLocalizable::addToSkipList(name), &AppDependenciesVC::moveToSkipListClickedRow);
        }
    } else if (treeItemOf(item)) {
        addFileActions();
    }
}

// Selecting the row here is what the menu's actions depend on. Rows of other kinds keep the
// current selection, though their menu is empty and never reaches this call.
bool AppDependenciesVC::menuWillOpen(int clickedRow) {
    if (!m_view || !m_view->window() || !m_view->window()->isActiveWindow()) return false;
    const OutlineItem item = itemAtRow(clickedRow);
    if (dependencyItemOf(item) || treeItemOf(item)) selectRowExclusively(clickedRow);
    return true;
}

void AppDependenciesVC::showMenuAtViewportPoint(const QPoint& point) {
    if (!m_outline || !m_contextMenu) return;
    const QModelIndex index = m_outline->indexAt(point);
    // The index is turned into the row of its object, so the menu, the selection and rowForItem
    // share one numbering; a point outside every row gives -1.
    const int row = index.isValid() ? rowForItem(m_model ? m_model->itemForIndex(index) : OutlineItem()) : -1;
    menuNeedsUpdate(row);
    // The menu is built before the check, so an empty menu returns early and menuWillOpen does not
    // change the selection.
    if (m_contextMenu->isEmpty() || !menuWillOpen(row)) return;
    // The point is local to the viewport, so it is mapped through the viewport, not the outline,
    // into global coordinates.
    m_contextMenu->popup(m_outline->viewport()->mapToGlobal(point));
}

// A shared file asks first, as a tick on its check box does.
void AppDependenciesVC::selectClickedRow() {
    // Goes on only for an unticked item; checkboxPressedForDepItem then puts the shared-files
    // questions, just as a click on the box does.
    auto found = selectedDependencyItem();
    if (found && !found->isSelectedForRemove() && m_model) checkboxPressedForDepItem(m_model->indexForItem(found));
}

// Unticks directly, with no questions, unlike selecting.
void AppDependenciesVC::deselectClickedRow() {
    if (auto found = selectedDependencyItem()) found->setSelection(false);
}

void AppDependenciesVC::launchSelectedApp() {
    auto found = selectedDependencyItem();
    // Acts only when the file item really is a BundleDepFileItem, and hands it the not-opened and
    // not-shown alerts built for its path.
    if (auto bundle = found ? std::dynamic_pointer_cast<BundleDepFileItem>(found->getDepFileItem()) : nullptr)
        bundle->performLaunchAction(WorkspaceRequests::itemNotOpenedAlert(bundle->getPath(), view()),
                                    WorkspaceRequests::itemNotShownAlert(bundle->getPath(), view()));
}

void AppDependenciesVC::lookUpApp() {
    const auto found = selectedDependencyItem();
    const std::string name = found ? fileNameByPath(found->getPath()) : std::string();
    // Searches for the name without its extension; with no found item the name is empty and
    // nothing opens.
    if (!name.empty()) WorkspaceRequests::openURL(PromoManager::googleSearchURLForRequest(name), view());
}

void AppDependenciesVC::moveToSkipListClickedRow() {
    auto found = selectedDependencyItem();
    if (!found) return;
    const std::string path = found->getPath();
    // The bundle leaves the applications model first, and its path is then added to the skip list.
    AppsListManager::GetInstance().removeFromModelBundleWithPathAfterAddToSkipList(path);
    (void)UserDefaultsSettings::GetInstance().skipListManager().addSkipListItem(SkipListItem(path, false));
}

// --- Get Info and Quick Look ---

std::optional<std::string> AppDependenciesVC::getSelectedDependencyPathIfKeyWindowAndFirstResponder() const {
    // All the window and focus conditions are checked before the item is looked at, so the main
    // menu's commands act only while this outline is focused.
    if (!m_view || !m_view->window() || !m_view->window()->isActiveWindow() || !m_outline || !m_outline->hasFocus())
        return std::nullopt;
    auto found = selectedDependencyItem();
    if (!found) return std::nullopt;
    const std::string path = found->getPath();
    // Existence is checked without following a link, so a link whose target is gone still gives
    // its path.
    if (path.empty() || !fileExistsWithoutTraversingSymbolicLinkAtPath(path)) return std::nullopt;
    return path;
}

bool AppDependenciesVC::hasSelectedDependency() const {
    return getSelectedDependencyPathIfKeyWindowAndFirstResponder().has_value();
}

// The menu's Get Info skips the focus checks and also covers entries inside folders; getInfo, run
// from the main menu, needs the focus and takes found items only.
void AppDependenciesVC::getInfoButtonPressed() {
    if (auto path = selectedItemPath(true)) (void)platform::Workspace::sharedWorkspace().showInfoForFile(*path);
}

void AppDependenciesVC::getInfo() {
    if (auto path = getSelectedDependencyPathIfKeyWindowAndFirstResponder())
        (void)platform::Workspace::sharedWorkspace().showInfoForFile(*path);
}

// The menu's Quick Look also covers entries inside folders, while the Space key previews found
// items only.
void AppDependenciesVC::quickLookButtonPressed() {
    auto path = selectedItemPath(true);
    if (!path || path->empty()) return;
    QuickLookController::sharedQuickLookController().setFileItemsByPaths({*path});
    QuickLookController::showPreviewPanel();
}

// --- keys ---

void AppDependenciesVC::keyPressed(uint16_t keyCode) {
    if (!m_view || !m_view->window() || !m_view->window()->isActiveWindow() || !m_outline || !m_outline->hasFocus())
        return;
    const int row = selectedRow();
    const OutlineItem item = itemAtRow(row);
    if (keyCode == kSpaceKeyCode) {
        auto found = dependencyItemOf(item);
        if (!found || found->getPath().empty()) return;
        QuickLookController::sharedQuickLookController().setFileItemsByPaths({found->getPath()});
        QuickLookController::showPreviewPanel();
        return;
    }
    // Any key other than Space and Return ends here, and so does Return without a model.
    if (keyCode != kReturnKeyCode || !m_model) return;
    // As a tick on the row's check box: a shared file asks first.
    if (auto found = dependencyItemOf(item)) {
        // An item that may not change its tick ignores Return entirely, so its row's selection and
        // focus are left as they were.
        if (!found->isCanChangeSelection()) return;
        checkboxPressedForDepItem(m_model->indexForItem(item));
    } else if (std::holds_alternative<std::shared_ptr<AppDependencyGroup>>(item)) {
        checkboxPressedForFolderItem(m_model->indexForItem(item));
    } else {
        return;
    }
    // The row is looked up again by its object, not reused from above, so the selection follows
    // the object if the tick moved the rows.
    selectRowExclusively(rowForItem(item));
    makeOutlineFirstResponder();
}

// --- reveal in Finder ---

void AppDependenciesVC::openFolderButtonPressed(const QModelIndex& row) {
    // Nothing happens while a hidden folder is being opened. This button reveals the pressed row's
    // object, not the selected row.
    if (_revealInFinderHiddensScriptExecuting || !m_model) return;
    const OutlineItem item = m_model->itemForIndex(row);
    const void* key = outlineItemKey(item);
    // A row with no key is ignored. A second press on the same object inside the pause is dropped:
    // a press at 0 s and one at 0.5 s reveal once, while a third at 1.2 s reveals again.
    if (!key || m_disabledOpenButtons.count(key)) return;
    m_disabledOpenButtons.insert(key);
    QPointer<AppDependenciesVC> self = this;
    platform::mainQueue().after(kOpenButtonPause, [self, key] {
        if (self) self->m_disabledOpenButtons.erase(key);
    });
    revealInFinderForSelectedItem(item);
}

void AppDependenciesVC::revealInFinderButtonPressed() {
    if (_revealInFinderHiddensScriptExecuting) return;
    revealInFinderForSelectedItem(selectedItem());
}

void AppDependenciesVC::revealInFinder() { revealInFinderForSelectedItem(selectedItem()); }

// Only entries inside folders reveal on a double click; found items, groups and document types do
// nothing.
void AppDependenciesVC::rowWasDoubleClicked() {
    if (auto entry = treeItemOf(selectedItem())) doRevealInFinderPath(entry->buildURL());
}

void AppDependenciesVC::revealInFinderForSelectedItem(const OutlineItem& item) {
    if (auto found = dependencyItemOf(item)) {
        // A file shows its path; a login item shows a help message near the pointer instead.
        if (found->getType() == kFileItemType) doRevealInFinderPath(found->getPath());
        else if (found->getType() == kLoginItemType) openLoginItemsPreferencesTab();
        // A Dock icon has nothing to show.
        static_assert(kDockIconItemType == 1);
    } else if (auto entry = treeItemOf(item)) {
        doRevealInFinderPath(entry->buildURL());
    }
}

void AppDependenciesVC::openLoginItemsPreferencesTab() {
    // The test hook, when set, replaces the real pointer position.
    const QPoint mouse = m_mouseLocation ? m_mouseLocation() : QCursor::pos();
    // 10 points below the pointer (global coordinates grow downwards).
    AppGroupHelpWC::showControllerAtPositionWithMessage(mouse + QPoint(0, 10),
                                                        AppDependenciesLocalizable::openLoginItemsPreferenceTabAlertMessage());
}

void AppDependenciesVC::revealByScript(const std::string& path) {
    // Reveals by script with no completion; used for links, so the link itself is shown.
    CustomBashScript::revealInFinderPathWithCompletion(path, nullptr);
}

void AppDependenciesVC::doRevealInFinderPath(const std::optional<std::string>& path) {
    // Only non-empty absolute paths go on.
    if (!path || path->empty() || path->front() != '/') return;
    const std::string& p = *path;
    auto& hiddens = HiddensManager::sharedManager();
    auto revealNormally = [this, &p] { WorkspaceRequests::revealFile(p, view()); };
    // Worked out once for the link and non-link branches alike.
    const bool hidden = HiddensManager::isItemHidden(p);
    if (!platform::isSymbolicLink(p)) {
        // A path that has gone shows nothing.
        if (!platform::fileExists(p)) return;
        // A plain item reveals normally when hidden items are visible or it is not hidden;
        // otherwise the hidden-item alert asks first.
        if (hiddens.isHiddensVisible() || !hidden) return revealNormally();
        return showRevealInFinderHiddensAlertForItemPath(p);
    }
    // An alias: what it points to decides; a link to nowhere shows nothing.
    bool targetIsFolder = false;
    if (!platform::fileExists(p, &targetIsFolder)) return;
    if (!targetIsFolder) {
        // A link to a file asks first only while it is hidden and hidden items are not shown;
        // otherwise it reveals by script.
        if (hidden && !hiddens.isHiddensVisible()) return showRevealInFinderHiddensAlertForItemPath(p);
        return revealByScript(p);
    }
    // A link to a folder reveals by script at once once the alias alert has been turned off;
    // otherwise the alert shows first.
    if (!UserDefaultsSettings::GetInstance().showRevealInFinderAliasAlert()) return revealByScript(p);
    showAliasAlert(p);
}

void AppDependenciesVC::showAliasAlert(const std::string& path) {
    platform::Alert alert;
    alert.messageText = AppDependenciesLocalizable::showInFinderAliasAlertTitle();
    alert.informativeText = AppDependenciesLocalizable::showInFinderAliasAlertMessageForFileName(lastPathComponent(path));
    alert.buttons = {{AppDependenciesLocalizable::showInFinderAliasAlertDefaultButtonTitle(), platform::kAlertFirstButtonReturn}};
    alert.suppressionTitle = std::string();
    QPointer<AppDependenciesVC> self = this;
    platform::showAlertSheet(sheetWindow(), alert, platform::AlertResponse{platform::kAlertFirstButtonReturn, false},
                             [self, path](platform::AlertResponse response) {
                                 // The completion reveals whatever comes back; only the
                                 // suppression box changes anything, turning the alert off for
                                 // later links to folders.
                                 if (response.suppressionChecked)
                                     UserDefaultsSettings::GetInstance().setShowRevealInFinderAliasAlert(false);
                                 if (self) self->revealByScript(path);
                             });
}

void AppDependenciesVC::showRevealInFinderHiddensAlertForItemPath(const std::string& path) {
    bool isFolder = false;
    // Checked without following links, so a link to a folder counts as a file here: one button,
    // and nothing opened.
    const bool exists = fileExistsWithoutTraversingSymbolicLinkAtPath(path, &isFolder);
    const bool folder = exists && isFolder;
    // A fresh controller replaces any earlier one on each call; its suppression button shows for
    // folders only.
    _revealInFinderHiddensAlertWC = std::make_unique<RevealInFinderHiddensAlertWC>();
    _revealInFinderHiddensAlertWC->setShowSuppressionButton(folder);
    // With the alert turned off, a folder opens straight away; a file always gets the alert.
    if (!UserDefaultsSettings::GetInstance().showRevealInFinderHiddensAlert() && folder) return openHiddenFolder(path);

    const std::string name = lastPathComponent(path);
    platform::Alert alert;
    alert.messageText = folder ? AppDependenciesLocalizable::showInFinderHiddenItemAlertTitleForFolderName(name)
                               : AppDependenciesLocalizable::showInFinderHiddenItemAlertTitleForFileName(name);
    alert.informativeText = folder ? AppDependenciesLocalizable::showInFinderHiddenItemAlertMessageAboutFolder()
                                   : AppDependenciesLocalizable::showInFinderHiddenItemAlertMessageAboutFile();
    alert.buttons = {{AppDependenciesLocalizable::showInFinderHiddenItemAlertOkButtonTitle(), platform::kAlertFirstButtonReturn}};
    // Only a folder gets a cancel button, with the code one above the first button.
    if (folder)
        alert.buttons.push_back({.title = AppDependenciesLocalizable::showInFinderHiddenItemAlertCancelButtonTitle(),
                                 .returnCode = platform::kAlertFirstButtonReturn + 1,
                                 .isCancel = true});
    auto accessory = std::make_shared<WidgetAlertAccessory>();
    QPointer<QWidget> content = _revealInFinderHiddensAlertWC->window();
    // The guarded pointer makes the accessory give null once the controller's window is gone.
    accessory->makeView = [content]() -> QWidget* { return content.data(); };
    alert.accessory = accessory;
    QPointer<AppDependenciesVC> self = this;
    // Without a window to ask on, nothing is opened.
    platform::showAlertSheet(sheetWindow(), alert, platform::AlertResponse{platform::kAlertFirstButtonReturn + 1, false},
                             [self, path, folder](platform::AlertResponse response) {
                                 // Only a folder whose OK button was pressed opens; for a file the
                                 // alert just informs.
                                 if (self && folder && response.returnCode == platform::kAlertFirstButtonReturn)
                                     self->openHiddenFolder(path);
                             });
}

void AppDependenciesVC::openHiddenFolder(const std::string& path) {
    // Set before the script starts and cleared in its completion; meanwhile the open buttons and
    // the menu's reveal do nothing.
    _revealInFinderHiddensScriptExecuting = true;
    QPointer<AppDependenciesVC> self = this;
    CustomBashScript::openInFinderFolderWithPathWithCompletion(path, [self] {
        if (self) self->_revealInFinderHiddensScriptExecuting = false;
    });
}

// --- document types ---

void AppDependenciesVC::questionExtensionButtonPressed(const QModelIndex& row, const QRect& button) {
    if (!m_model || !m_outline) return;
    const OutlineItem item = m_model->itemForIndex(row);
    const auto* type = std::get_if<AppItemSupportedFileType::Ptr>(&item);
    // Only a document-type row with at least one extension shows the panel.
    if (!type || !*type || (*type)->getExtensions().empty()) return;
    // The panel is placed at the button's bottom-left corner, mapped from viewport to global
    // coordinates.
    const QPoint origin = m_outline->viewport()->mapToGlobal(button.bottomLeft());
    SpotlightWC::sharedController().showControllerAtPositionWithDocumentsTypes(origin, (*type)->getExtensions());
}
