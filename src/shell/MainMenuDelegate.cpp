/*
 * Builds the program's seven top-level menus and their submenus, connects each item to a member
 * action or to the focused widget's editing, and decides before every menu opening and every
 * shortcut which items act. validateMenuItem is the single gate: through replaceable function
 * members it reads the main window controller, its ApplicationsVC, the fast-remove controller and
 * the key window, and sets each item's enabled, checked or title state. After a menu hides,
 * readyForShortcuts enables the program items again so their shortcuts reach eventFilter, which
 * validates there and swallows a refused shortcut. Two helper objects put shortcut items on every
 * top-level window and validate Edit items on ShortcutOverride; most actions close overlays and
 * forward to the window controller.
 */
#include "shell/MainMenuDelegate.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include "foundation/AppNotification.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/KnowledgeBaseUpdater.h"
#include "leftovers/SeparationReport.h"
#include "platform/SoftwareUpdater.h"
#include "platform/Workspace.h"
#include "preferences/PreferencesWC.h"
#include "promotions/PromoManager.h"
#include "promotions/SharingMessages.h"
#include "shell/AboutWC.h"
#include "shell/OnboardingInterfaces.h"
#include "shell/AppDelegate.h"
#include "shell/ApplicationsVC.h"
#include "shell/ShellServices.h"
#include "shell/WindowController.h"
#include "strings/KnowledgeBaseUpdateDialogLocalizable.h"
#include "strings/MainMenuLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ColoredAlert.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/UIAccessibilityID.h"
#include "ui-kit/WindowPlacement.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {

// A title as Qt shows it: "&" stands for itself, never for a mnemonic.
QString menuTitle(const std::string& text) {
    // Each ampersand is doubled so the toolkit shows it literally: "Q&A" becomes "Q&&A" and shows
    // as Q&A with no mnemonic.
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Used for the application menu's title and for the About, Hide, Quit and Help titles that name
// the program.
std::string appName() { return PromoManager::getAppName(); }

// A null window counts as not full screen, so the full-screen item offers to enter when there is
// no key window.
bool isFullScreen(const QWidget* window) { return window && window->windowState().testFlag(Qt::WindowFullScreen); }

// --- The Edit menu over the focused widget ---
//
// Each standard Edit item is on exactly where the widget with the keyboard
// focus acts on it, and acts on that widget. Having a slot of the name is
// not enough: every list has selectAll(), which does nothing in a list that
// allows one selected row. Text fields follow their own context menus (a
// selection to cut, copy or delete, text on the clipboard to paste, text not
// yet all selected to select); lists only select all, and only when they
// allow more than one selected row; any other widget does none of them.

QString clipboardText() {
    // Without a clipboard the text is empty, and then plain-text paste is off everywhere.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

// One routine serves both asking and acting: with perform false it only reports whether the action
// applies now, and with perform true it also does it under the same conditions.
bool lineEditAction(QLineEdit& field, EditMenuAction action, bool perform) {
    const bool editable = !field.isReadOnly();
    // Password, no-echo and edit-time password fields never cut or copy, so hidden text never
    // reaches the clipboard; pasting into them is still allowed.
    const bool shown = field.echoMode() == QLineEdit::Normal;
    const bool selection = field.hasSelectedText();
    switch (action) {
        case EditMenuAction::cut:
            if (!editable || !shown || !selection) return false;
            if (perform) field.cut();
            return true;
        case EditMenuAction::copy:
            if (!shown || !selection) return false;
            if (perform) field.copy();
            return true;
        case EditMenuAction::paste:
        case EditMenuAction::pasteAndMatchStyle:  // a line edit pastes plain text
            if (!editable || clipboardText().isEmpty()) return false;
            if (perform) field.paste();
            return true;
        case EditMenuAction::deleteSelection:
            if (!editable || !selection) return false;
            if (perform) field.del();  // with a selection: the selection alone
            return true;
        case EditMenuAction::selectAll:
            // Select All is off for empty text and when the selection already covers the whole
            // text: for "abc" with 3 characters selected it returns false.
            if (field.text().isEmpty() || field.selectionLength() == int(field.text().size())) return false;
            if (perform) field.selectAll();
            return true;
    }
    // Reached only for a value outside the enum's listed cases; such an action never applies.
    return false;
}

// QTextEdit (and its browser) and QPlainTextEdit, by their interaction flags.
template <typename TextView>
bool textViewAction(TextView& view, EditMenuAction action, bool perform) {
    // Read-only text that is still selectable, as in a text browser, allows Copy and Select All
    // but never Cut, Paste or Delete.
    const Qt::TextInteractionFlags flags = view.textInteractionFlags();
    const bool editable = flags.testFlag(Qt::TextEditable);
    const bool selectable =
        editable || flags.testFlag(Qt::TextSelectableByMouse) || flags.testFlag(Qt::TextSelectableByKeyboard);
    // The cursor is a copy. Removing its selection edits the view's document, and setTextCursor
    // then moves the view's own cursor to the result.
    QTextCursor cursor = view.textCursor();
    const bool selection = cursor.hasSelection();
    switch (action) {
        case EditMenuAction::cut:
            if (!editable || !selection) return false;
            if (perform) view.cut();
            return true;
        case EditMenuAction::copy:
            if (!selectable || !selection) return false;
            if (perform) view.copy();
            return true;
        case EditMenuAction::paste:
            // Plain Paste asks the view whether it accepts what is on the clipboard, which may be
            // rich text; Paste and Match Style needs only plain clipboard text.
            if (!editable || !view.canPaste()) return false;
            if (perform) view.paste();
            return true;
        case EditMenuAction::pasteAndMatchStyle:
            if (!editable || clipboardText().isEmpty()) return false;
            // Inserting plain text drops any formatting the clipboard held.
            if (perform) view.insertPlainText(clipboardText());
            return true;
        case EditMenuAction::deleteSelection:
            if (!editable || !selection) return false;
            if (perform) {
                cursor.removeSelectedText();
                view.setTextCursor(cursor);
            }
            return true;
        case EditMenuAction::selectAll: {
            // characterCount includes the closing paragraph separator, so the last position a
            // selection can reach is one less. For "abc" the count is 4 and the end is 3, so a
            // selection from 0 to 3 counts as all.
            const int end = view.document()->characterCount() - 1;
            const bool allSelected = cursor.selectionStart() == 0 && cursor.selectionEnd() == end;
            if (!selectable || view.document()->isEmpty() || allSelected) return false;
            if (perform) view.selectAll();
            return true;
        }
    }
    return false;
}

bool itemViewAction(QAbstractItemView& list, EditMenuAction action, bool perform) {
    // Lists offer nothing but Select All.
    if (action != EditMenuAction::selectAll) return false;
    const auto mode = list.selectionMode();
    const bool many = mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection ||
                      mode == QAbstractItemView::ContiguousSelection;
    // Select All also needs a model with at least one row under the view's root; an empty list
    // offers nothing.
    if (!many || !list.model() || !list.model()->hasChildren(list.rootIndex())) return false;
    if (perform) list.selectAll();
    return true;
}

// Whether the widget acts on the action now; with `perform`, it does.
bool editAction(QWidget* widget, EditMenuAction action, bool perform) {
    // The casts run from the most specific class outward. A QTextBrowser is a QTextEdit and is
    // caught by the QTextEdit check. A null or any other widget makes every Edit item off.
    if (!widget) return false;
    if (auto* field = qobject_cast<QLineEdit*>(widget)) return lineEditAction(*field, action, perform);
    if (auto* text = qobject_cast<QTextEdit*>(widget)) return textViewAction(*text, action, perform);
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) return textViewAction(*text, action, perform);
    if (auto* list = qobject_cast<QAbstractItemView*>(widget)) return itemViewAction(*list, action, perform);
    return false;
}

// Hands every key press to `beforeShortcuts` before the shortcuts see it
// (the shortcut-override event the focus widget gets first).
class KeysBeforeShortcuts final : public QObject {
public:
    KeysBeforeShortcuts(std::function<void(const QKeyEvent&)> beforeShortcuts, QObject* parent)
        : QObject(parent), m_beforeShortcuts(std::move(beforeShortcuts)) {
        // An application-wide filter sees events for every object in the process.
        if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // ShortcutOverride events are key events. The callback runs on each of them, but the event
        // is never consumed here, so the key goes on as before.
        if (event->type() == QEvent::ShortcutOverride) m_beforeShortcuts(*static_cast<QKeyEvent*>(event));
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(const QKeyEvent&)> m_beforeShortcuts;
};

// The menu bar sits in the main window, yet it serves every window of the
// program, as a menu bar at the top of the screen would: each item with a
// shortcut is added to every window as it shows, and answers there
// (application-wide, so also while the main window waits behind a sheet,
// the item's validation deciding what it does then).
class MenuShortcutsInEveryWindow final : public QObject {
public:
    // Items are held through QPointer, so an item deleted later is skipped rather than added.
    MenuShortcutsInEveryWindow(std::vector<QAction*> items, QObject* parent) : QObject(parent) {
        for (QAction* item : items) m_items.emplace_back(item);
        // Windows that already exist are served now; windows that show later are served from the
        // filter.
        for (QWidget* window : QApplication::topLevelWidgets()) serve(window);
        if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Handed every object of the process: only the program's windows are read.
        if (event->type() == QEvent::Show)
            if (QWidget* window = programWindowHandedToFilter(watched)) serve(window);
        return QObject::eventFilter(watched, event);
    }

private:
    void serve(QWidget* window) {
        // Non-windows and menus are skipped, since a menu is a top-level popup of its own.
        if (!window->isWindow() || qobject_cast<QMenu*>(window)) return;
        const Qt::WindowType type = window->windowType();
        // Popups, tool tips and the desktop widget never get the shortcuts.
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) return;
        const QList<QAction*> present = window->actions();
        // Checking the window's present actions keeps a window shown again from getting the same
        // item twice.
        for (const QPointer<QAction>& item : m_items)
            if (item && !present.contains(item.data())) window->addAction(item.data());
    }

    std::vector<QPointer<QAction>> m_items;
};

// A single-button informational alert; callers show it modally and need no answer from it.
std::shared_ptr<ColoredAlert> noticeAlert(const platform::UpdaterNotice& notice) {
    auto alert = std::make_shared<ColoredAlert>();
    alert->messageText = notice.title;
    alert->informativeText = notice.message;
    alert->alertStyle = AlertStyle::informational;
    alert->addButtonWithTitle(notice.buttonTitle);
    return alert;
}

}  // namespace

