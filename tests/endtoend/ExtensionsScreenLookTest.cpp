// The main window offscreen on the sample Mac, switched to the extensions
// screen with the category switch as a user would, once every group has
// finished its refresh: the launch agents and the browser extensions by kind,
// the browser extensions by name, and an empty group, each group chosen with
// a click on its row and each look saved beside the test.
#include <cstdlib>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "OnboardingFixture.h"
#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"
#include "extensions/views/AppDepExtensionsVC.h"
#include "extensions/views/AppListExtensionsCellView.h"
#include "extensions/views/AppListExtensionsVC.h"
#include "extensions/views/ExtGroupLabel.h"
#include "foundation/PathsGenerator.h"
#include "lists/AppDependenciesContainerController.h"
#include "lists/filespanel/AppDependenciesVC.h"
#include "settings/UserDefaultsSettings.h"
#include "extensions/LaunchAgentExtItem.h"
#include "platform/Bundle.h"
#include "platform/LaunchdJobs.h"
#include "platform/Process.h"
#include "platform/PropertyList.h"
#include "removal/BashSudoLauncher.h"
#include "removal/BashTasksManager.h"
#include "support/ProgramImages.h"
#include "shell/CategorySwitch.h"
#include "ProgramParts.h"
#include "support/SampleMacMainWindow.h"
#include "ui-kit/GroupLabelWithIconCell.h"
#include "ui-kit/SpinningProgressIndicator.h"
#include "ui-kit/ToggleSwitch.h"

namespace fs = std::filesystem;

namespace {

class ExtensionsScreenLookTest : public OnboardingTest {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(SampleMacMainWindow::prepare(m_bundle.root(), &error)) << error;
        // The sample Mac has a screen saver of each kind; without them their
        // group is the empty one.
        for (const char* folder : {"~/Library/Screen Savers", "~/Library/Screen Savers Disabled", "/Library/Screen Savers"}) {
            std::string logical = folder;
            if (logical.rfind("~/", 0) == 0) logical = m_bundle.root().home() + logical.substr(1);
            fs::remove_all(m_bundle.root().phys(logical));
        }
        // The texts the program's bundle carries (an empty group's text has
        // no built-in English).
        const fs::path resources = fs::path(BRISQO_PRO_APP_DIR) / "Contents" / "Resources";
        for (const auto& entry : fs::directory_iterator(resources))
            if (entry.path().extension() == ".lproj")
                fs::copy(entry.path(),
                         m_bundle.root().phys(std::string(kProgramBundlePath) + "/Contents/Resources/" +
                                              entry.path().filename().string()),
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        UserDefaultsSettings::resetForTesting();
        PathsGenerator::resetForTesting();
        ExtManager::resetForTesting();
        // The extensions screen's parts as the program installs them, the
        // groups joining the scan before it starts.
        installProgramPanels();
        ExtManager::sharedManager();
        ASSERT_TRUE(screen.open());
    }
    void TearDown() override {
        screen.close();
        ExtManager::resetForTesting();
        UserDefaultsSettings::resetForTesting();
        PathsGenerator::resetForTesting();
    }

