// The main window offscreen on the sample Mac: each way of removing Alpha that
// does not confirm the shared files keeps Beta's file, moves Alpha's other
// files to the Trash, and reports the file of the locked folder as not
// removed, the privileged retry being refused, its error button saying why.
// The window's look with the drop overlay and the review's states is saved
// beside the test.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QTreeView>
#include <QPointer>
#include <QSplitter>
#include <QTest>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "OnboardingFixture.h"
#include "SampleTree.h"
#include "support/ScriptedSheetPresenter.h"
#include "catalogue/AppsListManager.h"
#include "knowledge/KnowledgeBase.h"
#include "support/SourceTree.h"
#include "foundation/AppNotification.h"
#include "lists/AppDependenciesContainerController.h"
#include "lists/AppsListVC.h"
#include "lists/filespanel/AppDependenciesVC.h"
#include "platform/FileFlags.h"
#include "lists/AppsListOutlineView.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "onboarding/HowToUseAppOverlayVC.h"
#include "platform/UserDefaults.h"
#include "platform/Clock.h"
#include "removal/BashSudoLauncher.h"
#include "review/views/SelectedFilesCellDelegate.h"
#include "review/views/SelectedFilesVC.h"
#include "review/views/UnremovedFileHintWC.h"
#include "ui-kit/ScreenArea.h"
#include "support/EmbeddedKnowledgeBase.h"
#include "support/SampleMacMainWindow.h"
#include "ui-kit/AttributedLabel.h"
#include "shell/ApplicationsVC.h"
#include "shell/ApplicationsVCDropHost.h"
#include "shell/DragAndDropManager.h"
#include "shell/DropAppToUninstallView.h"
#include "shell/MainContentParts.h"
#include "shell/SelectedFilesVCPresenterFromApp.h"
#include "shell/ShellServices.h"
#include "strings/DialogsLocalizable.h"
#include "ui-kit/CustomButton.h"
#include "ui-kit/WidgetAnimations.h"
#include <QLabel>

namespace fs = std::filesystem;

