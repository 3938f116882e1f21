/*
 * Tests the preferences Skip List tab against a fake disk and the fixture's scripted model and
 * panels. The fixture constructor fills the fake root with application bundles, a folder and
 * download files, so the tab's existence and file-type checks have something to find. open() shows
 * the window on the Skip List tab. shownRows() flattens the table into strings, with "#" before
 * group titles, and pressDelete() sends the delete key to the table. Changes go through the shared
 * UserDefaultsSettings lists, and the model's log records, in order, the calls the tab makes when
 * entries are added or removed. The last test drives the real on-screen open panel.
 */
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include "extensions/ExtManager.h"
#include "knowledge/DomainIdentifierBuilder.h"
#include "knowledge/SkipLeftoversManager.h"
#include "knowledge/SkipListManager.h"
#include "platform/Root.h"
#include "preferences/PreferencesMainView.h"
#include "preferences/PrefsTableViews.h"
#include "PreferencesFixture.h"
#include "settings/ExtSkipList.h"

// Each test gets a fresh fake root with the same entries.
class SkipListTabTest : public PreferencesTest {
protected:
    // The bundles are made as directories with a Contents folder, so they exist as folders the way
    // an .app does; Setup.DMG has an upper-case extension on purpose.
    SkipListTabTest() {
        for (const char* folder : {"/Applications/Editor.app/Contents", "/Applications/Viewer.app/Contents", "/Users/tester/Projects"})
            m_bundle.root().mkdir(folder);
        for (const char* file : {"/Users/tester/Downloads/Setup.DMG", "/Users/tester/Downloads/notes.txt",
                                 "/Users/tester/Downloads/Tool.pkg", "/Users/tester/Downloads/Game.ipa"})
            m_bundle.root().write(file);
    }
    // Returns the tab's view after switching to it, so each test starts on the Skip List tab.
    PreferencesSkipListView* open() {
        auto& controller = showPreferences();
        controller.mainView()->m_pSkipListButton->click();
        return controller.mainView()->m_pExcludeListView;
    }
    // The tab and the test read and change this one shared list, so edits made here show when the
    // tab rebuilds.
    static SkipListManager& userList() { return UserDefaultsSettings::GetInstance().skipListManager(); }
    // "#Title" for a group row, the shown name for an entry.
    static std::vector<std::string> shownRows(PreferencesSkipListView* tab) {
        std::vector<std::string> rows;
        for (int i = 0; i < int(tab->rows().size()); ++i) {
            // A group cell is tried first; a cell of neither kind yields "?", so an unexpected row
            // fails the comparison visibly.
            if (auto* group = qobject_cast<PrefsTableGroupCellView*>(tab->cellForRow(i)))
                rows.push_back("#" + group->textField()->text().toStdString());
            else if (auto* cell = qobject_cast<PrefsTableCellView*>(tab->cellForRow(i)))
                rows.push_back(cell->textField()->text().toStdString());
            else rows.push_back("?");
        }
        return rows;
    }
    // Sends Backspace, not Delete, straight to the table widget, bypassing focus.
    static void pressDelete(PreferencesSkipListView* tab) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(tab->tableViewSkipList, &press);
    }
};

TEST_F(SkipListTabTest, EmptyListsShowOneApplicationsSectionAndNothingToRemove) {
    auto* tab = open();
    EXPECT_EQ(shownRows(tab), std::vector<std::string>{"#Applications"});
    EXPECT_FALSE(tab->m_removeButton->isEnabled());
    // Row 0 is the Applications header, and selecting it is refused.
    tab->selectRows({0});  // a group row cannot be selected
    EXPECT_TRUE(tab->selectedRows().empty());
    pressDelete(tab);
    // With nothing selected, deleting still ends with one "perform" and no per-row entries.
    EXPECT_EQ(model->log, std::vector<std::string>{"perform"});
}