    // Clicks the extensions tab and waits for the switch to settle and the
    // groups list to show every group measured, without a spinner.
    AppListExtensionsVC* switchToExtensions() {
        auto* categorySwitch = screen.list()->activeSwitch();
        QWidget* tab = categorySwitch->switchElementContainerViewFor(CategorySwitchElementType::extensions);
        if (!tab) return nullptr;
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
        if (!platform::runMainQueueUntil(
                [&] { return screen.vc->screenState() == kScreenExtensions && !categorySwitch->isAnimating(); }, 30))
            return nullptr;
        const auto lists = screen.window->findChildren<AppListExtensionsVC*>();
        if (lists.size() != 1) return nullptr;
        AppListExtensionsVC* list = lists.front();
        const bool refreshed = platform::runMainQueueUntil(
            [list] {
                const auto& groups = list->extGroups()->items();
                for (int row = 0; row < int(groups.size()); ++row) {
                    const auto& group = groups[size_t(row)];
                    auto* cell = list->cellAtRow(row);
                    if (group->isScanning() || !group->totalSizeCalculated() || !cell || cell->isBusy() ||
                        cell->sizeLabel()->text().isEmpty())
                        return false;
                    for (const auto& item : group->items())
                        if (!item->totalSizeCalculated()) return false;
                }
                return !groups.empty();
            },
            60);
        return refreshed ? list : nullptr;
    }
    // Chooses the group with a click on its row; the pane shows it.
    AppDepExtensionsVC* choose(AppListExtensionsVC& list, ExtGroupType type) {
        auto group = list.extGroups()->findGroupWithTypeIncludeHidden(type, false);
        const auto index = group ? list.extGroups()->indexOfGroup(group) : std::nullopt;
        if (!index) return nullptr;
        QTableView* table = list.tableView();
        const QRect row = table->visualRect(list.model()->index(int(*index), 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
        auto* pane = dynamic_cast<AppDepExtensionsVC*>(screen.vc->appDepExtensionsVC());
        if (!pane || !platform::runMainQueueUntil([&] { return pane->currentGroup() == group; }, 30)) return nullptr;
        platform::drainMainQueue();
        return pane;
    }
    // Picks the order from the sort button's menu.
    static bool sortBy(AppDepExtensionsVC& pane, int32_t sort) {
        pane.sortButton()->click();
        QAction* entry = pane.sortMenuItemForSort(sort);
        if (!entry || !entry->isVisible()) return false;
        entry->trigger();
        pane.sortMenu()->hide();
        platform::drainMainQueue();
        return pane.currentGroup()->sortType() == sort;
    }
    static std::vector<std::string> sectionTitles(const AppDepExtensionsVC& pane) {
        std::vector<std::string> titles;
        for (const auto& row : pane.extGroupItems())
            if (const auto* title = std::get_if<std::string>(&row)) titles.push_back(*title);
        return titles;
    }
    QImage grabWindow(const char* name) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return grabAt(*screen.window, QSize(SampleMacMainWindow::kWidth, SampleMacMainWindow::kHeight), name);
    }

    SampleMacMainWindow screen;
};

TEST_F(ExtensionsScreenLookTest, GroupsByKindByNameAndEmpty) {
    AppListExtensionsVC* list = switchToExtensions();
    ASSERT_NE(list, nullptr);
    // The tabs share the row equally, only the extensions tab named.
    auto* categorySwitch = dynamic_cast<CategorySwitch*>(screen.list()->activeSwitch());
    ASSERT_NE(categorySwitch, nullptr);
    for (auto* slot : {&categorySwitch->appsContainer(), &categorySwitch->extensionsContainer(),
                       &categorySwitch->remainsContainer()}) {
        ASSERT_TRUE(slot->view() && slot->elementController());
        EXPECT_LE(std::abs(slot->view()->width() - categorySwitch->appsContainer().view()->width()), 1);
        EXPECT_EQ(slot->elementController()->label()->isVisible(),
                  slot == &categorySwitch->extensionsContainer());
    }
    // Every group lists its count and size.
    for (int row = 0; row < int(list->extGroups()->count()); ++row) {
        auto* cell = list->cellAtRow(row);
        ASSERT_NE(cell, nullptr);
        SCOPED_TRACE(cell->nameLabel()->text().toStdString());
        EXPECT_FALSE(cell->detailLabel()->text().isEmpty());
        EXPECT_FALSE(cell->busyIndicator()->isVisible());
    }

    AppDepExtensionsVC* pane = choose(*list, ExtGroupTypeLaunchAgents);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(sortBy(*pane, ExtSortKind));
    EXPECT_EQ(sectionTitles(*pane),
              (std::vector<std::string>{"User Launch Agents", "Common Launch Agents", "System Daemons"}));
    for (const auto& item : pane->currentGroup()->items()) {
        SCOPED_TRACE(item->displayName());
        auto* cell = pane->itemCellAtRow(pane->outlineModel()->indexForItem(item));
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->enableButton(), nullptr);
        EXPECT_EQ(cell->enableButton()->isOn(), item->isEnabled());
    }
    EXPECT_TRUE(pane->sortButton()->isEnabled());
    grabWindow("MainWindowExtensionsLaunchAgentsByKind");

    pane = choose(*list, ExtGroupTypeBrowserExtensions);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(sortBy(*pane, ExtSortKind));
    EXPECT_EQ(sectionTitles(*pane), (std::vector<std::string>{"Safari Extensions", "Google Chrome Extensions",
                                                              "Firefox Extensions", "Opera Extensions"}));
    // Each browser's title shows its icon, set in as the plain titles are.
    int browserTitles = 0;
    for (int row = 0; row < pane->outlineModel()->rowCount(); ++row) {
        auto* title = qobject_cast<GroupLabelWithIconCell*>(
            pane->outlineView()->indexWidget(pane->outlineModel()->index(row, 0)));
        if (!title) continue;
        ++browserTitles;
        EXPECT_FALSE(title->titleImage()->pixmap().isNull()) << title->titleLabel()->text().toStdString();
        EXPECT_EQ(title->titleImage()->x(), ExtGroupLabel::kInset);
    }
    EXPECT_EQ(browserTitles, 4);
    grabWindow("MainWindowExtensionsBrowsersByKind");

