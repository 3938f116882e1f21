#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QProxyStyle>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/NotificationCenter.h"

class AboutWC;
class ApplicationsVC;
class QAction;
class QKeyEvent;
class QMenuBar;
class RemoveFromNotificationController;
class WindowController;

// Keeps Alt from closing the menu it is set on: the menu bar's Alt
// navigation is off for that menu alone.
class NoAltNavigationStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// The Help menu: while it is open, holding Alt (the Option key here) shows
// its Option-only items and releasing it hides them again.
class HelpMenu : public QMenu {
    Q_OBJECT
public:
    explicit HelpMenu(const QString& title);
    ~HelpMenu() override;
    // The items shown only while Alt is held.
    void setOptionOnlyActions(std::vector<QAction*> actions) { m_optionOnly = std::move(actions); }
    void setOptionHeld(bool held);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<QAction*> m_optionOnly;
    std::unique_ptr<NoAltNavigationStyle> m_style;
};

// The standard actions of the Edit menu, which act on the widget with the
// keyboard focus.
enum class EditMenuAction { cut, copy, paste, pasteAndMatchStyle, deleteSelection, selectAll };

// The main menu of the program: its menus and items with their localized
// titles, the state of each item (enabled, checked, title, shown) by the
// main window's state, and the actions, mostly forwarded to the main window
// controller, the content controller or the remove-from-notification window.
// Items are validated each time their menu is about to show and before a
// shortcut acts. Main thread only.
class MainMenuDelegate : public QObject {
    Q_OBJECT
public:
    MainMenuDelegate();
    ~MainMenuDelegate() override;

    // Adds the menus, in their order, to the bar (which does not own them).
    void installInMenuBar(QMenuBar* bar);

    // --- Seams (the program's by default; tests replace them) ---
    std::function<WindowController*()> getMainWindowCtrl;
    std::function<RemoveFromNotificationController*()> getFastRemoveCtrl;
    // The window with the keyboard focus, or none.
    std::function<QWidget*()> keyWindow;
    // Ends the program.
    std::function<void()> terminate;
    // The knowledge base's user-requested update; the completion gets 2
    // (updated), 1 (up to date) or anything else (failed).
    std::function<void(std::function<void(int64_t)>)> forceKnowledgeBaseUpdate;
    std::function<void()> showPreferences;
    std::function<void()> saveReport;

    // --- Validation ---
    // Sets the item's enabled state, check mark, title and visibility from
    // the state now; answers whether it is enabled.
    bool validateMenuItem(QAction* item);
    void validateMenu(QMenu* menu);
    // Every menu at once.
    void validateAll();
    // Whether an alert or panel modal to the whole program waits for its
    // answer: then only Quit, Close (both bring it forward) and the Edit
    // items over its own fields are on.
    static bool modalWindowWaits();
    // Whether the main window shows a sheet: then every item of the program
    // but Quit (which brings it forward) is off.
    bool mainWindowShowsSheet() const;

    // --- Actions ---
    void M1P1_showAboutScreen();
    void M1P2_openPreferencesWindow();
    void M1P5_hideApplication();
    void M1P6_tryToQuitApplicationFromMenu();
    void checkForUpdates();
    void M2P1_refreshPressed();
    void M2P2_uninstallApplicationPressed();
    void M2P3_resetApplicationPressed();
    void M2P4_revealInFinderPressed();
    void M2P5_getInfoPressed();
    void M3_findButtonPressed();
    void M4P1_showApplications();
    void M4P2_showLeftovers();
    void M4P7_showExtensions();
    void M4_showScanResultsPressed();
    void M4P3_allApplicationsPressed();
    void M4P4_largeAndOldPressed();
    void M4P5_selectedApplicationsPressed();
    void M4P6_showPellomarWindow();
    void M5P1_selectAllPressed();
    void M5P2_resetApplicationsPressed();
    void M5P3_deselectAllPressed();
    void M6P1_closeButtonPressed();
    void M6P2_minimizerButtonHandler();
    void M6P3_fullScreenAction();
    void M7P1_showHelpPressed();
    void M7P2_productTourPressed();
    void M7P4_createReportPressed();
    void M7P6_contactUsPressed();
    void M7P7_updateApplicationsDataPressed();
    void M7P6_newsPressed();
    void M7P7_howToUseThisFeaturePressed();
    void emailButtonPressed();
    // The share texts go to the services' https share pages, opened through
    // the workspace; every value is percent-encoded into the query.
    void twitterButtonPressed();
    void facebookButtonPressed();
    static std::string twitterShareAddress(std::string_view text);
    static std::string facebookShareAddress(std::string_view link, std::string_view text);

    // The share e-mail's address: "mailto:<address>?SUBJECT=<subject>&BODY=<body>",
    // every value percent-escaped.
    static std::string mailtoAddress(std::string_view address, std::string_view subject, std::string_view body);
    // Percent escapes in UTF-8 of everything but letters, digits and "-_.~".
    static std::string encodedString(std::string_view text);
    // Opens the e-mail address with the default mail program.
    static void sendEmailWithMailAddressSubjectBody(std::string_view address, std::string_view subject,
                                                    std::string_view body);