namespace {

// The drop coordinator of the test's window, for the table's drop path.
std::weak_ptr<DragAndDropManager> g_dropManager;

struct Path {
    const char* name;
    // Starts the removal of Alpha's entry from the list.
    std::function<void(AppsListVC&, const AppsContainerPtr&)> start;
    bool asksAboutSharedFiles;
    // Opens the review once the question is answered (none: it opens by itself).
    std::function<void(ApplicationsVC&)> review;
};

// The main window over the sample Mac with the review panel and the drop
// coordinator the program makes, the product's knowledge base, and a
// privileged retry that is refused.
class AlphaRemovalFixture : public OnboardingTest {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(SampleMacMainWindow::prepare(m_bundle.root(), &error)) << error;
        home = "/Users/" + m_bundle.root().userName();
        // The privileged retry asks a launcher that refuses.
        std::string tmpl = (fs::temp_directory_path() / "brisqo-launcher-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        launcherFolder = tmpl;
        const std::string launcher = launcherFolder + "/launcher";
        {
            std::ofstream out(launcher);
            out << "#!/bin/bash\nexec /bin/bash '" << BRISQO_TEST_STAND_IN_LAUNCHER << "' '" << launcher
                << ".prompts' '" << launcher << ".refuse' \"$@\"\n";
        }
        fs::permissions(launcher, fs::perms::owner_all);
        std::ofstream(launcher + ".refuse") << "";
        BashSudoLauncher::setLauncherCommand({launcher});
        prompts = launcher + ".prompts";
        // The product's knowledge base, packed as the program carries it, and
        // no update check.
        std::ifstream xml(brisqoSourceDir() / "resources/knowledge/knowledge.xml", std::ios::binary);
        ASSERT_TRUE(embedKnowledgeBase(
            m_bundle.root(), std::string(std::istreambuf_iterator<char>(xml), std::istreambuf_iterator<char>())));
        KnowledgeBase::resetSharedInstanceForTesting();
        MainContentParts::shared().makeSelectedFilesVC = [] { return std::make_unique<SelectedFilesVC>(); };
        MainContentParts::shared().makeSelectedFilesVCPresenter = [] {
            return std::make_unique<SelectedFilesVCPresenterFromApp>();
        };
        dropManager = DragAndDropManager::create(
            std::make_shared<ApplicationsVCDropHost>([this] { return screen.vc.get(); }), [] { return true; });
        ShellServices::shared().dragAndDrop = dropManager;
        g_dropManager = dropManager;
        ASSERT_TRUE(screen.open());
        vc = screen.vc.get();
        sheets = ScriptedSheetPresenter::install();
    }
    void TearDown() override {
        UnremovedFileHintWC::sharedController().close();
        dropManager.reset();
        screen.close();
        sheets.reset();
        BashSudoLauncher::setLauncherCommand({});
        std::error_code ec;
        if (!launcherFolder.empty()) fs::remove_all(launcherFolder, ec);
        KnowledgeBase::resetSharedInstanceForTesting();
    }
    bool exists(const std::string& logical) const {
        return fs::exists(fs::symlink_status(m_bundle.root().physical() + logical));
    }
    // Answers the shared-files question with the button of that title.
    bool answerWith(const std::string& title) {
        if (!platform::runMainQueueUntil([this] { return !sheets->openAlerts.empty(); }, 30)) return false;
        const auto titles = ScriptedSheetPresenter::buttonTitles(sheets->openAlerts.front().alert);
        for (size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == title) return sheets->answer(sheets->openAlerts.front().alert.buttons[i].returnCode);
        return false;
    }
    // Both lists are built and measured, as after every scan.
    static bool measured(const std::vector<AppsContainerPtr>& entries) {
        return platform::runMainQueueUntil(
            [&] {
                for (const auto& entry : entries) {
                    auto dependencies = entry->getDependencies();
                    if (!dependencies || !dependencies->isAllDependenciesCalculated()) return false;
                }
                return true;
            },
            20);
    }
    // The panel once it has slid in and may start.
    SelectedFilesVC* readyPanel() const {
        if (!platform::runMainQueueUntil([this] { return vc->removeDialogVC() != nullptr; }, 30)) return nullptr;
        auto* panel = dynamic_cast<SelectedFilesVC*>(vc->removeDialogVC());
        if (!panel || !platform::runMainQueueUntil(
                          [this, panel] {
                              return panel->firstButton()->isEnabled() && vc->removeDialogVCPresenter()->isReadyToWork();
                          },
                          30))
            return nullptr;
        return panel;
    }
    static bool finished(SelectedFilesVC* panel) {
        return platform::runMainQueueUntil(
            [panel] {
                return panel->state() == SelectedFilesVC::State::FinishedWithErrors ||
                       panel->state() == SelectedFilesVC::State::Finished;
            },
            30);
    }