TEST_F(SkipListTabTest, SectionsComeInTheirOrderWithBrowserExtensionsLast) {
    ExtSkipList extensions;
    auto extItem = [](const char* group, const char* name) {
        return ExtSkipItem::initWithInfo(platform::PlistDict{{"groupId", group},
                                                             {"uniqueIdentifier", std::string(group) + ":" + name},
                                                             {"displayName", name},
                                                             {"path", std::string("/Library/") + name}});
    };
    // Two extension groups: "1la" (Agent) is expected to show before "9bp" (Blocker), each under
    // its own header whose title is only checked for its leading "#".
    ASSERT_TRUE(extensions.addSkipItem(extItem("9bp", "Blocker")));
    ASSERT_TRUE(extensions.addSkipItem(extItem("1la", "Agent")));
    model->extensions = &extensions;
    // The extension groups name their images (as the running program does).
    ExtSkipItem::setIconNameForTypeProvider([](ExtGroupType) { return std::optional<std::string>("Icon_Extensions"); });
    // Its destructor puts the provider back to nullptr even when an ASSERT returns early, so later
    // tests never see it.
    struct ProviderReset {
        ~ProviderReset() { ExtSkipItem::setIconNameForTypeProvider(nullptr); }
    } providerReset;
    // false lists the path as an application and true as a folder, matching the Folders and
    // Applications sections below.
    ASSERT_TRUE(userList().addSkipListItem(SkipListItem("/Applications/Editor.app", false)));
    ASSERT_TRUE(userList().addSkipListItem(SkipListItem("/Users/tester/Projects", true)));
    auto remains = DomainIdentifierBuilder::shared().restoreDomainIdentifierByUniqueIdentifier(std::string_view("bi:com.old.app"));
    // The row shows the given name "Old App", not the identifier.
    ASSERT_TRUE(UserDefaultsSettings::GetInstance().skipLeftoversManager().addDomainIdentifierWithName(remains, "Old App"));
    auto* tab = open();
    const auto rows = shownRows(tab);
    // Ten rows: five headers (Folders, Applications, Remains and two extension groups) and one
    // entry under each.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], "#Folders");
    EXPECT_EQ(rows[1], "/Users/tester/Projects");
    EXPECT_EQ(rows[2], "#Applications");
    EXPECT_EQ(rows[3], "/Applications/Editor.app");
    EXPECT_EQ(rows[4], "#Remains");
    EXPECT_EQ(rows[5], "Old App");
    EXPECT_EQ(rows[7], "Agent");
    EXPECT_EQ(rows[9], "Blocker");
    EXPECT_EQ(rows[6].substr(0, 1), "#");
    EXPECT_EQ(rows[8].substr(0, 1), "#");

    // Reveal buttons only for items that exist; remains have none.
    auto* folder = qobject_cast<PrefsTableCellView*>(tab->cellForRow(1));
    auto* leftover = qobject_cast<PrefsTableCellView*>(tab->cellForRow(5));
    auto* agent = qobject_cast<PrefsTableCellView*>(tab->cellForRow(7));
    ASSERT_TRUE(folder && leftover && agent);
    EXPECT_EQ(folder->revealPath(), "/Users/tester/Projects");
    EXPECT_FALSE(leftover->revealPath());
    EXPECT_FALSE(agent->revealPath());  // /Library/Agent is not there
    // Icons: the remains' own image (it shows on the white table); an
    // extension whose file is gone keeps its group's image.
    const QImage remainsIcon = leftover->imageView()->pixmap().toImage();
    ASSERT_FALSE(remainsIcon.isNull());
    // Stops at the first pixel that is neither transparent nor white.
    bool drawn = false;
    for (int y = 0; y < remainsIcon.height() && !drawn; ++y)
        for (int x = 0; x < remainsIcon.width() && !drawn; ++x) {
            const QColor c = remainsIcon.pixelColor(x, y);
            drawn = c.alpha() > 0 && c != QColor(Qt::white);
        }
    EXPECT_TRUE(drawn) << "a white icon would not show";
    EXPECT_FALSE(agent->imageView()->pixmap().isNull());
    // Simulating hover shows the open button only on a row that has a reveal path.
    leftover->mouseEntered();
    EXPECT_FALSE(leftover->openButton()->isVisibleTo(leftover));
    folder->mouseEntered();
    EXPECT_TRUE(folder->openButton()->isVisibleTo(folder));
    EXPECT_EQ(folder->openButton()->toolTip(), QStringLiteral("Reveal in Finder"));

    // Removing entries of every kind: each goes back where it came from, the
    // applications are added back once, after every row was handled.
    tab->selectRows({1, 3, 5, 7});
    EXPECT_TRUE(tab->m_removeButton->isEnabled());
    tab->m_removeButton->click();
    EXPECT_EQ(model->log, (std::vector<std::string>{"task /Users/tester/Projects", "task /Applications/Editor.app",
                                                    "restore bi:com.old.app", "perform"}));
    EXPECT_TRUE(userList().cachedItemsArray().empty());
    EXPECT_TRUE(UserDefaultsSettings::GetInstance().skipLeftoversManager().skipItems().empty());
    // Only the second extension group's header and Blocker are left.
    EXPECT_EQ(shownRows(tab), (std::vector<std::string>{rows[8], "Blocker"}));
}