    // --- Menus and items ---
    QMenu* appMenu = nullptr;
    QMenu* fileSubMenu = nullptr;
    QMenu* editSubMenu = nullptr;
    QMenu* viewSubMenu = nullptr;
    QMenu* selectSubMenu = nullptr;
    QMenu* windowSubMenu = nullptr;
    HelpMenu* helpSubMenu = nullptr;
    QMenu* shareSubMenu = nullptr;
    QMenu* editFindSubMenu = nullptr;
    QMenu* editSpellingSubMenu = nullptr;
    QMenu* editSubstitutionsSubMenu = nullptr;
    QMenu* editTransformationsSubMenu = nullptr;
    QMenu* editSpeechSubMenu = nullptr;

    QAction* M1_appMenuItem = nullptr;
    QAction* M1P1_showAboutMenuItem = nullptr;
    QAction* M1P2_openPreferencesMenuItem = nullptr;
    QAction* checkForUpdatesMenuItem = nullptr;
    QAction* shareMenuItem = nullptr;
    QAction* twitterMenuItem = nullptr;
    QAction* facebookMenuItem = nullptr;
    QAction* emailMenuItem = nullptr;
    QAction* servicesMenuItem = nullptr;
    QAction* M1P5_hideApplicationMenuItem = nullptr;
    QAction* hideOthersMenuItem = nullptr;
    QAction* showAllMenuItem = nullptr;
    QAction* M1P6_tryToQuitApplicationFromMenuMenuItem = nullptr;
    QAction* M2P1_refreshMenuItem = nullptr;
    QAction* M2P2_uninstallApplicationMenuItem = nullptr;
    QAction* M2P3_resetApplicationMenuItem = nullptr;
    QAction* M2P4_revealInFinderMenuItem = nullptr;
    QAction* M2P5_getInfoPressedMenuItem = nullptr;
    QAction* M4P1_showApplicationsMenuItem = nullptr;
    QAction* M4P2_showLeftoversMenuItem = nullptr;
    QAction* M4P7_showExtensionsMenuItem = nullptr;
    QAction* M4_showScanResultsMenuItem = nullptr;
    QAction* M4P3_allApplicationsMenuItem = nullptr;
    QAction* M4P4_largeAndOldMenuItem = nullptr;
    QAction* M4P5_selectedApplicationsMenuItem = nullptr;
    QAction* M4P6_showPellomarMenuItem = nullptr;
    QAction* M5P1_selectAllMenuItem = nullptr;
    QAction* M5P2_resetApplicationsMenuItem = nullptr;
    QAction* M5P3_deselectAllMenuItem = nullptr;
    QAction* M6P1_closeButtonMenuItem = nullptr;
    QAction* M6P2_minimizerButtonMenuItem = nullptr;
    QAction* M6P3_fullScreenActionMenuItem = nullptr;
    QAction* M7P1_showHelpMenuItem = nullptr;
    QAction* M7P2_productTourMenuItem = nullptr;
    QAction* howToUseThisFeatureMenuItem = nullptr;
    QAction* newsMenuItem = nullptr;
    QAction* M7P6_contactUsMenuItem = nullptr;
    QAction* m_pCreateReportMenuItemAlternate = nullptr;
    QAction* M7P4_createReportMenuItem = nullptr;
    QAction* m_pUpdateApplicationsDataMenuItemAlternate = nullptr;
    QAction* M7P7_updateApplicationsDataMenuItem = nullptr;
    // The Edit menu's standard items, by their title methods' names.
    QAction* editCutMenuItem = nullptr;
    QAction* editCopyMenuItem = nullptr;
    QAction* editPasteMenuItem = nullptr;
    QAction* editPasteAndMatchStyleMenuItem = nullptr;
    QAction* editDeleteMenuItem = nullptr;
    QAction* editSelectAllMenuItem = nullptr;
    QAction* editFindFindMenuItem = nullptr;
    std::vector<QAction*> editItemsWithoutService;

    bool windowMiniaturized = false;
    AboutWC* aboutWindowController() const { return m_aboutWC.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void buildMenus();
    void setSharingMenuButtons();
    // Program items: the delegate validates them and runs their action.
    QAction* programItem(QMenu* menu, const char* outlet, const std::string& title, void (MainMenuDelegate::*action)(),
                         QKeySequence shortcut = {});
    QAction* standardItem(QMenu* menu, const char* outlet, const std::string& title, QKeySequence shortcut = {});
    void closeOverlayIfNeed();
    ApplicationsVC* content() const;
    // Between menus: every program item live, so that its shortcut reaches
    // the validation before it acts.
    void readyForShortcuts();
    // Before a key press reaches the shortcuts: the Edit items it would
    // trigger are validated for the widget it goes to.
    void validateEditItemsForKey(const QKeyEvent& key);
    void showUpdateResult(int64_t result);

    std::vector<QMenu*> m_menus;
    std::vector<QAction*> m_programItems;
    std::vector<std::pair<QAction*, EditMenuAction>> m_editItems;
    std::unique_ptr<AboutWC> m_aboutWC;
    std::vector<platform::ObserverToken> m_observers;
};