    std::string home, prompts, launcherFolder;
    std::shared_ptr<ScriptedSheetPresenter> sheets;
    SampleMacMainWindow screen;
    ApplicationsVC* vc = nullptr;
    std::shared_ptr<DragAndDropManager> dropManager;
};

class AlphaRemovalTest : public AlphaRemovalFixture, public ::testing::WithParamInterface<Path> {};

TEST_P(AlphaRemovalTest, KeepsBetasFileAndReportsTheLockedOne) {
    const Path& path = GetParam();
    AppsListVC* list = screen.list();
    ASSERT_NE(list, nullptr);
    auto alpha = AppsListManager::GetInstance().findAppItemByAppPath("/Applications/Alpha.app");
    auto beta = AppsListManager::GetInstance().findAppItemByAppPath("/Applications/Beta.app");
    ASSERT_TRUE(alpha && beta);
    const std::string shared = home + "/Library/Preferences/io.betaworks.Beta.net.alphaware.Alpha.plist";
    const std::string locked = home + "/Library/Services/net.alphaware.Alpha.workflow";

    ASSERT_TRUE(measured({alpha, beta}));
    path.start(*list, alpha);
    if (path.asksAboutSharedFiles) {
        ASSERT_TRUE(answerWith(DialogsLocalizable::fullSelectionWithCommonFilesAlertDefaultButtonTitle()));
    }
    if (path.review) {
        platform::drainMainQueue();
        path.review(*vc);
    }
    auto* panel = readyPanel();
    ASSERT_NE(panel, nullptr);
    panel->firstButton()->click();
    ASSERT_TRUE(finished(panel));

    EXPECT_TRUE(exists(shared));
    // Nothing of the applications not asked for.
    EXPECT_TRUE(exists("/Applications/Beta.app"));
    EXPECT_TRUE(exists(home + "/Library/Preferences/io.betaworks.Beta.plist"));
    EXPECT_TRUE(exists("/Applications/Editor.app"));
    EXPECT_FALSE(exists("/Applications/Alpha.app"));
    EXPECT_FALSE(exists(home + "/Library/Preferences/net.alphaware.Alpha.plist"));
    EXPECT_FALSE(exists(home + "/Library/Caches/net.alphaware.Alpha"));
    EXPECT_TRUE(exists(home + "/.Trash/Alpha.app"));
    EXPECT_TRUE(exists(home + "/.Trash/net.alphaware.Alpha.plist"));
    EXPECT_TRUE(exists(home + "/.Trash/net.alphaware.Alpha"));
    EXPECT_TRUE(exists(locked));
    // The privileged retry asked once and was refused.
    std::ifstream promptLines(prompts);
    size_t promptCount = 0;
    for (std::string line; std::getline(promptLines, line);) ++promptCount;
    EXPECT_EQ(promptCount, 1u);
    // Beta still lists its file.
    bool listedUnderBeta = false;
    if (auto dependencies = beta->getDependencies())
        dependencies->iterateAllDependencyGroupsWithBlock([&](const std::shared_ptr<AppDependencyGroup>& group) {
            group->iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& item) {
                listedUnderBeta = listedUnderBeta || (item && item->getPath() == shared);
            });
        });
    EXPECT_TRUE(listedUnderBeta);
    EXPECT_EQ(panel->state(), SelectedFilesVC::State::FinishedWithErrors);
    EXPECT_EQ(panel->underTitleLabel()->text().toStdString(),
              "Removing process is completed, some items were not removed");
    // The locked file is listed under "Not Removed Items", and only there.
    std::map<std::string, std::vector<std::string>> namesByGroup;
    const QAbstractItemModel* model = panel->displayController();
    std::function<void(const QModelIndex&, std::vector<std::string>&)> collect =
        [&](const QModelIndex& parent, std::vector<std::string>& names) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex at = model->index(row, 0, parent);
                names.push_back(model->data(at, Qt::DisplayRole).toString().toStdString());
                collect(at, names);
            }
        };
    // Group names head the rows that follow them, down to the next group.
    std::string group;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex at = model->index(row, 0);
        const std::string name = model->data(at, Qt::DisplayRole).toString().toStdString();
        if (model->data(at, SelectedFilesDataDisplayController::KindRole).toInt() ==
            static_cast<int>(SelectedFilesDataDisplayController::RowKind::Group)) {
            group = name;
            continue;
        }
        namesByGroup[group].push_back(name);
        collect(at, namesByGroup[group]);
    }
    auto lists = [&](const std::string& group, const std::string& name) {
        const auto& names = namesByGroup[group];
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(lists("Not Removed Items", "net.alphaware.Alpha.workflow"));
    EXPECT_FALSE(lists("Successfully Removed Items", "net.alphaware.Alpha.workflow"));

    // Its error button says why, in the hint whose arrow points at it. The
    // end of the run opened that hint for the first file not removed; it is
    // closed first so that the press alone opens it.
    auto& hint = UnremovedFileHintWC::sharedController();
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.filePath(), locked);
    hint.close();
    const SelectedFilesDataDisplayController* rows = panel->displayController();
    QModelIndex lockedRow;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const auto* data = rows->rowData(rows->index(row, 0));
        if (data && data->path == locked) lockedRow = rows->index(row, 0);
    }
    ASSERT_TRUE(lockedRow.isValid());
    ASSERT_TRUE(rows->rowData(lockedRow)->error.has_value());
    QTreeView* outline = panel->outlineView();
    outline->scrollTo(lockedRow);
    const QRect button = SelectedFilesCellDelegate::statusButtonRect(outline->visualRect(lockedRow));
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.filePath(), locked);
    // Placed at the button, wholly on the screen (the test's screen is
    // narrower than the window: the hint stays on it, its arrow toward the button).
    const QPoint corner = outline->viewport()->mapToGlobal(button.bottomLeft());
    const QRect area = availableScreenAreaAt(corner);
    EXPECT_EQ(hint.pos(), UnremovedFileHintWC::placementForPosition(corner, hint.size(), area).origin);
    EXPECT_TRUE(area.contains(hint.geometry()));
    EXPECT_EQ(hint.arrowTip().y(), hint.isArrowOnTop() ? corner.y() + 10 : corner.y() - 25);
    EXPECT_EQ(hint.title()->text().toStdString(), "Folder can't be removed");
    // The hint names what the removal really met: the lock on the folder that holds it.
    EXPECT_TRUE(hint.subtitle()->attributedStringValue().string().startsWith(QStringLiteral(
        "net.alphaware.Alpha.workflow cannot be removed because the folder that holds it is locked.")))
        << hint.subtitle()->attributedStringValue().utf8();
}