TEST_F(SkipListTabTest, ChosenItemsJoinTheirListsAndAreSelected) {
    auto* tab = open();
    // Pre-listed as a folder, so adding it again as an application has to replace that entry.
    ASSERT_TRUE(userList().addSkipListItem(SkipListItem("/Applications/Editor.app", true)));  // listed as a folder
    // The scripted panel answers the next request with these three paths.
    panels->answers.push_back(std::vector<std::string>{"/Applications/Editor.app", "/Users/tester/Projects",
                                                       "/Users/tester/Downloads/Setup.DMG"});
    tab->m_addButton->click();
    // panels->shown records each panel request with its settings.
    ASSERT_EQ(panels->shown.size(), 1u);
    EXPECT_TRUE(panels->shown[0].allowsMultipleSelection);
    EXPECT_EQ(panels->shown[0].allowedFileTypes, (std::vector<std::string>{"app", "pkg", "dmg", "ipa"}));

    // The application replaced its old entry; the disk image went to the
    // installation files (none yet), not to the user skip list.
    EXPECT_EQ(userList().cachedApplications().size(), 1u);
    EXPECT_EQ(userList().cachedFolders().size(), 1u);
    EXPECT_FALSE(userList().contains("/Users/tester/Downloads/Setup.DMG"));
    // The expected log has a "leave" entry for each path already on the list before its new entry,
    // "items" for the folder and "installation" for the disk image.
    EXPECT_EQ(model->log, (std::vector<std::string>{"leave /Applications/Editor.app", "leave /Users/tester/Projects",
                                                    "items /Users/tester/Projects",
                                                    "installation /Users/tester/Downloads/Setup.DMG"}));
    EXPECT_EQ(shownRows(tab), (std::vector<std::string>{"#Folders", "/Users/tester/Projects", "#Applications",
                                                        "/Applications/Editor.app"}));
    // The newly added entries end up selected: Projects at row 1 and Editor.app at row 3; the disk
    // image has no row here.
    EXPECT_EQ(tab->selectedRows(), (std::vector<int>{1, 3}));
}

TEST_F(SkipListTabTest, AChosenInstallationFileJoinsTheSkippedInstallationFilesAndIsShown) {
    // The real extension manager is used, so the package lands on the real extension skip list; it
    // is reset at the end.
    model->realExtensions = true;
    auto* tab = open();
    panels->answers.push_back(std::vector<std::string>{"/Users/tester/Downloads/Tool.pkg", "/Users/tester/Downloads/notes.txt"});
    tab->m_addButton->click();
    // Runs the queued work the add left behind before rows are read.
    platform::drainMainQueue();
    // The package is on the extension skip list, shown in its group's
    // section; the text file is no installation file and goes nowhere.
    EXPECT_EQ(shownRows(tab), (std::vector<std::string>{"#Installations", "Tool.pkg"}));
    EXPECT_FALSE(userList().contains("/Users/tester/Downloads/notes.txt"));
    // EXPECT failures do not return, so this reset is always reached.
    ExtManager::resetForTesting();
}

