// The privileged retry's bookkeeping: one remover per request, the failure
// records of what is gone handed back in list order, then the completion.
// The scripts are caught before they start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/AppNotification.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Root.h"
#include "platform/UserDefaults.h"
#include "removal/BashTaskFactory.h"
#include "removal/FinderRemoveDataInfo.h"
#include "removal/MoveToTrashUsingFinderBashScript.h"
#include "removal/MoveToTrashUsingShellBashScript.h"
#include "removal/RemovePermanentlyBashScript.h"
#include "removal/RootFileRemoveItem.h"
#include "removal/RootFileRemover.h"
#include "settings/UserDefaultsSettings.h"
#include "ShellTaskRoutes.h"
#include "support/TempRoot.h"

namespace {

// Writes down what it hears, in one list with the completion and the
// grant-access notification.
struct Journal : UnifiedRemovedInfoCheckListener {
    // Entries land here in arrival order: "resolved" lines from this listener, plus "completion"
    // and "grant access <code>" lines that the fixture appends.
    std::vector<std::string> events;
    bool isNeedRemoveToTrash() const override { return true; }
    // Confirms at once with true, so no request is held back waiting on a prompt.
    void askAboutAbilityToRemoveWithTextAboutRemovingOnlyAppsWithCompletion(bool,
                                                                             std::function<void(bool)> c) override {
        c(true);
    }
    // One line per call: "resolved" followed by each item's file name, in the order given. An
    // empty list yields just "resolved". The cast assumes every item is a PathOnlyFileItem, as
    // failed() makes them.
    void onUnifiedRemoveErrorInfosWasResolvedAndRemoved(const UnifiedRemoveErrorInfos& infos) override {
        std::string line = "resolved";
        for (const auto& info : infos)
            line += " " + platform::lastPathComponent(
                              std::dynamic_pointer_cast<PathOnlyFileItem>(info->item())->getUnifiedRemoveFileItemPath());
        events.push_back(line);
    }
};

class RootRetry : public ::testing::Test {
protected:
    // Scripts are recorded in started instead of being run. The grant-access observer writes the
    // notification's error code into the journal, or 0 when it carries no error.
    void SetUp() override {
        root = std::make_unique<TempRoot>("tester");
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
        FinderRemover::setTaskStarterForTesting([this](const BashTaskFactory& f) { started.push_back(f); });
        grantToken = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(kShowGrantAccessToControlAppErrorNotificationName), [this](const platform::Notification& n) {
                auto error = AppNotification::GetErrorFromGrantAccessToControlAppErrorNotification(n);
                journal->events.push_back("grant access " + std::to_string(error ? error->code : 0));
            });
    }
    // The observer token goes first so the observer stops writing to the journal. The main queue
    // is drained while the fixture is still alive, so queued blocks run now. The temporary root is
    // removed last.
    void TearDown() override {
        grantToken.reset();
        FinderRemover::setTaskStarterForTesting({});
        platform::drainMainQueue();
        UserDefaultsSettings::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        root.reset();
    }
    // An empty name gives an empty path and writes no file. With create false the path names a
    // missing file in the existing Docs folder. Every item starts with the same first failure,
    // code 13 "denied".
    std::shared_ptr<RootFileRemoveItem> failed(const std::string& name, bool create = true) {
        const std::string path = name.empty() ? "" : root->home() + "/Docs/" + name;
        if (create && !path.empty()) root->write(path, name);
        auto item = std::make_shared<PathOnlyFileItem>(path);
        auto info = UnifiedRemoveErrorInfo::initWithItemError(item, platform::Error{"first", 13, "denied", nullptr});
        return std::make_shared<RootFileRemoveItem>(item, info);
    }
    void request(const std::vector<std::shared_ptr<RootFileRemoveItem>>& items, bool permanently) {
        remover->removePermanentlyListenerCompletion(items, permanently, journal,
                                                     [this] { journal->events.push_back("completion"); });
    }
    // With no codes, errors stays unset rather than holding an empty list. The main queue is
    // drained after the completion so the listener's and the completion's events reach the journal
    // before the test checks them. at() throws if no script was started at that index.
    void deliver(size_t task, bool performed, std::vector<int64_t> codes = {}) {
        BashTaskExecutionResult result;
        result.taskPerformed = performed;
        if (!codes.empty()) {
            result.errors.emplace();
            for (auto code : codes) result.errors->push_back({"com.quorvel.bashtask", code, "refused", nullptr});
        }
        started.at(task).completion(result);
        platform::drainMainQueue();
    }

