// Every key the program gives a view, pressed for real: the main window
// offscreen on the sample Mac, a row clicked (or reached with an arrow) as a
// user does, then the key typed to whatever has the focus after that click.
// Posting the views' key notifications directly would never find a key the
// focused widget keeps for itself.
#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "OnboardingFixture.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"
#include "extensions/LaunchAgentExtItem.h"
#include "extensions/views/AppDepExtensionsCellView.h"
#include "extensions/views/AppDepExtensionsOutlineView.h"
#include "extensions/views/AppDepExtensionsVC.h"
#include "extensions/views/AppListExtensionsCellView.h"
#include "extensions/views/AppListExtensionsVC.h"
#include "foundation/PathsGenerator.h"
#include "knowledge/KnowledgeBase.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/DepFileItem.h"
#include "lists/AppDependenciesContainerController.h"
#include "lists/AppsListDataDisplayController.h"
#include "lists/AppsListOutlineModel.h"
#include "lists/AppsListOutlineView.h"
#include "lists/filespanel/AppDependenciesCellDelegate.h"
#include "lists/filespanel/AppDependenciesVC.h"
#include "onboarding/DotsSwitcherControl.h"
#include "onboarding/MultitabOverlayVC.h"
#include "onboarding/MultitabOverlayView.h"
#include "platform/Bundle.h"
#include "platform/Process.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "removal/BashTasksManager.h"
#include "platform/Workspace.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/CategorySwitch.h"
#include "support/EmbeddedKnowledgeBase.h"
#include "ProgramParts.h"
#include "support/SampleMacMainWindow.h"
#include "support/SourceTree.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/QuickLookController.h"

namespace fs = std::filesystem;

