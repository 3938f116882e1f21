// The applications list over the real list controller on the sample Mac:
// it follows removals it did not make itself, and a search keeps the row the
// user chose.
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "OnboardingFixture.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/MultyStepRemover.h"
#include "lists/AppsListVC.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "support/SampleMacMainWindow.h"

namespace {

class SampleMacListTest : public OnboardingTest {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(SampleMacMainWindow::prepare(m_bundle.root(), &error)) << error;
        ASSERT_TRUE(screen.open());
        home = "/Users/" + m_bundle.root().userName();
    }
    void TearDown() override { screen.close(); }

    static AppsContainerPtr entryOf(const std::string& bundle) {
        return AppsListManager::GetInstance().findAppItemByAppPath(bundle);
    }
    static bool listed(const AppsContainerPtr& entry) {
        return entry && AppsListManager::GetInstance().getList()->isContainsAppItem(entry);
    }
    // A removal run of another window (the one the helper's message opens)
    // ends: it names none of the list's items.
    static void runElsewhereEnds() {
        bool done = false;
        MultyStepRemover::init()->startUsingCompletion(nullptr, [&] { done = true; });
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return done; }, 30));
        platform::drainMainQueue();
    }

    SampleMacMainWindow screen;
    std::string home;
};

// Photo Lab removed with all its files by the helper's window, Fox Browser
// moved to the Trash by the user: once a run ends, neither stays listed with
// its old files, without anyone clicking its row.
TEST_F(SampleMacListTest, TheListDropsWhatARemovalElsewhereTookAway) {
    const auto photo = entryOf("/Applications/Photo Lab.app");
    const auto fox = entryOf("/Applications/Fox Browser.app");
    const auto editor = entryOf("/Applications/Editor.app");
    ASSERT_TRUE(listed(photo) && listed(fox) && listed(editor));

    std::vector<std::string> photoFiles;
    photo->getDependencies()->iterateAllDependencyItemsWithBlock(
        [&](const std::shared_ptr<AppDependencyItem>& item) { photoFiles.push_back(item->getPath()); });
    ASSERT_FALSE(photoFiles.empty());
    for (const auto& path : photoFiles)
        if (platform::fileExists(path)) ASSERT_TRUE(platform::removeItem(path)) << path;
    ASSERT_TRUE(platform::moveItem("/Applications/Fox Browser.app", home + "/.Trash/Fox Browser.app"));

    runElsewhereEnds();
    EXPECT_FALSE(listed(photo)) << "every file of it is gone";
    EXPECT_FALSE(listed(fox)) << "its application is in the Trash";
    EXPECT_TRUE(listed(editor)) << "what is still there stays";
}

// A search selects the first match when nothing is selected;
// a row the user chose and that stays shown is never replaced, and clearing
// the text keeps whatever is selected.
TEST_F(SampleMacListTest, ASearchKeepsTheChosenRowWhileItIsShown) {
    AppsListVC* list = screen.list();
    ASSERT_NE(list, nullptr);
    QLineEdit* search = list->searchTextField;
    ASSERT_NE(search, nullptr);
    // The suite's row (a search for "stu" shows it and both members).
    AppsContainerPtr draw;
    AppsListManager::GetInstance().getList()->iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool& stop) {
        if (entry && entry->isGroupContainer() && entry->displayName() == "Studio Suite") {
            draw = entry;
            stop = true;
        }
    });
    ASSERT_TRUE(draw);
    list->setSelectedAppItem(draw);
    platform::drainMainQueue();
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("stu"));
    platform::drainMainQueue();
    EXPECT_EQ(list->getSelectedAppItem(), draw) << "still shown: still selected";
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    platform::drainMainQueue();
    EXPECT_EQ(list->getSelectedAppItem(), draw) << "clearing the text keeps the selection";
}

}  // namespace