// The whole way through the real main window with both panes: select Alpha
// in the list, see its files in the right-hand panel, review, remove (the
// locked folder stays), retry through the real engine once the user unlocked
// it, close the results; Alpha has left the list.
class MainWindowJourneyTest : public AlphaRemovalFixture {
protected:
    void SetUp() override {
        MainContentParts::shared().makeDependenciesContainerController = [](QWidget* pane) {
            return std::make_unique<AppDependenciesContainerController>(pane);
        };
        MainContentParts::shared().makeAppDependenciesVC = [] { return std::make_unique<AppDependenciesVC>(); };
        AlphaRemovalFixture::SetUp();
    }
};

TEST_F(MainWindowJourneyTest, SelectFilesReviewRemoveResultsRetryClose) {
    AppsListVC* list = screen.list();
    ASSERT_NE(list, nullptr);
    auto alpha = AppsListManager::GetInstance().findAppItemByAppPath("/Applications/Alpha.app");
    auto beta = AppsListManager::GetInstance().findAppItemByAppPath("/Applications/Beta.app");
    ASSERT_TRUE(alpha && beta);
    ASSERT_TRUE(measured({alpha, beta}));
    const std::string locked = home + "/Library/Services/net.alphaware.Alpha.workflow";

    // Select: the right-hand panel shows Alpha's files. The list selects the
    // row itself, as a click does, whether or not more sizes arrive later.
    list->updateContentWithSelectItem(alpha);
    platform::drainMainQueue();
    auto* files = dynamic_cast<AppDependenciesVC*>(vc->appDependenciesVC());
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return files->selectedAppItem() == alpha; }, 30));
    std::vector<std::string> shownRows;
    for (int row = 0; row < files->numberOfRows(); ++row)
        shownRows.push_back(files->indexOfRow(row).data().toString().toStdString());
    EXPECT_NE(std::find(shownRows.begin(), shownRows.end(), "net.alphaware.Alpha.plist"), shownRows.end());
    EXPECT_TRUE(files->view()->isVisible());

    // Review and remove: the shared file is asked about, the locked folder stays.
    list->checkboxPressedForItem(alpha);
    ASSERT_TRUE(answerWith(DialogsLocalizable::fullSelectionWithCommonFilesAlertDefaultButtonTitle()));
    platform::drainMainQueue();
    vc->bottomBarRemoveButtonPressed(vc->bottomBarVC());
    auto* panel = readyPanel();
    ASSERT_NE(panel, nullptr);
    panel->firstButton()->click();
    ASSERT_TRUE(finished(panel));
    ASSERT_EQ(panel->state(), SelectedFilesVC::State::FinishedWithErrors);
    EXPECT_TRUE(exists(locked));
    EXPECT_FALSE(exists("/Applications/Alpha.app"));
    UnremovedFileHintWC::sharedController().close();

    // Retry, once the user took the lock off: the real engine removes it.
    ASSERT_TRUE(platform::setFileFlags(home + "/Library/Services", 0).ok());
    panel->firstButton()->click();
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return panel->state() == SelectedFilesVC::State::Finished; }, 30))
        << int(panel->state());
    EXPECT_FALSE(exists(locked));
    EXPECT_TRUE(exists(home + "/.Trash/net.alphaware.Alpha.workflow"));

    // Close: the panel goes, Alpha has left the list, Beta stays.
    panel->firstButton()->click();
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return vc->removeDialogVC() == nullptr; }, 30));
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] { return !AppsListManager::GetInstance().findAppItemByAppPath("/Applications/Alpha.app"); }, 30));
    EXPECT_TRUE(AppsListManager::GetInstance().findAppItemByAppPath("/Applications/Beta.app"));
    EXPECT_NE(list->getSelectedAppItem(), alpha);
}

using MainWindowLookTest = AlphaRemovalFixture;