    ASSERT_TRUE(sortBy(*pane, ExtSortNameAToZ));
    EXPECT_TRUE(sectionTitles(*pane).empty());
    bool chromeTitleShown = false;
    for (const auto& item : pane->currentGroup()->items())
        if (auto* cell = pane->itemCellAtRow(pane->outlineModel()->indexForItem(item)))
            chromeTitleShown = chromeTitleShown || cell->nameLabel()->text() == "Google Chrome - Page Notes";
    EXPECT_TRUE(chromeTitleShown);
    grabWindow("MainWindowExtensionsBrowsersByName");

    pane = choose(*list, ExtGroupTypeScreenSavers);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->extGroupItems().empty());
    EXPECT_FALSE(pane->sortButton()->isEnabled());
    QWidget* empty = pane->noExtensionsView();
    ASSERT_TRUE(empty && empty->isVisible());
    const QPoint middle = pane->view()->rect().center(), emptyMiddle = empty->geometry().center();
    EXPECT_LE(std::abs(middle.x() - emptyMiddle.x()), 1);
    EXPECT_LE(std::abs(middle.y() - emptyMiddle.y()), 1);
    EXPECT_EQ(pane->noExtensionLabel()->text().toStdString(), "No screen savers found.");
    grabWindow("MainWindowExtensionsEmptyGroup");
}


// A click on a launch agent's switch runs launchctl through the program's own
// task runner and the command stand-ins; the switch and the group's count
// show the outcome as soon as the command has answered, in both directions.
TEST_F(ExtensionsScreenLookTest, ASwitchShowsTheOutcomeOfItsClickAtOnce) {
    ProgramCommandStandIns standIns(m_bundle.root());
    const fs::path app(BRISQO_PRO_APP_DIR);
    BashSudoLauncher::setHelperProgram((app / "Contents/Helpers/brisqo-root-helper").string());
    BashSudoLauncher::setLauncherCommand(
        {"/bin/bash", BRISQO_TEST_STAND_IN_LAUNCHER, m_bundle.root().phys("/prompts"), m_bundle.root().phys("/refuse")});
    struct Undo {
        ~Undo() {
            BashSudoLauncher::setLauncherCommand({});
            BashSudoLauncher::setHelperProgram("");
        }
    } undo;

    AppListExtensionsVC* list = switchToExtensions();
    ASSERT_NE(list, nullptr);
    AppDepExtensionsVC* pane = choose(*list, ExtGroupTypeLaunchAgents);
    ASSERT_NE(pane, nullptr);
    // The user's own agent, in the user's domain. As root also the system's
    // job files: an agent whose root command is refused (the user's command
    // alone loads it into the user's session, and the switch shows what
    // launchd holds, as a rescan would) and a daemon switched through the
    // privileged helper.
    struct Case {
        const char* label;
        bool refused = false;
    };
    std::vector<Case> cases{{"net.sampleco.reminder"}};
    if (::geteuid() == 0) cases.insert(cases.end(), {{"net.sampleco.updater", true}, {"net.sampleco.daemon"}});
    const auto group = pane->currentGroup();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.refused) std::ofstream(m_bundle.root().phys("/refuse")) << "";
        else fs::remove(m_bundle.root().phys("/refuse"));
        std::shared_ptr<GenericExtItem> shown;
        for (const auto& item : group->items())
            if (auto agent = std::dynamic_pointer_cast<LaunchAgentExtItem>(item);
                agent && agent->label() == std::optional<std::string>(c.label))
                shown = item;
        ASSERT_NE(shown, nullptr);
        auto loaded = [&] {
            for (auto domain : {platform::LaunchdDomain::User, platform::LaunchdDomain::System})
                for (const auto& job : platform::launchdJobDictionaries(domain))
                    if (platform::plistString(job, "Label") == std::optional<std::string>(c.label)) return true;
            return false;
        };
        ASSERT_EQ(shown->isEnabled(), loaded());
        const bool first = !loaded();
        for (bool on : {first, !first}) {
            SCOPED_TRACE(on ? "switched on" : "switched off");
            const int64_t enabledBefore = group->countOfEnabledItems();
            auto* cell = pane->itemCellAtRow(pane->outlineModel()->indexForItem(shown));
            ASSERT_NE(cell, nullptr);
            ASSERT_NE(cell->enableButton(), nullptr);
            QTest::mouseClick(cell->enableButton(), Qt::LeftButton, {}, cell->enableButton()->rect().center());
            ASSERT_TRUE(platform::runMainQueueUntil([&] { return loaded() == on; }, 30)) << "launchctl never ran";
            ASSERT_TRUE(platform::runMainQueueUntil([&] { return shown->isEnabled() == on; }, 30))
                << "the item kept its state";
            platform::drainMainQueue();
            cell = pane->itemCellAtRow(pane->outlineModel()->indexForItem(shown));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->enableButton()->isOn(), on);
            EXPECT_EQ(group->countOfEnabledItems(), on ? enabledBefore + 1 : enabledBefore - 1);
        }
    }
}

}  // namespace