namespace {

using Kind = AppDependenciesOutlineModel::Kind;

class RealKeysTest : public OnboardingTest {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(SampleMacMainWindow::prepare(m_bundle.root(), &error)) << error;
        UserDefaultsSettings::resetForTesting();
        PathsGenerator::resetForTesting();
        ExtManager::resetForTesting();
        // The groups join the scan before it starts.
        installProgramPanels();
        // The product's knowledge base, packed as the program carries it:
        // the applications' files are found as the user sees them.
        std::ifstream xml(brisqoSourceDir() / "resources/knowledge/knowledge.xml", std::ios::binary);
        ASSERT_TRUE(embedKnowledgeBase(
            m_bundle.root(), std::string(std::istreambuf_iterator<char>(xml), std::istreambuf_iterator<char>())));
        KnowledgeBase::resetSharedInstanceForTesting();
        ExtManager::sharedManager();
        ASSERT_TRUE(screen.open());
        screen.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window.get(), 30000));
    }
    void TearDown() override {
        closePreview();
        screen.close();
        ExtManager::resetForTesting();
        UserDefaultsSettings::resetForTesting();
        PathsGenerator::resetForTesting();
        KnowledgeBase::resetSharedInstanceForTesting();
    }

    // --- what the user does ---

    // A key typed on the active window, as the keyboard sends it: the
    // toolkit hands it to whatever has the focus there.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* active = QApplication::activeWindow();
        ASSERT_TRUE(active && active->windowHandle()) << "no window is active";
        QTest::keyClick(active->windowHandle(), key, modifiers);
        platform::drainMainQueue();
    }
    static void click(QAbstractItemView* view, const QModelIndex& row) {
        ASSERT_TRUE(row.isValid());
        view->scrollTo(row);
        const QRect rect = view->visualRect(row);
        // Left of the row's middle: on its name, away from the buttons at its end.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + rect.width() / 3, rect.center().y()));
        platform::drainMainQueue();
    }

    // The applications list's row of an entry, clicked.
    void chooseEntry(const AppsContainerPtr& entry) {
        AppsListVC* list = screen.list();
        ASSERT_TRUE(list && entry);
        click(list->viewWithAppsList(), list->dataDisplayController()->model()->indexForItem(entry.get()));
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return list->getSelectedAppItem() == entry && panel(); }, 30));
    }
    // Clicks a tab of the category switch and waits until its screen shows.
    void switchTo(CategorySwitchElementType type, int64_t screenState) {
        auto* categorySwitch = screen.list()->activeSwitch();
        QWidget* tab = categorySwitch->switchElementContainerViewFor(type);
        ASSERT_NE(tab, nullptr);
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
        ASSERT_TRUE(platform::runMainQueueUntil(
            [&] { return screen.vc->screenState() == screenState && !categorySwitch->isAnimating(); }, 30));
        platform::drainMainQueue();
    }

    AppDependenciesVC* panel() const { return dynamic_cast<AppDependenciesVC*>(screen.vc->appDependenciesVC()); }
    CustomOutlineView* filesOutline() const { return panel() ? panel()->outlineViewDependencies() : nullptr; }
    const AppDependenciesOutlineModel* filesModel() const {
        return filesOutline() ? qobject_cast<const AppDependenciesOutlineModel*>(filesOutline()->model()) : nullptr;
    }
    // The first row of the files outline (depth first) that `wanted` accepts.
    QModelIndex findFileRow(const std::function<bool(const QModelIndex&)>& wanted) const {
        const auto* model = filesModel();
        if (!model) return {};
        std::function<QModelIndex(const QModelIndex&)> search = [&](const QModelIndex& parent) -> QModelIndex {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (wanted(index)) return index;
                if (QModelIndex found = search(index); found.isValid()) return found;
            }
            return {};
        };
        return search({});
    }
    std::shared_ptr<AppDependencyItem> foundItemAt(const QModelIndex& index) const {
        auto item = filesModel()->itemForIndex(index);
        auto* found = std::get_if<std::shared_ptr<AppDependencyItem>>(&item);
        return found ? *found : nullptr;
    }
    // A found plain file (not a bundle, not a folder) of the entry shown.
    QModelIndex plainFileRow() const {
        return findFileRow([this](const QModelIndex& index) {
            auto item = filesModel()->kindOf(index) == Kind::Item ? foundItemAt(index) : nullptr;
            return item && item->getType() == 0 && !item->getDepFileItem()->isBundleDepItem() &&
                   filesModel()->rowCount(index) == 0 && item->isCanChangeSelection();
        });
    }
    // The row of the found item at `path`. A row is good only until the
    // event loop next runs: the files list reloads, and its rows go,
    // whenever the applications list refreshes. So a row is looked up again
    // after every key and click, never kept.
    QModelIndex fileRowAt(const std::string& path) const {
        return findFileRow([this, &path](const QModelIndex& index) {
            auto item = filesModel()->kindOf(index) == Kind::Item ? foundItemAt(index) : nullptr;
            return item && item->getPath() == path;
        });
    }
    std::shared_ptr<AppDependencyItem> fileAt(const std::string& path) const { return foundItemAt(fileRowAt(path)); }

    // --- what the user sees ---

    static QuickLookPreviewPanel* shownPreview() {
        if (!QuickLookPreviewPanel::sharedPreviewPanelExists()) return nullptr;
        QuickLookPreviewPanel* preview = QuickLookPreviewPanel::sharedPreviewPanel();
        return isWindowOnScreen(preview) ? preview : nullptr;
    }
    static std::string titleOf(const std::string& path) {
        return platform::lastPathComponent(platform::Workspace::displayNameAtPath(path));
    }
    // The preview shows, with the focus, titled with the item at `path`.
    static ::testing::AssertionResult previewShows(const std::string& path) {
        QuickLookPreviewPanel* preview = shownPreview();
        if (!preview) return ::testing::AssertionFailure() << "no preview shown";
        if (preview->shownTitle().toStdString() != titleOf(path))
            return ::testing::AssertionFailure() << "the preview shows " << preview->shownTitle().toStdString();
        // The window itself, not the one it floats above: the keyboard's.
        if (!QTest::qWaitFor([preview] { return QApplication::activeWindow() == preview; }, 10000))
            return ::testing::AssertionFailure() << "without the focus";
        return ::testing::AssertionSuccess();
    }
    static void closePreview() {
        if (QuickLookPreviewPanel* preview = shownPreview()) preview->orderOut();
        platform::drainMainQueue();
    }
    // The main window back in front with the focus, as after a click in it.
    void backToMainWindow() {
        closePreview();
        screen.window->activateWindow();
        QApplication::setActiveWindow(screen.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window.get(), 30000));
    }

    static AppsContainerPtr entryOf(const std::string& bundle) {
        return AppsListManager::GetInstance().findAppItemByAppPath(bundle);
    }

    SampleMacMainWindow screen;
};