// --- Help menu ---

int NoAltNavigationStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                    QStyleHintReturn* returnData) const {
    // Only the Alt-key navigation hint is changed for widgets using this style: it reports off,
    // and every other hint comes from the proxied style.
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

HelpMenu::HelpMenu(const QString& title) : QMenu(title) {
    // The style is not handed over: the menu keeps using the application's.
    m_style = std::make_unique<NoAltNavigationStyle>();
    // The unique_ptr keeps ownership of the style, so the menu never deletes it.
    setStyle(m_style.get());
}

// The style is reset before the member unique_ptr destroys it after this body, so the menu never
// holds a freed style.
HelpMenu::~HelpMenu() { setStyle(nullptr); }

void HelpMenu::setOptionHeld(bool held) {
    // Only the actions handed to setOptionOnlyActions are shown or hidden.
    for (QAction* action : m_optionOnly) action->setVisible(held);
}

void HelpMenu::keyPressEvent(QKeyEvent* event) {
    // Alt pressed while the menu is open reveals the Option-only items. Accepting the key keeps
    // QMenu from handling Alt itself.
    if (event->key() == Qt::Key_Alt) {
        setOptionHeld(true);
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}

void HelpMenu::keyReleaseEvent(QKeyEvent* event) {
    // Letting go of Alt hides those items again while the menu stays open.
    if (event->key() == Qt::Key_Alt) {
        setOptionHeld(false);
        event->accept();
        return;
    }
    QMenu::keyReleaseEvent(event);
}

void HelpMenu::showEvent(QShowEvent* event) {
    // The real modifier state is read at opening, because Alt may already be held before the menu
    // opens.
    setOptionHeld(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
    QMenu::showEvent(event);
}

void HelpMenu::hideEvent(QHideEvent* event) {
    // A closed menu always forgets Alt, so the next opening starts from the real key state.
    setOptionHeld(false);
    QMenu::hideEvent(event);
}

// --- Set-up ---

MainMenuDelegate::MainMenuDelegate() {
    // Each collaborator is reached through a replaceable function member; these defaults go
    // through the shared AppDelegate.
    getMainWindowCtrl = [] {
        auto* delegate = AppDelegate::shared();
        // A missing delegate or main window controller gives nullptr, and every user then treats
        // the main window as absent.
        if (!delegate || !delegate->getMainWindowCtrl()) return static_cast<WindowController*>(nullptr);
        return delegate->getMainWindowCtrl()->windowController();
    };
    getFastRemoveCtrl = [] {
        auto* delegate = AppDelegate::shared();
        return delegate ? delegate->getFastRemoveCtrl().get() : nullptr;
    };
    // The key window is the toolkit's active window, which may be null.
    keyWindow = [] { return QApplication::activeWindow(); };
    terminate = [] { QCoreApplication::quit(); };
    forceKnowledgeBaseUpdate = [](std::function<void(int64_t)> completion) {
        KnowledgeBase::sharedInstance().updater().forceUpdateByUserWithCompletion(std::move(completion));
    };
    showPreferences = [] { PreferencesWC::ShowPreferences(); };
    saveReport = [] { SeparationReport::saveReport(); };
    // Set-up runs only after every function member above has its default, since building and
    // validation use them.
    awakeFromNib();
}

MainMenuDelegate::~MainMenuDelegate() {
    // The notification observers go first, then the menus are deleted in reverse creation order.
    // These menus have no Qt parent, so the delegate owns them.
    m_observers.clear();
    for (auto it = m_menus.rbegin(); it != m_menus.rend(); ++it) delete *it;
}

void MainMenuDelegate::awakeFromNib() {
    auto& center = platform::NotificationCenter::defaultCenter();
    QPointer<MainMenuDelegate> self = this;
    // windowMiniaturized follows these two notifications, and the Close item reads it. The
    // QPointer makes a late notification do nothing once the delegate is gone.
    m_observers.push_back(center.addObserver(std::string(kWindowDidMiniaturizeNotificationName),
                                             [self](const platform::Notification&) {
                                                 if (self) self->windowMiniaturized = true;
                                             }));
    m_observers.push_back(center.addObserver(std::string(kWindowDidDeminiaturizeNotificationName),
                                             [self](const platform::Notification&) {
                                                 if (self) self->windowMiniaturized = false;
                                             }));
    // The menus must exist before accessibility identifiers, sharing items and shortcut collection
    // touch their items.
    buildMenus();
    // The framework's shared updater: automatic checks on, cycle restarted.
    auto& updater = platform::SoftwareUpdater::sharedUpdater();
    updater.setAutomaticallyChecksForUpdates(true);
    updater.resetUpdateCycle();
    setSharingMenuButtons();
    setSafeAccessibilityIdentifier(M1_appMenuItem, UIAccessibilityID::menuItemApp);
    setSafeAccessibilityIdentifier(M1P1_showAboutMenuItem, UIAccessibilityID::menuItemAboutApp);
    // Enabling the program items at start lets their shortcuts fire before any menu has been
    // opened.
    readyForShortcuts();
    std::vector<QAction*> withShortcuts;
    // findChildren searches recursively, and added actions and submenus are children of their
    // menu, so items in submenus are collected too. Only items with a shortcut are taken.
    for (QMenu* each : m_menus)
        for (QAction* item : each->findChildren<QAction*>())
            if (!item->shortcut().isEmpty()) withShortcuts.push_back(item);
    // Both helpers are parented to the delegate and are deleted with it.
    new MenuShortcutsInEveryWindow(std::move(withShortcuts), this);
    // An Edit item is validated before its shortcut can act: off where the
    // focused widget does nothing with it, the key goes on to that widget,
    // which may have a use of its own for it.
    new KeysBeforeShortcuts([this](const QKeyEvent& key) { validateEditItemsForKey(key); }, this);
}

void MainMenuDelegate::validateEditItemsForKey(const QKeyEvent& key) {
    // The pressed key becomes a one-chord sequence, so only single-chord shortcuts can match.
    const QKeySequence pressed(key.keyCombination());
    // Only Edit items whose shortcut equals the pressed key are validated. Items with no shortcut,
    // Paste and Match Style and Delete, never match.
    for (const auto& [item, action] : m_editItems)
        if (!item->shortcut().isEmpty() && item->shortcut() == pressed) validateMenuItem(item);
}

QAction* MainMenuDelegate::programItem(QMenu* menu, const char* outlet, const std::string& title,
                                       void (MainMenuDelegate::*action)(), QKeySequence shortcut) {
    // A program item is a standard item plus three things: its triggered signal runs the member
    // action, the delegate filters its Shortcut events, and it is listed for validation and
    // readyForShortcuts.
    QAction* item = standardItem(menu, outlet, title, shortcut);
    connect(item, &QAction::triggered, this, [this, action] { (this->*action)(); });
    // The action receives QEvent::Shortcut itself, so the filter sees every shortcut before the
    // action triggers.
    item->installEventFilter(this);
    m_programItems.push_back(item);
    return item;
}

QAction* MainMenuDelegate::standardItem(QMenu* menu, const char* outlet, const std::string& title,
                                        QKeySequence shortcut) {
    QAction* item = menu->addAction(menuTitle(title));
    item->setObjectName(QString::fromLatin1(outlet));
    // With no menu role, the toolkit moves no item by its title into a platform application menu.
    item->setMenuRole(QAction::NoRole);
    if (!shortcut.isEmpty()) {
        item->setShortcut(shortcut);
        // An application-wide context lets the shortcut act in whichever window holds the item and
        // is active.
        item->setShortcutContext(Qt::ApplicationShortcut);
    }
    return item;
}

void MainMenuDelegate::buildMenus() {
    const std::string name = appName();
    // Top-level menus are made without a parent and recorded in m_menus, which owns them, decides
    // their order in the bar and is the set validated when a menu shows.
    auto menu = [this](const std::string& title, const char* objectName) {
        auto* made = new QMenu(menuTitle(title));
        made->setObjectName(QString::fromLatin1(objectName));
        m_menus.push_back(made);
        return made;
    };
    // Submenus belong to their parent menu and stay out of m_menus. Their object name is set on
    // both the menu and its action, so either can be found by name.
    auto subMenu = [this](QMenu* parent, const char* outlet, const std::string& title) {
        QMenu* made = parent->addMenu(menuTitle(title));
        made->setObjectName(QString::fromLatin1(outlet));
        made->menuAction()->setObjectName(QString::fromLatin1(outlet));
        return made;
    };
    using K = QKeySequence;

    // M1: the application menu.
    appMenu = menu(name, "appMenu");
    // The application menu's own action stands for the application item and receives its
    // accessibility identifier.
    M1_appMenuItem = appMenu->menuAction();
    M1_appMenuItem->setObjectName(QStringLiteral("M1_appMenuItem"));
    M1P1_showAboutMenuItem = programItem(appMenu, "M1P1_showAboutMenuItem", MainMenuLocalizable::aboutApp(name),
                                         &MainMenuDelegate::M1P1_showAboutScreen);
    checkForUpdatesMenuItem = standardItem(appMenu, "checkForUpdatesMenuItem", MainMenuLocalizable::checkForUpdates());
    // Check for Updates is a standard item, not a program item, so its shortcut events are not
    // filtered, and validateMenuItem gives it a rule of its own.
    connect(checkForUpdatesMenuItem, &QAction::triggered, this, &MainMenuDelegate::checkForUpdates);
    appMenu->addSeparator();
    M1P2_openPreferencesMenuItem =
        programItem(appMenu, "M1P2_openPreferencesMenuItem", MainMenuLocalizable::preferences(),
                    &MainMenuDelegate::M1P2_openPreferencesWindow, K(Qt::CTRL | Qt::Key_Comma));
    appMenu->addSeparator();
    shareSubMenu = subMenu(appMenu, "shareMenuItem", MainMenuLocalizable::share());
    shareMenuItem = shareSubMenu->menuAction();
    twitterMenuItem = programItem(shareSubMenu, "twitterMenuItem", MainMenuLocalizable::shareOnTwitter(),
                                  &MainMenuDelegate::twitterButtonPressed);
    facebookMenuItem = programItem(shareSubMenu, "facebookMenuItem", MainMenuLocalizable::shareOnFacebook(),
                                   &MainMenuDelegate::facebookButtonPressed);
    emailMenuItem =
        programItem(shareSubMenu, "emailMenuItem", MainMenuLocalizable::shareByEmail(), &MainMenuDelegate::emailButtonPressed);
    appMenu->addSeparator();
    // The Services submenu has no items and is disabled along with its action below.
    QMenu* services = subMenu(appMenu, "servicesMenuItem", MainMenuLocalizable::services());
    servicesMenuItem = services->menuAction();
    appMenu->addSeparator();
    M1P5_hideApplicationMenuItem =
        programItem(appMenu, "M1P5_hideApplicationMenuItem", MainMenuLocalizable::hideApp(name),
                    &MainMenuDelegate::M1P5_hideApplication, K(Qt::CTRL | Qt::Key_H));
    // Hide Others and Show All have no connection; they are disabled below.
    hideOthersMenuItem = standardItem(appMenu, "hideOthersMenuItem", MainMenuLocalizable::hideOthers(),
                                      K(Qt::CTRL | Qt::ALT | Qt::Key_H));
    showAllMenuItem = standardItem(appMenu, "showAllMenuItem", MainMenuLocalizable::showAll());
    appMenu->addSeparator();
    M1P6_tryToQuitApplicationFromMenuMenuItem =
        programItem(appMenu, "M1P6_tryToQuitApplicationFromMenuMenuItem", MainMenuLocalizable::quitApp(name),
                    &MainMenuDelegate::M1P6_tryToQuitApplicationFromMenu, K(Qt::CTRL | Qt::Key_Q));

    // M2: File.
    fileSubMenu = menu(MainMenuLocalizable::file(), "fileSubMenu");
    M2P1_refreshMenuItem = programItem(fileSubMenu, "M2P1_refreshMenuItem", MainMenuLocalizable::rescan(),
                                       &MainMenuDelegate::M2P1_refreshPressed, K(Qt::CTRL | Qt::Key_R));
    M2P2_uninstallApplicationMenuItem =
        programItem(fileSubMenu, "M2P2_uninstallApplicationMenuItem", MainMenuLocalizable::uninstallApplication(),
                    &MainMenuDelegate::M2P2_uninstallApplicationPressed, K(Qt::CTRL | Qt::Key_O));
    M2P3_resetApplicationMenuItem =
        programItem(fileSubMenu, "M2P3_resetApplicationMenuItem", MainMenuLocalizable::resetApplication(),
                    &MainMenuDelegate::M2P3_resetApplicationPressed, K(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    fileSubMenu->addSeparator();
    M2P4_revealInFinderMenuItem =
        programItem(fileSubMenu, "M2P4_revealInFinderMenuItem", MainMenuLocalizable::revealInFinder(),
                    &MainMenuDelegate::M2P4_revealInFinderPressed, K(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    M2P5_getInfoPressedMenuItem =
        programItem(fileSubMenu, "M2P5_getInfoPressedMenuItem", MainMenuLocalizable::getInfo(),
                    &MainMenuDelegate::M2P5_getInfoPressed, K(Qt::CTRL | Qt::Key_I));

    // M3: Edit.
    editSubMenu = menu(MainMenuLocalizable::edit(), "editSubMenu");
    editCutMenuItem = standardItem(editSubMenu, "editCutMenuItem", MainMenuLocalizable::editCut(), K::Cut);
    editCopyMenuItem = standardItem(editSubMenu, "editCopyMenuItem", MainMenuLocalizable::editCopy(), K::Copy);
    editPasteMenuItem = standardItem(editSubMenu, "editPasteMenuItem", MainMenuLocalizable::editPaste(), K::Paste);
    editPasteAndMatchStyleMenuItem =
        standardItem(editSubMenu, "editPasteAndMatchStyleMenuItem", MainMenuLocalizable::editPasteAndMatchStyle());
    editDeleteMenuItem = standardItem(editSubMenu, "editDeleteMenuItem", MainMenuLocalizable::editDelete());
    editSelectAllMenuItem =
        standardItem(editSubMenu, "editSelectAllMenuItem", MainMenuLocalizable::editSelectAll(), K::SelectAll);
    // Each pair ties an Edit item to the action it performs. Validation, key validation and
    // triggering all read the same pairs.
    m_editItems = {{editCutMenuItem, EditMenuAction::cut},
                   {editCopyMenuItem, EditMenuAction::copy},
                   {editPasteMenuItem, EditMenuAction::paste},
                   {editPasteAndMatchStyleMenuItem, EditMenuAction::pasteAndMatchStyle},
                   {editDeleteMenuItem, EditMenuAction::deleteSelection},
                   {editSelectAllMenuItem, EditMenuAction::selectAll}};
    // The init-capture copies the action, because a lambda cannot capture a structured binding
    // before C++20. The focused widget is looked up when the item triggers, not when it is
    // connected.
    for (const auto& [item, action] : m_editItems)
        connect(item, &QAction::triggered, this,
                [action = action] { editAction(QApplication::focusWidget(), action, true); });
    editSubMenu->addSeparator();
    editFindSubMenu = subMenu(editSubMenu, "editFindMenuItem", MainMenuLocalizable::editFind());
    editFindFindMenuItem = programItem(editFindSubMenu, "editFindFindMenuItem", MainMenuLocalizable::editFindFind(),
                                       &MainMenuDelegate::M3_findButtonPressed, K::Find);
    // These items are created with no connection and are disabled below.
    auto noService = [this](QMenu* in, const char* outlet, const std::string& title) {
        editItemsWithoutService.push_back(standardItem(in, outlet, title));
    };
    noService(editFindSubMenu, "editFindAndReplaceMenuItem", MainMenuLocalizable::editFindAndReplace());
    noService(editFindSubMenu, "editFindNextMenuItem", MainMenuLocalizable::editFindNext());
    noService(editFindSubMenu, "editFindPreviousMenuItem", MainMenuLocalizable::editFindPrevious());
    noService(editFindSubMenu, "editUseSelectionForFindMenuItem", MainMenuLocalizable::editUseSelectionForFind());
    noService(editFindSubMenu, "editJumpToSelectionMenuItem", MainMenuLocalizable::editJumpToSelection());
    editSpellingSubMenu =
        subMenu(editSubMenu, "editSpellingAndGrammarMenuItem", MainMenuLocalizable::editSpellingAndGrammar());
    noService(editSpellingSubMenu, "editShowSpellingAndGrammarMenuItem",
              MainMenuLocalizable::editShowSpellingAndGrammar());
    noService(editSpellingSubMenu, "editCheckDocumentNowMenuItem", MainMenuLocalizable::editCheckDocumentNow());
    noService(editSpellingSubMenu, "editCheckSpellingWhileTypingMenuItem",
              MainMenuLocalizable::editCheckSpellingWhileTyping());
    noService(editSpellingSubMenu, "editCheckGrammarWithSpellingMenuItem",
              MainMenuLocalizable::editCheckGrammarWithSpelling());
    noService(editSpellingSubMenu, "editCorrectSpellingAutomaticallyMenuItem",
              MainMenuLocalizable::editCorrectSpellingAutomatically());
    editSubstitutionsSubMenu =
        subMenu(editSubMenu, "editSubstitutionsMenuItem", MainMenuLocalizable::editSubstitutions());
    noService(editSubstitutionsSubMenu, "editShowSubstitutionsMenuItem", MainMenuLocalizable::editShowSubstitutions());
    noService(editSubstitutionsSubMenu, "editSmartCopyPasteMenuItem", MainMenuLocalizable::editSmartCopyPaste());
    noService(editSubstitutionsSubMenu, "editSmartQuotesMenuItem", MainMenuLocalizable::editSmartQuotes());
    noService(editSubstitutionsSubMenu, "editSmartDashesMenuItem", MainMenuLocalizable::editSmartDashes());
    noService(editSubstitutionsSubMenu, "editSmartLinksMenuItem", MainMenuLocalizable::editSmartLinks());
    noService(editSubstitutionsSubMenu, "editDataDetectorsMenuItem", MainMenuLocalizable::editDataDetectors());
    noService(editSubstitutionsSubMenu, "editTextReplacementMenuItem", MainMenuLocalizable::editTextReplacement());
    editTransformationsSubMenu =
        subMenu(editSubMenu, "editTransformationsMenuItem", MainMenuLocalizable::editTransformations());
    noService(editTransformationsSubMenu, "editMakeUpperCaseMenuItem", MainMenuLocalizable::editMakeUpperCase());
    noService(editTransformationsSubMenu, "editMakeLowerCaseMenuItem", MainMenuLocalizable::editMakeLowerCase());
    noService(editTransformationsSubMenu, "editCapitalizeMenuItem", MainMenuLocalizable::editCapitalize());
    editSpeechSubMenu = subMenu(editSubMenu, "editSpeechMenuItem", MainMenuLocalizable::editSpeech());
    noService(editSpeechSubMenu, "editStartSpeakingMenuItem", MainMenuLocalizable::editStartSpeaking());
    noService(editSpeechSubMenu, "editStopSpeakingMenuItem", MainMenuLocalizable::editStopSpeaking());

    // M4: View.
    viewSubMenu = menu(MainMenuLocalizable::view(), "viewSubMenu");
    M4P1_showApplicationsMenuItem =
        programItem(viewSubMenu, "M4P1_showApplicationsMenuItem", MainMenuLocalizable::applications(),
                    &MainMenuDelegate::M4P1_showApplications, K(Qt::CTRL | Qt::Key_1));
    M4P2_showLeftoversMenuItem = programItem(viewSubMenu, "M4P2_showLeftoversMenuItem", MainMenuLocalizable::remains(),
                                             &MainMenuDelegate::M4P2_showLeftovers, K(Qt::CTRL | Qt::Key_2));
    M4P7_showExtensionsMenuItem =
        programItem(viewSubMenu, "M4P7_showExtensionsMenuItem", MainMenuLocalizable::extensions(),
                    &MainMenuDelegate::M4P7_showExtensions, K(Qt::CTRL | Qt::Key_3));
    viewSubMenu->addSeparator();
    M4_showScanResultsMenuItem =
        programItem(viewSubMenu, "M4_showScanResultsMenuItem", MainMenuLocalizable::showScanResults(),
                    &MainMenuDelegate::M4_showScanResultsPressed, K(Qt::CTRL | Qt::Key_0));
    viewSubMenu->addSeparator();
    M4P3_allApplicationsMenuItem =
        programItem(viewSubMenu, "M4P3_allApplicationsMenuItem", MainMenuLocalizable::allApplications(),
                    &MainMenuDelegate::M4P3_allApplicationsPressed, K(Qt::CTRL | Qt::ALT | Qt::Key_1));
    M4P4_largeAndOldMenuItem =
        programItem(viewSubMenu, "M4P4_largeAndOldMenuItem", MainMenuLocalizable::largeAndOld(),
                    &MainMenuDelegate::M4P4_largeAndOldPressed, K(Qt::CTRL | Qt::ALT | Qt::Key_2));
    M4P5_selectedApplicationsMenuItem =
        programItem(viewSubMenu, "M4P5_selectedApplicationsMenuItem", MainMenuLocalizable::selectedApplications(),
                    &MainMenuDelegate::M4P5_selectedApplicationsPressed, K(Qt::CTRL | Qt::ALT | Qt::Key_3));
    viewSubMenu->addSeparator();
    M4P6_showPellomarMenuItem = programItem(viewSubMenu, "M4P6_showPellomarMenuItem", MainMenuLocalizable::helpDesk(),
                                            &MainMenuDelegate::M4P6_showPellomarWindow);
    // Only these seven are checkable; validation clears and then sets their checks to show the
    // current screen or filter.
    for (QAction* item : {M4P1_showApplicationsMenuItem, M4P2_showLeftoversMenuItem, M4P7_showExtensionsMenuItem,
                          M4_showScanResultsMenuItem, M4P3_allApplicationsMenuItem, M4P4_largeAndOldMenuItem,
                          M4P5_selectedApplicationsMenuItem})
        item->setCheckable(true);

    // M5: Select.
    selectSubMenu = menu(MainMenuLocalizable::select(), "selectSubMenu");
    M5P1_selectAllMenuItem =
        programItem(selectSubMenu, "M5P1_selectAllMenuItem", MainMenuLocalizable::selectAllApplications(),
                    &MainMenuDelegate::M5P1_selectAllPressed, K(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    M5P2_resetApplicationsMenuItem =
        programItem(selectSubMenu, "M5P2_resetApplicationsMenuItem", MainMenuLocalizable::resetAllApplications(),
                    &MainMenuDelegate::M5P2_resetApplicationsPressed);
    M5P3_deselectAllMenuItem = programItem(selectSubMenu, "M5P3_deselectAllMenuItem", MainMenuLocalizable::deselectAll(),
                                           &MainMenuDelegate::M5P3_deselectAllPressed, K(Qt::CTRL | Qt::SHIFT | Qt::Key_D));

    // M6: Window.
    windowSubMenu = menu(MainMenuLocalizable::window(), "windowSubMenu");
    M6P1_closeButtonMenuItem = programItem(windowSubMenu, "M6P1_closeButtonMenuItem", MainMenuLocalizable::close(),
                                           &MainMenuDelegate::M6P1_closeButtonPressed, K(Qt::CTRL | Qt::Key_W));
    M6P2_minimizerButtonMenuItem =
        programItem(windowSubMenu, "M6P2_minimizerButtonMenuItem", MainMenuLocalizable::minimize(),
                    &MainMenuDelegate::M6P2_minimizerButtonHandler, K(Qt::CTRL | Qt::Key_M));
    M6P3_fullScreenActionMenuItem =
        programItem(windowSubMenu, "M6P3_fullScreenActionMenuItem", MainMenuLocalizable::enterFullScreen(),
                    &MainMenuDelegate::M6P3_fullScreenAction, K(Qt::CTRL | Qt::META | Qt::Key_F));

    // M7: Help.
    helpSubMenu = new HelpMenu(menuTitle(MainMenuLocalizable::help()));
    helpSubMenu->setObjectName(QStringLiteral("helpSubMenu"));
    m_menus.push_back(helpSubMenu);
    M7P1_showHelpMenuItem = programItem(helpSubMenu, "M7P1_showHelpMenuItem", MainMenuLocalizable::helpApp(name),
                                        &MainMenuDelegate::M7P1_showHelpPressed, K(Qt::CTRL | Qt::SHIFT | Qt::Key_Slash));
    M7P2_productTourMenuItem = programItem(helpSubMenu, "M7P2_productTourMenuItem", MainMenuLocalizable::productTour(),
                                           &MainMenuDelegate::M7P2_productTourPressed);
    howToUseThisFeatureMenuItem =
        programItem(helpSubMenu, "howToUseThisFeatureMenuItem", MainMenuLocalizable::howToUseThisFeature(),
                    &MainMenuDelegate::M7P7_howToUseThisFeaturePressed, K(kTutorialShortcut));
    newsMenuItem = programItem(helpSubMenu, "newsMenuItem", MainMenuLocalizable::news(),
                               &MainMenuDelegate::M7P6_newsPressed);
    helpSubMenu->addSeparator();
    M7P6_contactUsMenuItem = programItem(helpSubMenu, "M7P6_contactUsMenuItem", MainMenuLocalizable::contactUs(),
                                         &MainMenuDelegate::M7P6_contactUsPressed);
    // The Option-only items stand after placeholders that take no room.
    m_pCreateReportMenuItemAlternate = standardItem(helpSubMenu, "m_pCreateReportMenuItemAlternate", "");
    m_pCreateReportMenuItemAlternate->setVisible(false);
    M7P4_createReportMenuItem = programItem(helpSubMenu, "M7P4_createReportMenuItem", MainMenuLocalizable::createReport(),
                                            &MainMenuDelegate::M7P4_createReportPressed);
    m_pUpdateApplicationsDataMenuItemAlternate =
        standardItem(helpSubMenu, "m_pUpdateApplicationsDataMenuItemAlternate", "");
    m_pUpdateApplicationsDataMenuItemAlternate->setVisible(false);
    M7P7_updateApplicationsDataMenuItem =
        programItem(helpSubMenu, "M7P7_updateApplicationsDataMenuItem", MainMenuLocalizable::updateApplicationsData(),
                    &MainMenuDelegate::M7P7_updateApplicationsDataPressed);
    // These two items show only while Alt is held, and readyForShortcuts leaves their visibility
    // to the menu.
    helpSubMenu->setOptionOnlyActions({M7P4_createReportMenuItem, M7P7_updateApplicationsDataMenuItem});
    // Both start hidden, before the menu has ever opened.
    helpSubMenu->setOptionHeld(false);

    // Items of services this platform does not have stay, disabled.
    for (QAction* item : {servicesMenuItem, hideOthersMenuItem, showAllMenuItem}) item->setEnabled(false);
    services->setEnabled(false);
    for (QAction* item : editItemsWithoutService) item->setEnabled(false);

    for (QMenu* each : m_menus) {
        // Each top-level menu is validated just before it shows. When it hides, the program items
        // are enabled again, since a disabled or hidden action's shortcut never fires and could
        // then not reach eventFilter.
        connect(each, &QMenu::aboutToShow, this, [this, each] { validateMenu(each); });
        connect(each, &QMenu::aboutToHide, this, [this] { readyForShortcuts(); });
    }
    // The Find and Share submenus are validated again when they open on their own.
    for (QMenu* each : {editFindSubMenu, shareSubMenu})
        connect(each, &QMenu::aboutToShow, this, [this, each] { validateMenu(each); });
}

void MainMenuDelegate::setSharingMenuButtons() {
    // There is no system sharing service here: Twitter and Facebook share
    // through their https share pages in the browser, the e-mail item through
    // the default mail program. All three stay shown.
    for (QAction* item : {twitterMenuItem, facebookMenuItem, emailMenuItem}) item->setVisible(true);
}

void MainMenuDelegate::installInMenuBar(QMenuBar* bar) {
    // A null bar is ignored; menus are added in the order they were built.
    if (!bar) return;
    for (QMenu* each : m_menus) bar->addMenu(each);
}

// --- Validation ---

ApplicationsVC* MainMenuDelegate::content() const {
    // Without a main window controller there is no content either.
    WindowController* controller = getMainWindowCtrl ? getMainWindowCtrl() : nullptr;
    return controller ? controller->getApplicationsVC() : nullptr;
}

void MainMenuDelegate::readyForShortcuts() {
    // Program items are enabled and shown so their shortcuts can fire; the filter then validates
    // each one as its shortcut comes.
    for (QAction* item : m_programItems) {
        // The two Option-only Help items are skipped, so their visibility stays under HelpMenu's
        // control.
        if (item == M7P4_createReportMenuItem || item == M7P7_updateApplicationsDataMenuItem) continue;
        item->setEnabled(true);
        item->setVisible(true);
    }
}

bool MainMenuDelegate::eventFilter(QObject* watched, QEvent* event) {
    // A program item's shortcut is validated when it arrives. A refusal consumes the event so the
    // action never triggers, and the items are enabled again for the next key. An accepted
    // shortcut goes on and triggers the item.
    if (event->type() == QEvent::Shortcut) {
        auto* item = qobject_cast<QAction*>(watched);
        if (item && !validateMenuItem(item)) {
            readyForShortcuts();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool MainMenuDelegate::modalWindowWaits() {
    // An alert or panel modal to the whole program (shown on its own, or a
    // sheet hanging from one), whoever opened it. Every modal window is in
    // the toolkit's list of them, which is mostly empty.
    if (!QApplication::activeModalWidget()) return false;
    // Only visible application-modal windows count; window-modal sheets are covered by
    // mainWindowShowsSheet.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowModality() == Qt::ApplicationModal) return true;
    return false;
}

bool MainMenuDelegate::mainWindowShowsSheet() const {
    WindowController* controller = getMainWindowCtrl ? getMainWindowCtrl() : nullptr;
    // Without a controller, no sheet counts as shown.
    return controller && AlertPresenter::shared().windowShowsSheet(controller->window());
}

void MainMenuDelegate::validateAll() {
    for (QMenu* each : m_menus) validateMenu(each);
}

void MainMenuDelegate::validateMenu(QMenu* menu) {
    if (!menu) return;
    for (QAction* item : menu->actions()) {
        // A submenu's action is not validated itself but leads into its submenu, so the Services
        // and Share actions keep the state set for them at build time. Checking the menu against
        // itself stops endless recursion.
        if (item->menu() && item->menu() != menu) validateMenu(item->menu());
        else validateMenuItem(item);
    }
}

bool MainMenuDelegate::validateMenuItem(QAction* item) {
    // Only program items reach the main rules below; other items leave earlier.
    const bool isProgramItem = std::find(m_programItems.begin(), m_programItems.end(), item) != m_programItems.end();
    WindowController* controller = getMainWindowCtrl ? getMainWindowCtrl() : nullptr;
    ApplicationsVC* vc = content();
    RemoveFromNotificationController* fast = getFastRemoveCtrl ? getFastRemoveCtrl() : nullptr;
    QWidget* key = keyWindow ? keyWindow() : nullptr;

    // An alert or panel modal to the whole program runs as the platform's
    // modal session does: nothing but what serves it acts. A sheet on the
    // main window turns every item of the program off; a sheet on another
    // window leaves the menu to the main window.
    const bool modal = modalWindowWaits();
    const bool waits = modal || mainWindowShowsSheet();
    auto setEnabled = [item](bool enabled) {
        item->setEnabled(enabled);
        return enabled;
    };
    // While something waits for its answer, the Edit items serve only its
    // own fields.
    for (const auto& [editItem, action] : m_editItems)
        if (item == editItem) {
            QWidget* focus = QApplication::focusWidget();
            // While something waits, an Edit item acts only when focus is inside the window
            // returned by alertAwaitingAnswer; otherwise the focused widget alone decides.
            const bool serves = !waits || (focus && focus->window() == alertAwaitingAnswer());
            return setEnabled(serves && editAction(focus, action, false));
        }
    if (item == checkForUpdatesMenuItem) {
        // The update item is always shown; only an application-modal window turns it off, while a
        // sheet on the main window leaves it on.
        item->setVisible(true);
        return setEnabled(!modal);
    }
    // Items that are neither Edit nor program items, such as the disabled service items, report
    // their current state unchanged.
    if (!isProgramItem) return item->isEnabled();

    // Quit is never dead: with an alert waiting it brings it forward, and so
    // does Close for one modal to the whole program. Nothing else acts
    // behind it.
    if (waits)
        return setEnabled(item == M1P6_tryToQuitApplicationFromMenuMenuItem ||
                          (modal && item == M6P1_closeButtonMenuItem));
    // Every check is cleared first, so each branch below sets only the check that belongs to it.
    checkForUpdatesMenuItem->setVisible(true);
    if (item->isCheckable()) item->setChecked(false);

    AppsListVCInterface* list = vc ? vc->appsListVC() : nullptr;
    // The content rules need all three: a controller, its ApplicationsVC and the list.
    const bool haveContent = controller && vc && list;
    const bool panel = vc && vc->isRemoveSelectedFilesViewVisible();
    // Without an ApplicationsVC the screen counts as the applications screen.
    const int64_t screen = vc ? vc->screenState() : kScreenApplications;
    AppDepExtensionsVCInterface* extensions = vc ? vc->appDepExtensionsVC() : nullptr;
    // The main window counts as key only when it is the active window.
    const bool mainIsKey = controller && vc && key && controller->window() == key;
    const bool fastIsKey = fast && key && fast->window() == key;

    // Close stays on unless a minimize notification has come with no restore after it.
    if (item == M6P1_closeButtonMenuItem) return setEnabled(!windowMiniaturized);
    if (item == M6P2_minimizerButtonMenuItem) return setEnabled(mainIsKey || fastIsKey);
    if (item == M6P3_fullScreenActionMenuItem) {
        item->setText(menuTitle(isFullScreen(key) ? MainMenuLocalizable::exitFullScreen()
                                                  : MainMenuLocalizable::enterFullScreen()));
        return setEnabled(mainIsKey || fastIsKey);
    }
    if (item == M2P1_refreshMenuItem || item == M2P2_uninstallApplicationMenuItem ||
        item == M2P3_resetApplicationMenuItem)
        return setEnabled(controller && !panel);
    if (item == M4P1_showApplicationsMenuItem || item == M4P2_showLeftoversMenuItem ||
        item == M4P7_showExtensionsMenuItem) {
        // The three items, in the order applications, leftovers, extensions, are numbered 0, 1 and
        // 2, and the item whose number equals screenState is checked.
        const int64_t mine = item == M4P1_showApplicationsMenuItem ? 0 : item == M4P2_showLeftoversMenuItem ? 1 : 2;
        item->setChecked(vc && screen == mine);
        return setEnabled(haveContent && !panel);
    }
    if (item == M4_showScanResultsMenuItem) {
        item->setChecked(vc && vc->scanResultsVisible());
        return setEnabled(controller && !panel);
    }
    if (item == M4P3_allApplicationsMenuItem || item == M4P4_largeAndOldMenuItem ||
        item == M4P5_selectedApplicationsMenuItem) {
        const int64_t mine = item == M4P3_allApplicationsMenuItem ? 0 : item == M4P4_largeAndOldMenuItem ? 1 : 2;
        // The three filter items are numbered the same way and compared with the list's
        // filterState.
        item->setChecked(list && list->filterState() == mine);
        if (item == M4P3_allApplicationsMenuItem)
            item->setText(menuTitle(screen == kScreenRemains ? MainMenuLocalizable::allRemains()
                                                             : MainMenuLocalizable::allApplications()));
        if (item == M4P5_selectedApplicationsMenuItem)
            item->setText(menuTitle(screen == kScreenRemains ? MainMenuLocalizable::selectedRemains()
                                                             : MainMenuLocalizable::selectedApplications()));
        // The filters are off on the extensions screen and while the remove panel shows.
        return setEnabled(haveContent && screen != kScreenExtensions && !panel);
    }
    if (item == M5P1_selectAllMenuItem) {
        item->setText(menuTitle(screen == kScreenExtensions ? MainMenuLocalizable::selectAllExtensions()
                                : screen == kScreenRemains  ? MainMenuLocalizable::selectAllRemains()
                                                            : MainMenuLocalizable::selectAllApplications()));
        bool notAll = false;
        // On the extensions screen, Select All is on when there is no extensions view or group, or
        // when fewer items are selected than can be: 3 of 5 selected keeps it on, 5 of 5 turns it
        // off.
        if (screen == kScreenExtensions)
            notAll = !extensions || !extensions->currentGroup() ||
                     extensions->countOfSelectedItemsInCurrentGroup() < extensions->countOfSelectableItemsInCurrentGroup();
        else
            notAll = list && !list->isAllSelected();
        return setEnabled(haveContent && !panel && notAll);
    }
    if (item == M5P2_resetApplicationsMenuItem) {
        // The item is hidden on every screen except applications, yet it is still enabled or
        // disabled by the same rule.
        item->setVisible(screen == kScreenApplications);
        item->setText(menuTitle(MainMenuLocalizable::resetAllApplications()));
        // haveContent is tested first, so list is never null when isAppsExists is called.
        return setEnabled(haveContent && list->isAppsExists() && !panel);
    }
    if (item == M5P3_deselectAllMenuItem) {
        // On the extensions screen only the current group's selection counts; the panel and the
        // content rule do not.
        if (screen == kScreenExtensions)
            return setEnabled(extensions && extensions->countOfSelectedItemsInCurrentGroup() > 0);
        return setEnabled(haveContent && !list->isAllDeselected() && !panel);
    }
    if (item == M2P4_revealInFinderMenuItem || item == M2P5_getInfoPressedMenuItem) {
        // Any one selection source is enough: the list, a dependency, the remove dialog, the
        // fast-remove window or the extensions view.
        bool selected = list && list->hasSelectedAppAndFirstResponder();
        if (vc && vc->appDependenciesVC() && vc->appDependenciesVC()->hasSelectedDependency()) selected = true;
        if (vc && vc->removeDialogVC() && vc->removeDialogVC()->hasSelectedAppAndFirstResponder()) selected = true;
        if (fast && fast->isFirstResponderAndHasSelectedItem()) selected = true;
        if (extensions && extensions->hasSelectedExtensions()) selected = true;
        return setEnabled(selected);
    }
    if (item == editFindFindMenuItem) return setEnabled(haveContent && screen != kScreenExtensions && !panel);
    if (item == M7P6_contactUsMenuItem) return setEnabled(true);
    // The how-to overlay is offered only on the applications screen and only while the remove
    // panel is not shown.
    if (item == howToUseThisFeatureMenuItem) return setEnabled(vc && screen == kScreenApplications && !panel);
    // Every other program item is always on once no alert waits.
    return setEnabled(true);
}

// --- Actions ---

void MainMenuDelegate::closeOverlayIfNeed() { AppNotification::CreateNotificationWithName(kCloseOverlayNotificationName); }

void MainMenuDelegate::M1P1_showAboutScreen() {
    // On the screen, it comes forward. Minimised it is not on the screen,
    // yet it is not made anew: the same window comes back where it was,
    // rather than a second About beside it in the task bar.
    QWidget* shown = m_aboutWC ? m_aboutWC->window() : nullptr;
    if (shown && shown->isVisible()) return bringWindowForward(shown);
    // Only when there is no About window, or it is not visible, is a new controller made, and it
    // replaces and destroys the previous one.
    m_aboutWC = std::make_unique<AboutWC>();
    placeNewWindowOverActiveWindow(m_aboutWC->window());
    bringWindowForward(m_aboutWC->window());
}

void MainMenuDelegate::M1P2_openPreferencesWindow() {
    // Without a set function, the item does nothing.
    if (showPreferences) showPreferences();
}

void MainMenuDelegate::M1P5_hideApplication() {
    // Hiding the program: its windows go to the task bar, and come back
    // together with the first of them restored.
    hideProgramWindows();
}

void MainMenuDelegate::M1P6_tryToQuitApplicationFromMenu() {
    // With a main window controller, quitting is left entirely to it.
    if (WindowController* controller = getMainWindowCtrl ? getMainWindowCtrl() : nullptr) {
        controller->tryToQuitApplicationFromMenu();
        return;
    }
    // An alert that waits for its answer would refuse the quit unseen, maybe
    // from behind another window: it comes forward before any window closes.
    if (bringAlertAwaitingAnswerForward()) return;
    if (RemoveFromNotificationController* fast = getFastRemoveCtrl ? getFastRemoveCtrl() : nullptr) {
        QPointer<MainMenuDelegate> self = this;
        // The fast-remove window closes first and the program ends only in its completion. The
        // QPointer keeps a late completion from using a destroyed delegate.
        fast->closeWithOkBlock([self] {
            if (self && self->terminate) self->terminate();
        });
        return;
    }
    // With neither controller present, the program ends at once.
    if (terminate) terminate();
}

void MainMenuDelegate::checkForUpdates() {
    // Nothing is looked for here: the system's package manager brings new
    // versions, and the notice says so in the user's language.
    AlertPresenter::shared().runModal(noticeAlert({MainMenuLocalizable::updatesNoticeTitle(),
                                                   MainMenuLocalizable::updatesNoticeMessageWithAppName(appName()),
                                                   MainMenuLocalizable::noticeButtonOK()}),
                                      nullptr);
}

// Each expansion defines one action that closes overlays and then calls the controller's member of
// the second name. Without a controller only the overlay notification goes out.
#define FORWARD_AFTER_CLOSING_OVERLAYS(action, call)                                 \
    void MainMenuDelegate::action() {                                                \
        closeOverlayIfNeed();                                                        \
        if (WindowController* c = getMainWindowCtrl ? getMainWindowCtrl() : nullptr) \
            c->call();                                                               \
    }
FORWARD_AFTER_CLOSING_OVERLAYS(M2P1_refreshPressed, refreshPressed)
FORWARD_AFTER_CLOSING_OVERLAYS(M2P2_uninstallApplicationPressed, uninstallApplicationPressed)
FORWARD_AFTER_CLOSING_OVERLAYS(M2P3_resetApplicationPressed, resetApplicationPressed)
FORWARD_AFTER_CLOSING_OVERLAYS(M4P1_showApplications, showApplications)
FORWARD_AFTER_CLOSING_OVERLAYS(M4P2_showLeftovers, showLeftovers)
FORWARD_AFTER_CLOSING_OVERLAYS(M4P7_showExtensions, showExtensions)
FORWARD_AFTER_CLOSING_OVERLAYS(M4P3_allApplicationsPressed, allApplicationsPressed)
FORWARD_AFTER_CLOSING_OVERLAYS(M4P4_largeAndOldPressed, largeAndOldPressed)
FORWARD_AFTER_CLOSING_OVERLAYS(M4P5_selectedApplicationsPressed, selectedApplicationsPressed)
FORWARD_AFTER_CLOSING_OVERLAYS(M5P2_resetApplicationsPressed, resetApplicationsPressed)
#undef FORWARD_AFTER_CLOSING_OVERLAYS

void MainMenuDelegate::M2P4_revealInFinderPressed() {
    closeOverlayIfNeed();
    // Both File actions post a notification after closing overlays instead of calling the
    // controller.
    AppNotification::CreateRevealInFinderNotification();
}

void MainMenuDelegate::M2P5_getInfoPressed() {
    closeOverlayIfNeed();
    AppNotification::CreateGetInfoNotification();
}

// Find does not close overlays before posting its notification.
void MainMenuDelegate::M3_findButtonPressed() { AppNotification::CreateFindInActiveViewNotification(); }

void MainMenuDelegate::M4_showScanResultsPressed() {
    ApplicationsVC* vc = content();
    if (!vc) return;
    // The item toggles: it hides the scan results when they show and shows them otherwise.
    if (vc->scanResultsVisible()) vc->hideScanResults();
    else vc->showScanResults();
}

void MainMenuDelegate::M4P6_showPellomarWindow() { ShellServices::shared().promotions->showProductCatalogue(); }

void MainMenuDelegate::M5P1_selectAllPressed() {
    closeOverlayIfNeed();
    ApplicationsVC* vc = content();
    // On the extensions screen, selecting goes to the extensions view and never to the controller,
    // even when that view is absent.
    if (vc && vc->screenState() == kScreenExtensions) {
        if (auto* extensions = vc->appDepExtensionsVC()) extensions->doSelectAll();
        return;
    }
    if (WindowController* c = getMainWindowCtrl ? getMainWindowCtrl() : nullptr) c->selectAllPressed();
}

void MainMenuDelegate::M5P3_deselectAllPressed() {
    closeOverlayIfNeed();
    ApplicationsVC* vc = content();
    if (vc && vc->screenState() == kScreenExtensions) {
        if (auto* extensions = vc->appDepExtensionsVC()) extensions->deselectAllInCurrentGroup();
        return;
    }
    if (WindowController* c = getMainWindowCtrl ? getMainWindowCtrl() : nullptr) c->deselectAllPressed();
}

void MainMenuDelegate::M6P1_closeButtonPressed() {
    // An alert is answered by its buttons, and the windows it blocks cannot
    // close before: what waits comes forward instead.
    if (modalWindowWaits()) {
        bringAlertAwaitingAnswerForward();
        return;
    }
    WindowController* controller = getMainWindowCtrl ? getMainWindowCtrl() : nullptr;
    RemoveFromNotificationController* fast = getFastRemoveCtrl ? getFastRemoveCtrl() : nullptr;
    QWidget* key = keyWindow ? keyWindow() : nullptr;
    // Close goes to whichever window is key: the main controller's close handling, the fast-remove
    // window's close with no completion, or a plain close for any other window. With no key
    // window, nothing happens.
    if (controller && key && controller->window() == key) controller->closeButtonPressed();
    else if (fast && key && fast->window() == key) fast->closeWithOkBlock(nullptr);
    else if (key) key->close();
}

void MainMenuDelegate::M6P2_minimizerButtonHandler() {
    WindowController* controller = getMainWindowCtrl ? getMainWindowCtrl() : nullptr;
    RemoveFromNotificationController* fast = getFastRemoveCtrl ? getFastRemoveCtrl() : nullptr;
    QWidget* key = keyWindow ? keyWindow() : nullptr;
    // Only the main and fast-remove windows minimize from here; any other key window is left as it
    // is.
    if (controller && key && controller->window() == key) controller->minimizerButtonHandler();
    else if (fast && key && fast->window() == key) fast->minimizerButtonHandler();
}

void MainMenuDelegate::M6P3_fullScreenAction() {
    WindowController* controller = getMainWindowCtrl ? getMainWindowCtrl() : nullptr;
    RemoveFromNotificationController* fast = getFastRemoveCtrl ? getFastRemoveCtrl() : nullptr;
    QWidget* key = keyWindow ? keyWindow() : nullptr;
    // Like minimizing, full screen goes only to the main or fast-remove window.
    if (controller && key && controller->window() == key) controller->fullScreenAction();
    else if (fast && key && fast->window() == key) fast->fullScreenButtonHandler();
}

void MainMenuDelegate::M7P1_showHelpPressed() {
    // A single-button notice with an empty informative text.
    AlertPresenter::shared().runModal(
        noticeAlert({MainMenuLocalizable::helpUnavailableTitleWithAppName(appName()), "", MainMenuLocalizable::noticeButtonOK()}),
        nullptr);
}

void MainMenuDelegate::M7P2_productTourPressed() {
    // Without a tour address nothing opens.
    if (auto url = AboutWC::productTourURL()) WorkspaceRequests::openURL(*url, QApplication::activeWindow());
}

void MainMenuDelegate::M7P4_createReportPressed() {
    if (saveReport) saveReport();
}

void MainMenuDelegate::M7P6_contactUsPressed() {
    if (QWidget* window = QApplication::activeWindow()) window->activateWindow();
    ShellServices::shared().promotions->showSupportDialog();
}

void MainMenuDelegate::M7P6_newsPressed() {
    QPoint position(0, 0);
    // The news is placed at the centre of the primary screen's available area, or at 0,0 when
    // there is no screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) position = screen->availableGeometry().center();
    ShellServices::shared().promotions->showNewsAtPosition(position, QPointF(0.5, 0.5));
}

void MainMenuDelegate::M7P7_howToUseThisFeaturePressed() {
    if (WindowController* c = getMainWindowCtrl ? getMainWindowCtrl() : nullptr) c->showHowToUseAppOverlay();
}

void MainMenuDelegate::M7P7_updateApplicationsDataPressed() {
    if (!forceKnowledgeBaseUpdate) return;
    QPointer<MainMenuDelegate> self = this;
    // The result arrives through the completion, and the QPointer drops it once the delegate is
    // gone.
    forceKnowledgeBaseUpdate([self](int64_t result) {
        if (self) self->showUpdateResult(result);
    });
}

void MainMenuDelegate::showUpdateResult(int64_t result) {
    using L = KnowledgeBaseUpdateDialogLocalizable;
    auto alert = std::make_shared<ColoredAlert>();
    // An updated knowledge base offers Rescan as the first button and Cancel as the second, marked
    // as the cancel button. Any other result gives a single OK.
    if (result == KnowledgeBaseUpdater::kResultUpdated) {
        alert->messageText = L::updatedTitle();
        alert->informativeText = L::updatedMessage();
        alert->addButtonWithTitle(L::rescanButtonTitle());
        alert->addButtonWithTitle(L::cancelButtonTitle());
        alert->markCancelButton(kAlertFirstButtonReturn + 1);
    } else if (result == KnowledgeBaseUpdater::kResultUpToDate) {
        alert->messageText = L::upToDateTitle();
        alert->informativeText = L::upToDateMessage();
        alert->addButtonWithTitle(L::okButtonTitle());
    } else {
        alert->messageText = L::cantUpdateTitle();
        alert->informativeText = L::cantUpdateMessage();
        alert->addButtonWithTitle(L::okButtonTitle());
    }
    QPointer<MainMenuDelegate> self = this;
    AlertPresenter::shared().runModal(alert, [self, result](int64_t response) {
        // Only the first button after an update triggers a rescan; every other answer and result
        // just closes the alert.
        if (self && result == KnowledgeBaseUpdater::kResultUpdated && response == kAlertFirstButtonReturn)
            self->M2P1_refreshPressed();
    });
}

std::string MainMenuDelegate::twitterShareAddress(std::string_view text) {
    // The text is percent-encoded, so spaces, ampersands and other reserved characters cannot
    // break the query.
    return "https://twitter.com/intent/tweet?text=" + encodedString(text);
}

std::string MainMenuDelegate::facebookShareAddress(std::string_view link, std::string_view text) {
    // The link and the quote are encoded separately, so an ampersand in either cannot start a
    // parameter of its own.
    return "https://www.facebook.com/sharer/sharer.php?u=" + encodedString(link) + "&quote=" + encodedString(text);
}

void MainMenuDelegate::twitterButtonPressed() {
    const std::string text =
        SharingMessages::messageWithMessageTypeForProductType(SharingMessagesType::Twitter, PromoManager::productType());
    WorkspaceRequests::openURL(twitterShareAddress(text), QApplication::activeWindow());
}

void MainMenuDelegate::facebookButtonPressed() {
    const int64_t product = PromoManager::productType();
    WorkspaceRequests::openURL(
        facebookShareAddress(SharingMessages::facebookLinkForProductType(product),
                             SharingMessages::messageWithMessageTypeForProductType(SharingMessagesType::Facebook, product)),
        QApplication::activeWindow());
}

void MainMenuDelegate::emailButtonPressed() {
    // A recommendation to whomever the user chooses: no recipient yet.
    const int64_t product = PromoManager::productType();
    // The empty address gives a mailto with no recipient, leaving the choice to the mail program.
    sendEmailWithMailAddressSubjectBody(
        "", SharingMessages::messageWithMessageTypeForProductType(SharingMessagesType::EmailSubject, product),
        SharingMessages::messageWithMessageTypeForProductType(SharingMessagesType::EmailBody, product));
}

std::string MainMenuDelegate::encodedString(std::string_view text) {
    // Each byte outside the unreserved set of letters, digits and - _ . ~ becomes % and two
    // uppercase hex digits. A space gives %20, and the UTF-8 bytes of é give %C3%A9.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Reserving three bytes per input byte covers the worst case, where every byte is escaped.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            // The high nibble comes first: '&' is 0x26 and becomes %26.
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string MainMenuDelegate::mailtoAddress(std::string_view address, std::string_view subject, std::string_view body) {
    // The address keeps its "@"; everything that could end it or start the
    // query is escaped with the rest.
    std::string escapedAddress;
    // The address is split at each '@': the pieces are encoded and the '@' signs kept, so "a b@c"
    // becomes "a%20b@c".
    size_t start = 0;
    while (true) {
        const size_t at = address.find('@', start);
        // When no '@' is left, substr with npos takes the rest of the address.
        escapedAddress += encodedString(address.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) break;
        escapedAddress += '@';
        start = at + 1;
    }
    // An empty address yields "mailto:?SUBJECT=...&BODY=...", and spaces in the subject or body
    // become %20, never '+'.
    return "mailto:" + escapedAddress + "?" + "SUBJECT=" + encodedString(subject) + "&" + "BODY=" + encodedString(body);
}

// Whether the workspace opened the address is not checked; the result is discarded.
void MainMenuDelegate::sendEmailWithMailAddressSubjectBody(std::string_view address, std::string_view subject,
                                                           std::string_view body) {
    (void)platform::Workspace::sharedWorkspace().openURL(mailtoAddress(address, subject, body));
}