// The first button's artwork is drawn: a point inside its left end, clear of
// the title, is of its blue.
void expectArtworkDrawn(const QImage& image, QWidget* window, QWidget* button) {
    const QPoint inside = button->mapTo(window, QPoint(8, button->height() / 2));
    const QColor colour = image.pixelColor(inside * image.devicePixelRatio());
    EXPECT_GT(colour.blue(), colour.red() + 40) << colour.name().toStdString();
}

// The main window at its size: the drop overlay over the list while Alpha is
// dragged in, then Alpha's review at its start, while removing and at its
// end with the locked folder not removed, each saved beside the test for a
// look.
TEST_F(MainWindowLookTest, DropOverlayAndReviewPanelStates) {
    const QSize size(SampleMacMainWindow::kWidth, SampleMacMainWindow::kHeight);
    QWidget* window = screen.window.get();
    auto alpha = AppsListManager::GetInstance().findAppItemByAppPath("/Applications/Alpha.app");
    auto beta = AppsListManager::GetInstance().findAppItemByAppPath("/Applications/Beta.app");
    ASSERT_TRUE(alpha && beta);
    ASSERT_TRUE(measured({alpha, beta}));

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(m_bundle.root().phys("/Applications/Alpha.app")))});
    QDragEnterEvent enter(QPoint(100, 200), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(vc->m_splitView, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QPointer<DropAppToUninstallViewInner> overlay = vc->dropView()->dragView();
    ASSERT_FALSE(overlay.isNull());
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] { return overlay && WidgetAnimations::presentedOpacity(overlay) == 1.0; }, 30));
    grabAt(*window, size, "MainWindowDropOverlay");
    QDragLeaveEvent leave;
    QApplication::sendEvent(vc->m_splitView, &leave);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return overlay.isNull(); }, 30));

    screen.list()->performCleanUpForItem(alpha);
    ASSERT_TRUE(answerWith(DialogsLocalizable::fullSelectionWithCommonFilesAlertDefaultButtonTitle()));
    SelectedFilesVC* panel = readyPanel();
    ASSERT_NE(panel, nullptr);
    expectArtworkDrawn(grabAt(*window, size, "MainWindowReviewStart"), window, panel->firstButton());
    panel->firstButton()->click();
    ASSERT_EQ(panel->state(), SelectedFilesVC::State::Removing);
    expectArtworkDrawn(grabAt(*window, size, "MainWindowReviewRemoving"), window, panel->firstButton());
    ASSERT_TRUE(finished(panel));
    ASSERT_EQ(panel->state(), SelectedFilesVC::State::FinishedWithErrors);
    expectArtworkDrawn(grabAt(*window, size, "MainWindowReviewFinishedWithErrors"), window, panel->firstButton());
}

const Path kPaths[] = {
    {"CheckBox", [](AppsListVC& list, const AppsContainerPtr& alpha) { list.checkboxPressedForItem(alpha); }, true,
     [](ApplicationsVC& screen) { screen.bottomBarRemoveButtonPressed(screen.bottomBarVC()); }},
    {"ReturnOnAlphasRow",
     [](AppsListVC& list, const AppsContainerPtr& alpha) {
         list.setSelectedAppItem(alpha);
         QWidget* outline = list.viewWithAppsList();
         outline->window()->activateWindow();
         QApplication::setActiveWindow(outline->window());
         outline->setFocus();
         list.keyPressed(kReturnKeyCode);
     },
     true, [](ApplicationsVC& screen) { screen.bottomBarRemoveButtonPressed(screen.bottomBarVC()); }},
    {"SelectAllWithOnlyAlphaShown",
     [](AppsListVC& list, const AppsContainerPtr&) {
         auto* search = list.view()->findChild<QLineEdit*>();
         ASSERT_NE(search, nullptr);
         QTest::keyClicks(search, "Alpha");
         platform::drainMainQueue();
         list.selectAllApplications();
     },
     false, [](ApplicationsVC& screen) { screen.bottomBarRemoveButtonPressed(screen.bottomBarVC()); }},
    {"Uninstall", [](AppsListVC& list, const AppsContainerPtr& alpha) { list.performCleanUpForItem(alpha); }, true,
     nullptr},
    {"Drop",
     [](AppsListVC&, const AppsContainerPtr&) {
         auto manager = g_dropManager.lock();
         ASSERT_TRUE(manager);
         manager->uninstallPaths({"/Applications/Alpha.app"});
     },
     false, nullptr},
};

INSTANTIATE_TEST_SUITE_P(EachPath, AlphaRemovalTest, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