// The applications list, the files list (its row clicked, and reached with
// the Down arrow), the preview's own keys, and the "?" beside a group.
TEST_F(RealKeysTest, TheApplicationsScreensKeys) {
    const auto editor = entryOf("/Applications/Editor.app");
    ASSERT_TRUE(editor);

    // Space on the applications list previews the application.
    chooseEntry(editor);
    press(Qt::Key_Space);
    EXPECT_TRUE(previewShows("/Applications/Editor.app"));

    // Space and Escape in the preview close it; its arrows move between
    // its items.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        backToMainWindow();
        chooseEntry(editor);
        press(Qt::Key_Space);
        ASSERT_TRUE(previewShows("/Applications/Editor.app"));
        press(key);
        EXPECT_EQ(shownPreview(), nullptr) << "still shown";
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == screen.window.get(); }))
            << "the list it was asked from answers the next key";
    }
    {
        auto& controller = QuickLookController::sharedQuickLookController();
        controller.setFileItemsByPaths({"/Applications/Editor.app", "/Applications/Player.app"});
        QuickLookController::showPreviewPanel();
        ASSERT_TRUE(previewShows("/Applications/Editor.app"));
        press(Qt::Key_Right);
        EXPECT_TRUE(previewShows("/Applications/Player.app"));
        press(Qt::Key_Left);
        EXPECT_TRUE(previewShows("/Applications/Editor.app"));
    }

    // The files list: Space on a clicked row previews its item.
    backToMainWindow();
    chooseEntry(editor);
    platform::runMainQueueUntil([this] { return plainFileRow().isValid(); }, 30);
    ASSERT_TRUE(plainFileRow().isValid());
    const std::string file = foundItemAt(plainFileRow())->getPath();
    click(filesOutline(), fileRowAt(file));
    ASSERT_EQ(QApplication::focusWidget(), filesOutline());
    press(Qt::Key_Space);
    EXPECT_TRUE(previewShows(file));

    // Reached with the Down arrow from the row above.
    backToMainWindow();
    click(filesOutline(), filesOutline()->indexAbove(fileRowAt(file)));
    press(Qt::Key_Down);
    ASSERT_EQ(filesOutline()->currentIndex().siblingAtColumn(0), fileRowAt(file));
    press(Qt::Key_Space);
    EXPECT_TRUE(previewShows(file));

    // Return on it ticks it, and again unticks it.
    backToMainWindow();
    click(filesOutline(), fileRowAt(file));
    const bool ticked = fileAt(file)->isSelectedForRemove();
    press(Qt::Key_Return);
    EXPECT_NE(fileAt(file)->isSelectedForRemove(), ticked);
    press(Qt::Key_Return);
    EXPECT_EQ(fileAt(file)->isSelectedForRemove(), ticked);

    // Left and Right close and open a folder row.
    const QModelIndex firstFolderRow = findFileRow([this](const QModelIndex& index) {
        return filesModel()->kindOf(index) == Kind::Item && filesModel()->rowCount(index) > 0;
    });
    ASSERT_TRUE(firstFolderRow.isValid());
    const std::string folder = foundItemAt(firstFolderRow)->getPath();
    click(filesOutline(), fileRowAt(folder));
    const bool open = filesOutline()->isExpanded(fileRowAt(folder));
    press(open ? Qt::Key_Left : Qt::Key_Right);
    EXPECT_NE(filesOutline()->isExpanded(fileRowAt(folder)), open);
    press(open ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_EQ(filesOutline()->isExpanded(fileRowAt(folder)), open);

    // Escape closes the "?" beside a group header.
    const QModelIndex groupRow = findFileRow([this](const QModelIndex& index) {
        return filesModel()->kindOf(index) == Kind::Group;
    });
    ASSERT_TRUE(groupRow.isValid());
    AppDependenciesCellDelegate* cells = panel()->cellDelegate();
    const QRect question = cells->frameOfPart(groupRow, AppDependenciesCellDelegate::Part::QuestionButton);
    ASSERT_TRUE(question.isValid());
    QTest::mouseMove(filesOutline()->viewport(), question.center());
    QTest::mouseClick(filesOutline()->viewport(), Qt::LeftButton, {}, question.center());
    platform::drainMainQueue();
    QPointer<QWidget> popover = cells->popover();
    ASSERT_TRUE(popover && popover->isVisible());
    press(Qt::Key_Return);
    EXPECT_TRUE(popover && popover->isVisible()) << "only Escape closes it";
    press(Qt::Key_Escape);
    EXPECT_TRUE(!popover || !popover->isVisible());
}

// Space in a remains' files list previews the selected item.
TEST_F(RealKeysTest, SpaceInARemainsFilesList) {
    switchTo(CategorySwitchElementType::remains, kScreenRemains);
    const auto& remains = AppsListManager::GetInstance().getLeftovers();
    ASSERT_TRUE(remains);
    AppsContainerPtr entry;
    remains->iterateAllItemsWithAction([&](const AppsContainerPtr& each, bool& stop) {
        if (each && !each->isGroupContainer()) {
            entry = each;
            stop = true;
        }
    });
    ASSERT_TRUE(entry);
    chooseEntry(entry);
    const QModelIndex fileRow = findFileRow([this](const QModelIndex& index) {
        auto item = filesModel()->kindOf(index) == Kind::Item ? foundItemAt(index) : nullptr;
        return item && item->getType() == 0;
    });
    ASSERT_TRUE(fileRow.isValid());
    const auto file = foundItemAt(fileRow);
    click(filesOutline(), fileRow);
    press(Qt::Key_Space);
    EXPECT_TRUE(previewShows(file->getPath()));
}

