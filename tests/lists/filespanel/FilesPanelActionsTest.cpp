/*
 * Tests what the files panel does when a row's menu entry, button or key is used. It covers the
 * menus per row kind; Get Info, Quick Look, launch, look-up and the skip list; and the
 * reveal-in-Finder paths with their alias and hidden-item warnings. Workspace requests are caught
 * by RecordingOpener, and Finder scripts by a task starter that only stores each BashTaskFactory,
 * so nothing outside the test runs. finderRequests turns the stored tasks back into short strings,
 * and finishTasks runs their completions. Alerts go to the fixture's presenter, which records them
 * and answers when told to.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>

#include "FilesPanelTestSupport.h"
#include "foundation/AppNotification.h"
#include "lists/filespanel/HiddensManager.h"
#include "lists/filespanel/SpotlightWC.h"
#include "platform/FileNameQuery.h"
#include "platform/LoginItems.h"
#include "platform/PropertyList.h"
#include "removal/SessionLoginItems.h"
#include "ui-kit/QuickLookController.h"
#include "platform/Workspace.h"
#include "removal/BashTaskFactory.h"
#include "removal/CustomBashScript.h"
#include "knowledge/SkipListManager.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/AppDependenciesLocalizable.h"
#include "strings/DialogsLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/AppGroupHelpWC.h"
#include "ui-kit/ScreenArea.h"

namespace {

using platform::kAlertFirstButtonReturn;

// Records each request's argument and reports success without opening anything.
struct RecordingOpener : platform::WorkspaceOpener {
    std::vector<std::string> revealed, infos, urls, opened;
    platform::Result<void> openURL(const std::string& url) override {
        urls.push_back(url);
        return {};
    }
    platform::Result<void> openFile(const std::string& path) override {
        opened.push_back(path);
        return {};
    }
    platform::Result<void> revealFile(const std::string& path) override {
        revealed.push_back(path);
        return {};
    }
    platform::Result<void> showInfo(const std::string& path) override {
        infos.push_back(path);
        return {};
    }
};

class FilesPanelActionsTest : public FilesPanelFixture {
protected:
    void SetUp() override {
        FilesPanelFixture::SetUp();
        // One large screen, whatever the platform under the tests has.
        setScreensForTesting({{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}});
        platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
        // Script tasks are stored instead of started. A test completes them through finishTasks.
        CustomBashScript::setTaskStarterForTesting([this](const BashTaskFactory& factory) { tasks.push_back(factory); });
        // Both warnings start switched on. Cases turn them off where they need to.
        settings().setShowRevealInFinderAliasAlert(true);
        settings().setShowRevealInFinderHiddensAlert(true);
    }
    void TearDown() override {
        CustomBashScript::setTaskStarterForTesting(nullptr);
        platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
        AppGroupHelpWC::resetForTesting();
        setScreensForTesting({});
        FilesPanelFixture::TearDown();
    }
    static UserDefaultsSettings& settings() { return UserDefaultsSettings::GetInstance(); }

    // The menu's entries for a row, "-" for a separator.
    std::vector<std::string> menuFor(const OutlineItem& item) {
        // menuNeedsUpdate rebuilds contextMenu for that row, and its entries are read back in
        // order.
        panel->menuNeedsUpdate(panel->rowForItem(item));
        std::vector<std::string> entries;
        for (QAction* action : panel->contextMenu()->actions())
            entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return entries;
    }
    void choose(const OutlineItem& item, const std::string& title) {
        // The row is selected first, since the actions work on the selected row. The first entry
        // whose title matches is triggered, and the method returns.
        panel->selectRowExclusively(panel->rowForItem(item));
        panel->menuNeedsUpdate(panel->rowForItem(item));
        for (QAction* action : panel->contextMenu()->actions())
            if (action->text().toStdString() == title) return action->trigger();
        ADD_FAILURE() << "no entry " << title;
    }
    void setFinderShowsHiddens(std::optional<platform::PlistValue> value) {
        // Writes Finder's preferences file under the temporary home. With no value, the dictionary
        // is written without the AppleShowAllFiles key.
        const std::string prefs = root.home() + "/Library/Preferences";
        root.mkdir(prefs);
        platform::PlistDict dict;
        if (value) dict["AppleShowAllFiles"] = *value;
        ASSERT_TRUE(platform::writePropertyList(prefs + "/com.apple.finder.plist", platform::PlistValue(dict)));
    }
    // The Finder tasks asked for: "reveal" or "open", with the path's last component.
    std::vector<std::string> finderRequests() {
        std::vector<std::string> requests;
        for (const auto& task : tasks) {
            const BashScriptText script = task.bashScript->buildScript();
            // A script containing "reveal (" counts as reveal, any other as open. For example, a
            // last argument ending in /Documents/.hiddenFolder gives "open .hiddenFolder".
            const std::string verb = script.text.find("reveal (") != std::string::npos ? "reveal" : "open";
            const std::string arg = script.arguments.empty() ? "" : script.arguments.back();
            requests.push_back(verb + " " + arg.substr(arg.rfind('/') + 1));
        }
        return requests;
    }
    void finishTasks() {
        for (auto& task : tasks)
            if (task.completion) task.completion(BashTaskExecutionResult{});
        settle();
    }

    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::vector<BashTaskFactory> tasks;
};

TEST_F(FilesPanelActionsTest, EachKindOfRowGetsItsMenu) {
    auto gamma = application("Gamma", {APP_DEP_GROUP_CACHES});
    auto bundle = gamma->getDependencies()->getGroupWithType(APP_DEP_GROUP_EXECUTABLES)->getItemWithIndex(0);
    auto cache = gamma->getDependencies()->getGroupWithType(APP_DEP_GROUP_CACHES)->getItemWithIndex(0);
    setInside(cache, {{"inner.dat", false}});
    auto cachesGroup = gamma->getDependencies()->getGroupWithType(APP_DEP_GROUP_CACHES);
    // Expanded before showing, so expandAllRememberedRows opens the cache and its inner file gets
    // a row.
    cache->setIsOutlineViewItemExpanded(true);
    show(gamma);
    panel->expandAllRememberedRows();
    const std::string name = "Gamma";
    const std::string revealItem = AppDependenciesLocalizable::revealItem();
    const std::string info = AppDependenciesLocalizable::getInfoOfItem();
    const std::string look = AppDependenciesLocalizable::quickLookItem();

    // An application bundle gets launch and look-up named after it, then, past a separator, adding
    // it to the skip list. A found file instead starts with select.
    EXPECT_EQ(menuFor(bundle), (std::vector<std::string>{AppDependenciesLocalizable::launch(name), revealItem, info, look,
                                                          AppDependenciesLocalizable::lookUp(name), "-",
                                                          AppDependenciesLocalizable::addToSkipList(name)}));
    EXPECT_EQ(menuFor(cache), (std::vector<std::string>{AppDependenciesLocalizable::selectItem(), "-", revealItem, info, look}));
    cache->setSelection(true);
    // Once the file is selected, its first entry becomes deselect.
    EXPECT_EQ(menuFor(cache).front(), AppDependenciesLocalizable::deselectItem());
    // A group row and an empty OutlineItem get no entries. A file inside a found folder gets only
    // reveal, info and Quick Look.
    EXPECT_TRUE(menuFor(cachesGroup).empty());

    const QModelIndex cacheIndex = indexOf(cache);
    ASSERT_TRUE(model().rowCount(cacheIndex) > 0);
    const OutlineItem inner = model().itemForIndex(model().index(0, 0, cacheIndex));
    EXPECT_EQ(menuFor(inner), (std::vector<std::string>{revealItem, info, look}));
    EXPECT_TRUE(menuFor(OutlineItem()).empty());
}

TEST_F(FilesPanelActionsTest, LoginItemsOfferOnlySelectionAndDocumentTypesNothing) {
    auto gamma = application("Gamma", {}, true);
    show(gamma);
    int documentRows = 0;
    for (int row = 0; row < panel->numberOfRows(); ++row) {
        const auto kind = AppDependenciesOutlineModel::kindOf(panel->itemAtRow(row));
        if (kind == AppDependenciesOutlineModel::Kind::FileType || kind == AppDependenciesOutlineModel::Kind::FileTypesGroup) {
            ++documentRows;
            EXPECT_TRUE(menuFor(panel->itemAtRow(row)).empty()) << row;
        }
    }
    // Three rows: the document types group and its two types, each with an empty menu.
    EXPECT_EQ(documentRows, 3);

    // A session login item for Alpha is created, read back as a record, and wrapped in a
    // dependency item in the login items group.
    ASSERT_TRUE(platform::insertSessionLoginItem("/Applications/Alpha.app", std::string("Alpha")));
    std::optional<SessionLoginItemRecord> record;
    SessionLoginItems::sharedInstance().enumerateItems([&](const SessionLoginItemRecord& r) { record = r; });
    auto login = AppDependencyLoginItem::initWithPathWithLoginItemRecordAndName("/Applications/Alpha.app", record, "Alpha");
    alpha->getDependencies()->addDependencyItemToGroup(login, APP_DEP_GROUP_LOGIN_ITEMS);
    show(alpha);
    ASSERT_GE(panel->rowForItem(login), 0);
    // A login item's menu holds select alone.
    EXPECT_EQ(menuFor(login), (std::vector<std::string>{AppDependenciesLocalizable::selectItem()}));
}

TEST_F(FilesPanelActionsTest, ADocumentTypesButtonOpensTheFilesPopupForItsExtensions) {
    auto gamma = application("Gamma", {}, true);
    show(gamma);
    std::vector<QModelIndex> types;
    for (int row = 0; row < panel->numberOfRows(); ++row)
        if (AppDependenciesOutlineModel::kindOf(panel->itemAtRow(row)) == AppDependenciesOutlineModel::Kind::FileType)
            types.push_back(model().indexForItem(panel->itemAtRow(row)));
    ASSERT_EQ(types.size(), 2u);
    // With room on the screen for the popup beside its button.
    panel->outlineViewDependencies()->window()->move(600, 500);
    settle();
    panel->questionExtensionButtonPressed(types[0], QRect(40, 20, 16, 16));
    auto& popup = SpotlightWC::sharedController();
    EXPECT_TRUE(popup.visible());
    EXPECT_EQ(popup.titleLabel()->text().toStdString(), "Found \".txt, rtf\" files");
    // The button rect (40, 20, 16, 16) has its bottom row at 35, so corner is the button's
    // bottom-left in global coordinates. The popup's right edge sits kOffset to the right of it,
    // and its bottom edge kOffset above it.
    const QPoint corner = panel->outlineViewDependencies()->viewport()->mapToGlobal(QPoint(40, 35));
    const QRect frame = popup.window()->geometry();
    EXPECT_EQ(frame.x() + frame.width(), corner.x() + SpotlightWC::kOffset);
    EXPECT_EQ(frame.y() + frame.height(), corner.y() - SpotlightWC::kOffset);
    // The popup is reset and its background file-name walks are waited for before the fixture is
    // torn down.
    SpotlightWC::resetForTesting();
    platform::FileNameQuery::waitForWalksForTesting();
    settle();
}

TEST_F(FilesPanelActionsTest, SelectFromTheMenuOnASharedFileAsksFirst) {
    show(alpha);
    // Selecting the file Alpha shares asks first: one alert with the partial-selection text
    // appears, and the file stays unselected.
    choose(shared, AppDependenciesLocalizable::selectItem());
    settle();
    ASSERT_EQ(presenter->alertsShown.size(), 1u);
    EXPECT_EQ(presenter->alertsShown[0].informativeText, DialogsLocalizable::partialSelectionWithCommonFilesAlertMessage());
    EXPECT_FALSE(shared->isSelectedForRemove());

    // Alpha's own file selects and deselects without a question.
    choose(alphaOwn, AppDependenciesLocalizable::selectItem());
    settle();
    EXPECT_TRUE(alphaOwn->isSelectedForRemove());
    choose(alphaOwn, AppDependenciesLocalizable::deselectItem());
    EXPECT_FALSE(alphaOwn->isSelectedForRemove());
}

TEST_F(FilesPanelActionsTest, GetInfoQuickLookAndSkipListActOnTheSelectedRow) {
    auto gamma = application("Gamma", {APP_DEP_GROUP_CACHES});
    auto bundle = gamma->getDependencies()->getGroupWithType(APP_DEP_GROUP_EXECUTABLES)->getItemWithIndex(0);
    show(gamma);
    choose(bundle, AppDependenciesLocalizable::getInfoOfItem());
    ASSERT_EQ(opener->infos.size(), 1u);
    // Get Info receives the physical path under the temporary root, whereas Quick Look below keeps
    // the path as the program sees it.
    EXPECT_EQ(opener->infos[0], root.phys("/Applications/Gamma.app"));

    choose(bundle, AppDependenciesLocalizable::quickLookItem());
    ASSERT_EQ(QuickLookController::sharedQuickLookController().items().size(), 1u);
    EXPECT_EQ(QuickLookController::sharedQuickLookController().items()[0]->mfilePath(), "/Applications/Gamma.app");
    QuickLookController::showPreviewPanel();  // closes it again

    // Get Info from the main menu needs the outline's focus in the active window.
    platform::NotificationCenter::defaultCenter().post(std::string(AppNotification::GetInfoNotificationName()));
    EXPECT_EQ(opener->infos.size(), 1u);

    choose(bundle, AppDependenciesLocalizable::launch("Gamma"));
    EXPECT_EQ(opener->opened, (std::vector<std::string>{root.phys("/Applications/Gamma.app")}));
    choose(bundle, AppDependenciesLocalizable::lookUp("Gamma"));
    ASSERT_EQ(opener->urls.size(), 1u);
    EXPECT_NE(opener->urls[0].find("Gamma"), std::string::npos) << opener->urls[0];

    // After this, the bundle's path appears among the skip list's cached items.
    choose(bundle, AppDependenciesLocalizable::addToSkipList("Gamma"));
    bool listed = false;
    for (const auto& skip : settings().skipListManager().cachedItemsArray())
        listed = listed || skip.path() == "/Applications/Gamma.app";
    EXPECT_TRUE(listed);
}

// One row per combination: what revealing the path does.
TEST_F(FilesPanelActionsTest, RevealChoosesBetweenFinderScriptAndWarnings) {
    // Every case works on these items: a plain file, a hidden file, a hidden folder, a plain
    // folder, and symlinks to a file, to a folder and to nothing. One further name is never
    // created.
    const std::string docs = root.home() + "/Documents/";
    root.write(docs + "plain.txt", "x");
    root.write(docs + ".hidden.txt", "x");
    root.mkdir(docs + ".hiddenFolder");
    root.mkdir(docs + "folder");
    root.symlink(docs + "fileAlias", docs + "plain.txt");
    root.symlink(docs + ".hiddenAlias", docs + "plain.txt");
    root.symlink(docs + "folderAlias", docs + "folder");
    root.symlink(docs + "danglingAlias", docs + "nothing-here");

    struct Case {
        std::string name;
        bool hiddensShown;
        bool aliasAlert;
        bool hiddensAlert;
        std::string outcome;
    };
    // Each case gives: whether Finder shows hidden files, the alias warning setting, the
    // hidden-item warning setting, and the expected result. Hidden items warn while Finder hides
    // them, unless the warning is off, in which case a hidden folder opens by script. A file alias
    // goes by script, a folder alias warns first, and a dangling alias or a missing file does
    // nothing.
    const std::vector<Case> cases = {
        {"plain.txt", false, true, true, "reveal"},
        {".hidden.txt", false, true, true, "hidden file alert"},
        {".hidden.txt", true, true, true, "reveal"},
        {".hiddenFolder", false, true, true, "hidden folder alert"},
        {".hiddenFolder", false, true, false, "script open .hiddenFolder"},
        {".hiddenFolder", true, true, true, "reveal"},
        {"fileAlias", false, true, true, "script reveal fileAlias"},
        {".hiddenAlias", false, true, true, "hidden file alert"},
        {".hiddenAlias", true, true, true, "script reveal .hiddenAlias"},
        {"folderAlias", false, true, true, "alias alert"},
        {"folderAlias", false, false, true, "script reveal folderAlias"},
        {"danglingAlias", false, true, true, "nothing"},
        {"gone.txt", false, true, true, "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setFinderShowsHiddens(platform::PlistValue(c.hiddensShown));
        settings().setShowRevealInFinderAliasAlert(c.aliasAlert);
        settings().setShowRevealInFinderHiddensAlert(c.hiddensAlert);
        opener->revealed.clear();
        tasks.clear();
        presenter->alertsShown.clear();
        panel->doRevealInFinderPath(docs + c.name);
        settle();
        // Later checks override earlier ones: a started script beats a direct reveal, and an alert
        // beats both. An alert titled like the alias one is the alias alert. Otherwise two buttons
        // mean the hidden folder alert and one button the hidden file alert.
        std::string outcome = "nothing";
        if (!opener->revealed.empty()) outcome = "reveal";
        if (!tasks.empty()) outcome = "script " + finderRequests().front();
        if (!presenter->alertsShown.empty()) {
            const auto& alert = presenter->alertsShown.front();
            if (alert.messageText == AppDependenciesLocalizable::showInFinderAliasAlertTitle()) outcome = "alias alert";
            else outcome = alert.buttons.size() == 2 ? "hidden folder alert" : "hidden file alert";
        }
        EXPECT_EQ(outcome, c.outcome);
        while (presenter->answer(platform::kAlertFirstButtonReturn + 1)) settle();
        finishTasks();
    }
}

TEST_F(FilesPanelActionsTest, AnsweredWarningsDoWhatTheyPromise) {
    const std::string docs = root.home() + "/Documents/";
    root.mkdir(docs + "folder");
    root.mkdir(docs + ".secret 'it' $(x)");
    root.symlink(docs + "folderAlias", docs + "folder");
    // Without the Finder preference key, hidden items count as not shown.
    setFinderShowsHiddens(std::nullopt);

    // The alias alert reveals afterwards, and its box stops it.
    panel->doRevealInFinderPath(docs + "folderAlias");
    ASSERT_EQ(presenter->alertsShown.size(), 1u);
    EXPECT_EQ(presenter->alertsShown[0].informativeText,
              AppDependenciesLocalizable::showInFinderAliasAlertMessageForFileName("folderAlias"));
    // OK with the suppression box ticked reveals the folder alias by script and switches the alias
    // warning off.
    ASSERT_TRUE(presenter->answer(kAlertFirstButtonReturn, true));
    settle();
    EXPECT_EQ(finderRequests(), (std::vector<std::string>{"reveal folderAlias"}));
    EXPECT_FALSE(settings().showRevealInFinderAliasAlert());
    tasks.clear();

    // The hidden folder opens on OK; its name travels as an argument.
    panel->doRevealInFinderPath(docs + ".secret 'it' $(x)");
    ASSERT_EQ(presenter->alertsShown.size(), 2u);
    EXPECT_EQ(presenter->alertsShown[1].messageText,
              AppDependenciesLocalizable::showInFinderHiddenItemAlertTitleForFolderName(".secret 'it' $(x)"));
    ASSERT_TRUE(panel->revealInFinderHiddensAlertWC());
    EXPECT_TRUE(panel->revealInFinderHiddensAlertWC()->showSuppressionButton());
    ASSERT_TRUE(presenter->answer(kAlertFirstButtonReturn));
    settle();
    ASSERT_EQ(tasks.size(), 1u);
    const BashScriptText script = tasks[0].bashScript->buildScript();
    EXPECT_EQ(script.text.find("secret"), std::string::npos);
    EXPECT_EQ(finderRequests(), (std::vector<std::string>{"open .secret 'it' $(x)"}));
    // The flag stays on until the stored task's completion runs.
    EXPECT_TRUE(panel->revealInFinderHiddensScriptExecuting());
    finishTasks();
    EXPECT_FALSE(panel->revealInFinderHiddensScriptExecuting());
    tasks.clear();

    // A hidden file's name is shown as it stands, "%" and all; OK reveals nothing.
    root.write(docs + ".50% %@ %d.txt", "x");
    panel->doRevealInFinderPath(docs + ".50% %@ %d.txt");
    ASSERT_EQ(presenter->alertsShown.size(), 3u);
    EXPECT_NE(presenter->alertsShown[2].messageText.find("\u201d.50% %@ %d.txt\u201d"), std::string::npos)
        << presenter->alertsShown[2].messageText;
    EXPECT_EQ(ScriptedSheetPresenter::buttonTitles(presenter->alertsShown[2]),
              (std::vector<std::string>{AppDependenciesLocalizable::showInFinderHiddenItemAlertOkButtonTitle()}));
    ASSERT_TRUE(presenter->answer(kAlertFirstButtonReturn));
    settle();
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(opener->revealed.empty());
}

TEST_F(FilesPanelActionsTest, AHiddenFolderWithoutItsWarningOpensOnceUntilFinderIsDone) {
    // A hidden folder among Alpha's caches, with the hidden warning off. The first press opens it
    // by script with no alert.
    auto hidden = folderItem(std::string(kCaches) + ".alpha-state", APP_DEP_GROUP_CACHES, {"a"});
    give(alpha, hidden);
    settings().setShowRevealInFinderHiddensAlert(false);
    show(alpha);
    panel->openFolderButtonPressed(indexOf(hidden));
    EXPECT_TRUE(presenter->alertsShown.empty());
    EXPECT_EQ(finderRequests(), (std::vector<std::string>{"open .alpha-state"}));
    // While that script runs, a second press and the reveal button add no task.
    panel->openFolderButtonPressed(indexOf(hidden));
    panel->selectRowExclusively(panel->rowForItem(hidden));
    panel->revealInFinderButtonPressed();
    EXPECT_EQ(tasks.size(), 1u);
    finishTasks();
    EXPECT_FALSE(panel->revealInFinderHiddensScriptExecuting());
    // The button itself rests for a second after each press.
    panel->openFolderButtonPressed(indexOf(hidden));
    // A press right after the script finishes still adds nothing, so the count stays at one.
    EXPECT_EQ(tasks.size(), 1u);
}

TEST_F(FilesPanelActionsTest, ALoginItemsOpenButtonShowsTheHelpBelowThePointer) {
    using platform::PlistDict;
    ASSERT_TRUE(platform::insertSessionLoginItem("/Applications/Alpha.app", std::string("Alpha")));
    std::optional<SessionLoginItemRecord> record;
    SessionLoginItems::sharedInstance().enumerateItems([&](const SessionLoginItemRecord& r) { record = r; });
    auto login = AppDependencyLoginItem::initWithPathWithLoginItemRecordAndName("/Applications/Alpha.app", record, "Alpha");
    alpha->getDependencies()->addDependencyItemToGroup(login, APP_DEP_GROUP_LOGIN_ITEMS);
    show(alpha);
    // The pointer is fixed at (400, 300) for placing the help.
    panel->setMouseLocationForTesting([] { return QPoint(400, 300); });
    panel->openFolderButtonPressed(indexOf(login));
    auto& help = AppGroupHelpWC::sharedController();
    ASSERT_TRUE(help.visible());
    EXPECT_EQ(help.messageLabel()->text().toStdString(), AppDependenciesLocalizable::openLoginItemsPreferenceTabAlertMessage());
    const QRect frame = help.window()->geometry();
    // The right edge is at the pointer's x plus kOffset and the bottom edge at 310 minus kOffset.
    // No script runs and nothing is revealed.
    EXPECT_EQ(frame.x() + frame.width(), 400 + AppGroupHelpWC::kOffset);
    EXPECT_EQ(frame.y() + frame.height(), 310 - AppGroupHelpWC::kOffset);
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(opener->revealed.empty());
}

TEST_F(FilesPanelActionsTest, ReturnTogglesAGroupAndSpaceLooksOnlyAtFoundFiles) {
    // The panel goes into a real, active window, since the key notices are answered only when the
    // outline has focus there. The wait allows up to 30 seconds.
    auto window = std::make_unique<QWidget>();
    panel->view()->setParent(window.get());
    window->resize(kWidth, kHeight);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));
    auto second = item(std::string(kCaches) + "com.example.alpha.second");
    give(alpha, second);
    show(alpha);
    auto caches = alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_CACHES);
    // With only alphaOwn among the caches selected, the group is partly selected.
    alphaOwn->setSelection(true);
    ASSERT_NE(caches->getRemoveState(), REMOVE_STATE_ALL_SELECTED);
    panel->selectRowExclusively(panel->rowForItem(caches));
    panel->makeOutlineFirstResponder();
    auto press = [](uint16_t code) {
        AppNotification::CreateKeyPressedNotificationWithCode(code);
        settle();
    };
    // The first code fully selects the partly selected group and keeps it as the selected row. The
    // same code again clears it.
    press(36);
    EXPECT_EQ(caches->getRemoveState(), REMOVE_STATE_ALL_SELECTED);
    EXPECT_TRUE(panel->selectedItem() == OutlineItem(caches));
    press(36);
    EXPECT_EQ(caches->getRemoveState(), REMOVE_STATE_NOTHING_SELECTED);

    // Space previews a found file; on a group it does nothing.
    QuickLookController::sharedQuickLookController().setFileItemsByPaths({});
    // The other code on a group leaves Quick Look empty. On a found file, it previews that file's
    // path.
    press(49);
    EXPECT_TRUE(QuickLookController::sharedQuickLookController().items().empty());
    panel->selectRowExclusively(panel->rowForItem(alphaOwn));
    press(49);
    ASSERT_EQ(QuickLookController::sharedQuickLookController().items().size(), 1u);
    EXPECT_EQ(QuickLookController::sharedQuickLookController().items()[0]->mfilePath(), alphaOwn->getPath());
    QuickLookController::showPreviewPanel();

    // Without the focus nothing is answered.
    window->setFocus();
    // With focus moved to the window, the toggling code leaves the file's selection as it was.
    panel->selectRowExclusively(panel->rowForItem(alphaOwn));
    const bool before = alphaOwn->isSelectedForRemove();
    press(36);
    EXPECT_EQ(alphaOwn->isSelectedForRemove(), before);
    // Unparented before the window is destroyed.
    panel->view()->setParent(nullptr);
}

// The accessory under the warning: its link, and for a folder the box that
// stops the warning, drawn as the panel shows it.
TEST_F(FilesPanelActionsTest, TheHiddenItemAccessoryHasItsBoxOnlyForAFolder) {
    // A hidden folder with no Finder preference key raises the folder warning. Its controller
    // carries the how-to link and the suppression box.
    const std::string docs = root.home() + "/Documents/";
    root.mkdir(docs + ".Private Notes");
    setFinderShowsHiddens(std::nullopt);
    panel->doRevealInFinderPath(docs + ".Private Notes");
    ASSERT_EQ(presenter->alertsShown.size(), 1u);
    auto* folderWC = panel->revealInFinderHiddensAlertWC();
    ASSERT_TRUE(folderWC);
    QWidget* folder = folderWC->window();
    ASSERT_TRUE(folderWC->suppressionButton());
    EXPECT_EQ(folderWC->howToButton()->text().toStdString(),
              AppDependenciesLocalizable::showInFinderHiddenItemAlertHowToLinkTitle());
    EXPECT_EQ(folderWC->suppressionButton()->text().toStdString(),
              AppDependenciesLocalizable::showInFinderHiddenItemAlertDoNotShowAgainCheckboxTitle());

    // A controller made directly has no box, and its window is kSuppressionRowHeight, 27, shorter
    // than the folder one.
    RevealInFinderHiddensAlertWC fileWC;
    QWidget* file = fileWC.window();
    EXPECT_FALSE(fileWC.suppressionButton());
    EXPECT_EQ(folder->height() - file->height(), RevealInFinderHiddensAlertWC::kSuppressionRowHeight);
    EXPECT_EQ(RevealInFinderHiddensAlertWC::kSuppressionRowHeight, 27);

    // The link opens the help page on the program's own host, over https.
    fileWC.howToButton()->click();
    // The link goes through the workspace opener, so it is recorded rather than opened.
    ASSERT_EQ(opener->urls.size(), 1u);
    EXPECT_EQ(opener->urls[0].rfind("https://", 0), 0u) << opener->urls[0];
    EXPECT_NE(opener->urls[0].find("/how-to/show-hidden-files-on-mac"), std::string::npos);

    // The alert as the window shows it.
    QWidget host;
    host.resize(kWidth, kHeight);
    host.show();
    // The recorded alert is shown as a real sheet on a host widget and found by its object name.
    // It must contain the accessory and be at least as wide as the accessory's size hint.
    ASSERT_TRUE(QtAlertPresenter::shared()->beginAlertSheet(sheetWindowForWidget(&host), presenter->alertsShown[0],
                                                            [](platform::AlertResponse) {}));
    auto* sheet = host.findChild<QDialog*>("ColoredAlert");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->isAncestorOf(folder));
    sheet->adjustSize();
    EXPECT_GE(folder->width(), folder->sizeHint().width());
    const QImage picture = sheet->grab().toImage();
    EXPECT_EQ(picture.size(), sheet->size());
    picture.save(QStringLiteral(BRISQO_GRAB_DIR "/hidden-folder-alert.png"));

    // Ticking the box stops the warning; unticking writes nothing.
    folderWC->suppressionButton()->click();
    // Ticking turns the setting off. After the setting is switched back on, a second click unticks
    // the box and the setting stays on.
    EXPECT_FALSE(settings().showRevealInFinderHiddensAlert());
    settings().setShowRevealInFinderHiddensAlert(true);
    folderWC->suppressionButton()->click();
    EXPECT_TRUE(settings().showRevealInFinderHiddensAlert());
    // The sheet is closed, and the panel's pending alert is answered with the second button.
    sheet->close();
    presenter->answer(platform::kAlertFirstButtonReturn + 1);
    settle();
}

TEST(HiddensManagerTest, WhatCountsAsShownAndAsHidden) {
    // Hidden means the last path component starts with a dot. A file inside a hidden folder is not
    // hidden, and neither is a missing path.
    EXPECT_TRUE(HiddensManager::isItemHidden("/Users/a/.config"));
    EXPECT_TRUE(HiddensManager::isItemHidden(".profile"));
    EXPECT_FALSE(HiddensManager::isItemHidden("/Users/a/.config/settings.json"));
    EXPECT_FALSE(HiddensManager::isItemHidden("/Users/a/file"));
    EXPECT_FALSE(HiddensManager::isItemHidden(std::nullopt));
}

TEST_F(FilesPanelActionsTest, FindersPreferenceReadsYesAndOneAsShown) {
    const std::vector<std::pair<std::optional<platform::PlistValue>, bool>> cases = {
        {platform::PlistValue(std::string("YES")), true}, {platform::PlistValue(int64_t(1)), true},
        {platform::PlistValue(true), true},               {platform::PlistValue(std::string("NO")), false},
        {platform::PlistValue(int64_t(0)), false},        {std::nullopt, false},
    };
    for (const auto& [value, shown] : cases) {
        // Each value is written to Finder's preferences in turn. YES, 1 and true read as shown;
        // NO, 0 and a missing key read as not shown.
        setFinderShowsHiddens(value);
        EXPECT_EQ(HiddensManager::sharedManager().isHiddensVisible(), shown);
    }
    // An unreadable file at the same path also reads as not shown.
    root.write(HiddensManager::sharedManager().getFinderPlistPath(), "not a plist <<");
    EXPECT_FALSE(HiddensManager::sharedManager().isHiddensVisible());
}

}  // namespace