    std::unique_ptr<TempRoot> root;
    std::shared_ptr<RootFileRemover> remover = RootFileRemover::make();
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::vector<BashTaskFactory> started;
    platform::ObserverToken grantToken;
};

// Mode 0 is set, yet the choice follows only the permanently flag: true takes the delete script,
// false takes the Finder trash script.
TEST_F(RootRetry, DeletingRunsTakeTheDeleteScriptAndTrashRunsTheTrashOneWhateverTheMode) {
    UserDefaultsSettings::GetInstance().removeMode()->setValue(0);
    request({failed("a.txt")}, true);
    request({failed("b.txt")}, false);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<RemovePermanentlyBashScript>(started[0].bashScript));
    EXPECT_TRUE(std::dynamic_pointer_cast<MoveToTrashUsingFinderBashScript>(started[1].bashScript));
    EXPECT_TRUE(started[1].delegate.expired()) << "the retry never asks for the scripts folder";
    EXPECT_EQ(remover->runningRequestCount(), 2u);
    // Each delivered result ends one running request, so the count drops from 2 to 0.
    deliver(0, true);
    deliver(1, true);
    EXPECT_EQ(remover->runningRequestCount(), 0u);
}

TEST_F(RootRetry, WithNothingRemovedTheListenerStillHearsAnEmptyListThenTheCompletionRuns) {
    request({failed("a.txt"), failed("b.txt")}, false);
    // The script reports it did not run. The listener still hears once, with no names, and a.txt
    // is still on disk.
    deliver(0, false);
    EXPECT_EQ(journal->events, (std::vector<std::string>{"resolved", "completion"}));
    EXPECT_TRUE(platform::fileInfo(root->home() + "/Docs/a.txt"));
}

TEST_F(RootRetry, OnlyTheRemovedItemsComeBackInListOrder) {
    request({failed("c.txt"), failed("b.txt"), failed("a.txt")}, true);
    // The test deletes a.txt and c.txt itself, standing in for what the script removed. The result
    // lists "c.txt a.txt", which is request order, not name order, and b.txt is left out.
    ASSERT_TRUE(platform::removeItem(root->home() + "/Docs/a.txt"));
    ASSERT_TRUE(platform::removeItem(root->home() + "/Docs/c.txt"));
    deliver(0, true);
    EXPECT_EQ(journal->events, (std::vector<std::string>{"resolved c.txt a.txt", "completion"}));
}

TEST_F(RootRetry, FinderRefusingControlIsShownOnceBeforeTheRemovedItems) {
    request({failed("a.txt")}, false);
    ASSERT_TRUE(platform::removeItem(root->home() + "/Docs/a.txt"));
    // Two -1743 errors produce one grant-access notification, journaled before the resolved line.
    deliver(0, false, {-1743, -1743});
    EXPECT_EQ(journal->events, (std::vector<std::string>{"grant access -1743", "resolved a.txt", "completion"}));
}

// An item without a path, or whose path is gone before the script is made,
// has nothing to hand to the script; it stays failed and the request ends.
TEST_F(RootRetry, ItemsThatCannotBeReferencedStayFailed) {
    auto noPath = failed("");
    auto vanished = failed("gone.txt", false);
    EXPECT_EQ(noPath->path(), std::nullopt);
    EXPECT_EQ(FinderRemoveDataInfo::buildUsing(noPath), nullptr);
    EXPECT_EQ(FinderRemoveDataInfo::buildUsing(vanished), nullptr) << "its folder exists, the file does not";
    request({noPath, vanished}, false);
    // The completion may be posted to the main queue, so the queue is drained before checking the
    // journal.
    platform::drainMainQueue();
    EXPECT_TRUE(started.empty()) << "nothing is left to hand to a script";
    EXPECT_EQ(journal->events, (std::vector<std::string>{"resolved", "completion"}));
    // With no script started, the request is not left counted as running.
    EXPECT_EQ(remover->runningRequestCount(), 0u);
}

TEST_F(RootRetry, ARecordFollowsItsItemWhenTheScriptMovesIt) {
    auto item = failed("a.txt");
    auto record = FinderRemoveDataInfo::buildUsing(item);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->item(), item);
    EXPECT_EQ(record->path(), root->home() + "/Docs/a.txt");
    // The Trash folder must exist before the move can succeed.
    root->mkdir(root->home() + "/.Trash");
    ASSERT_TRUE(platform::moveItem(record->path(), root->home() + "/.Trash/a.txt"));
    // currentPath reports where the file is now, while path() was read before the move.
    EXPECT_EQ(record->currentPath(), root->home() + "/.Trash/a.txt");
}

}  // namespace