// The extensions list: Space previews, Return ticks, Ctrl+Return (the
// Command key's place) switches an item off and on; Escape closes the "?"
// beside the group.
TEST_F(RealKeysTest, TheExtensionsScreensKeys) {
    switchTo(CategorySwitchElementType::extensions, kScreenExtensions);
    const auto lists = screen.window->findChildren<AppListExtensionsVC*>();
    ASSERT_EQ(lists.size(), 1u);
    AppListExtensionsVC* groups = lists.front();
    auto group = groups->extGroups()->findGroupWithTypeIncludeHidden(ExtGroupTypeLaunchAgents, false);
    ASSERT_TRUE(group);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return !group->isScanning() && !group->items().empty(); }, 60));
    const auto groupIndex = groups->extGroups()->indexOfGroup(group);
    ASSERT_TRUE(groupIndex);
    click(groups->tableView(), groups->model()->index(int(*groupIndex), 0));
    auto* pane = dynamic_cast<AppDepExtensionsVC*>(screen.vc->appDepExtensionsVC());
    ASSERT_TRUE(pane && platform::runMainQueueUntil([&] { return pane->currentGroup() == group; }, 30));

    // The user's own agent: switched with launchctl in the user's domain,
    // through the program's task runner and the command stand-ins.
    ProgramCommandStandIns standIns(m_bundle.root());
    std::shared_ptr<GenericExtItem> item;
    for (const auto& each : group->items())
        if (auto agent = std::dynamic_pointer_cast<LaunchAgentExtItem>(each);
            agent && agent->label() == std::optional<std::string>("net.sampleco.reminder"))
            item = each;
    ASSERT_TRUE(item && item->canBeDisabled() && item->executablePath());
    AppDepExtensionsOutlineView* outline = pane->outlineView();
    // Its row looked up at each click: the list may reload in between.
    auto itemRow = [pane, &item] { return pane->outlineModel()->indexForItem(item); };
    click(outline, itemRow());
    ASSERT_EQ(QApplication::focusWidget(), outline);

    press(Qt::Key_Space);
    EXPECT_TRUE(previewShows(*item->executablePath()));
    backToMainWindow();
    click(outline, itemRow());

    const bool ticked = item->isSelected();
    press(Qt::Key_Return);
    // Ticking an item of this group asks first; Return takes the answer
    // offered.
    if (QApplication::activeModalWidget()) {
        press(Qt::Key_Return);
        backToMainWindow();
    }
    EXPECT_NE(item->isSelected(), ticked);
    press(Qt::Key_Return);
    EXPECT_EQ(item->isSelected(), ticked);

    const bool enabled = item->isEnabled();
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return item->isEnabled() != enabled; }, 30));
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return item->isEnabled() == enabled; }, 30));

    // The group's "?" in the groups list.
    AppListExtensionsCellView* cell = groups->cellAtRow(int(*groupIndex));
    ASSERT_NE(cell, nullptr);
    cell->infoButton()->show();
    QTest::mouseClick(cell->infoButton(), Qt::LeftButton, {}, cell->infoButton()->rect().center());
    platform::drainMainQueue();
    QPointer<QWidget> popover = cell->popoverWindow();
    ASSERT_TRUE(popover && popover->isVisible());
    press(Qt::Key_Escape);
    EXPECT_TRUE(!popover || !popover->isVisible());
}

}  // namespace

namespace {

// The tutorial over the main window: Return, Space and the Right arrow go
// forward a slide, Escape closes it.
TEST_F(RealKeysTest, TheTutorialsKeys) {
    screen.vc->showHowToUseAppOverlay();
    auto* tutorial = dynamic_cast<MultitabOverlayVC*>(screen.vc->overlayVC());
    ASSERT_TRUE(tutorial && tutorial->isVisibleForUser());
    platform::drainMainQueue();
    DotsSwitcherControl* dots = tutorial->multitabView()->dotsSwitcher();
    int64_t slide = dots->selectedIndex;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Right}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        press(key);
        EXPECT_EQ(dots->selectedIndex, ++slide);
        ASSERT_TRUE(tutorial->isVisibleForUser());
    }
    press(Qt::Key_Escape);
    EXPECT_FALSE(tutorial->isVisibleForUser());
}

}  // namespace