// Allowed: existing .app bundles and .dmg (in any letter case), .pkg and .ipa files. Refused:
// other files, plain folders and paths that do not exist.
TEST_F(SkipListTabTest, OnlyExistingApplicationsAndInstallationFilesCanBeDropped) {
    auto* tab = open();
    struct Case {
        const char* path;
        bool allowed;
    } cases[] = {
        {"/Applications/Editor.app", true},         {"/Users/tester/Downloads/Setup.DMG", true},
        {"/Users/tester/Downloads/Tool.pkg", true}, {"/Users/tester/Downloads/Game.ipa", true},
        {"/Users/tester/Downloads/notes.txt", false}, {"/Users/tester/Projects", false},
        {"/Applications/Gone.app", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PreferencesSkipListView::isAllowedPathForDrag(c.path), c.allowed) << c.path;

    // Logical paths are mapped through phys() to the fake root's real files. The drop is sent only
    // when drag-enter was accepted, and the MIME data, owned here, is deleted after both events.
    auto drag = [&](std::vector<std::string> logical) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const auto& path : logical) urls << QUrl::fromLocalFile(QString::fromStdString(m_bundle.root().phys(path)));
        data->setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tab, &enter);
        const bool accepted = enter.isAccepted();
        if (accepted) {
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tab, &drop);
        }
        delete data;
        return accepted;
    };
    EXPECT_FALSE(drag({"/Users/tester/Downloads/notes.txt"}));
    // One disallowed path refuses the whole drag.
    EXPECT_FALSE(drag({"/Applications/Viewer.app", "/Users/tester/Downloads/notes.txt"}));
    EXPECT_TRUE(drag({"/Applications/Viewer.app"}));
    EXPECT_FALSE(userList().contains("/Applications/Viewer.app"));  // on the next turn of the main queue
    platform::drainMainQueue();
    EXPECT_TRUE(userList().contains("/Applications/Viewer.app"));
    // The dropped application is selected at row 1, under the Applications header.
    EXPECT_EQ(tab->selectedRows(), std::vector<int>{1});

    // The Delete key removes the selection and queues the application again.
    model->log.clear();
    pressDelete(tab);
    EXPECT_FALSE(userList().contains("/Applications/Viewer.app"));
    EXPECT_EQ(model->log, (std::vector<std::string>{"task /Applications/Viewer.app", "perform"}));
}

// The program's own panel: it shows the Mac's folders by the Mac's paths and
// takes an application as one item, never as a folder to open.
TEST_F(SkipListTabTest, TheOnScreenPanelPicksAnApplicationWholeAndShowsTheMacsPaths) {
    // Set up like the tab's add panel; the real dialog is found by its objectName.
    PreferencesOpenPanel panel;
    panel.prompt = "Add";
    panel.canChooseFiles = true;
    panel.allowsMultipleSelection = true;
    panel.allowedFileTypes = {"app", "pkg", "dmg", "ipa"};
    std::optional<std::vector<std::string>> chosen;
    PreferencesOpenPanelPresenter::onScreen()->open(panel, nullptr, [&](auto paths) { chosen = std::move(paths); });
    QDialog* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "PreferencesOpenPanel" && top->isVisible()) dialog = qobject_cast<QDialog*>(top);
    ASSERT_TRUE(dialog);
    auto* tree = dialog->findChild<QTreeView*>("openPanelTree");
    auto* pathLabel = dialog->findChild<QLabel*>("openPanelPath");
    ASSERT_TRUE(tree && pathLabel);
    // This local model shadows the fixture's model for the rest of the test.
    auto* model = tree->model();
    // The top level is the Mac's "/": its Applications folder holds Editor.app.
    auto childNamed = [&](const QModelIndex& parent, const QString& name) {
        for (int i = 0; i < model->rowCount(parent); ++i)
            if (model->index(i, 0, parent).data().toString() == name) return model->index(i, 0, parent);
        return QModelIndex();
    };
    QModelIndex applications, editor;
    // The listing fills in asynchronously, so each poll, for up to 20000 ms, asks for more of
    // Applications until Editor.app appears.
    const bool listed = QTest::qWaitFor([&] {
        applications = childNamed(tree->rootIndex(), "Applications");
        if (applications.isValid() && model->canFetchMore(applications)) model->fetchMore(applications);
        editor = applications.isValid() ? childNamed(applications, "Editor.app") : QModelIndex();
        return editor.isValid();
    }, 20000);
    ASSERT_TRUE(listed) << "the Mac's Applications folder is listed with Editor.app in it";
    EXPECT_FALSE(model->hasChildren(editor)) << "an application is one item, not a folder to open";
    EXPECT_FALSE(model->canFetchMore(editor));

    tree->setCurrentIndex(editor);
    // The label shows the Mac path, not the fake root's physical path.
    EXPECT_EQ(pathLabel->text().toStdString(), "/Applications/Editor.app");
    auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(ok->isEnabled());
    ok->click();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, std::vector<std::string>{"/Applications/Editor.app"});
}
