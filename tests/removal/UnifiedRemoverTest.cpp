// The item engine: one item at a time, throttled progress, the failures it
// keeps and logs, and the end of a run.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "foundation/FileMessage.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/SystemLog.h"
#include "removal/HelperMessages.h"
#include "removal/UnifiedRemover.h"
#include "settings/UserDefaultsSettings.h"
#include "support/IdleApplication.h"
#include "support/ScriptedSheetPresenter.h"
#include "support/TempRoot.h"

namespace {

using Items = UnifiedRemover::Items;

// An item that reports what it is told to, synchronously on the remove queue.
class FakeItem : public virtual UnifiedRemoveItem {
public:
    // Outcome handed to the listener on every report; tests set it false to make the engine treat
    // the item as failed.
    bool succeed = true;
    // Error passed with the outcome; left empty on a failure, the log test shows the engine
    // supplying its own error in its place.
    std::optional<platform::Error> error;
    // Runs inside removeItemWithListener before any report, so a test can move the manual clock or
    // stop the run while the engine is waiting on this item.
    std::function<void()> beforeReport;
    // A value above one lets a test check that the engine ignores a repeated report from one item.
    int reports = 1;  // how many times it reports

    // Atomic because the engine calls the item from its remove queue while the test thread reads
    // these counts.
    std::atomic<int> removeCalls{0};
    std::atomic<int> completedCalls{0};
    std::atomic<bool> lastResult{false};

    // Counts the call, runs the hook, then reports synchronously, so the engine has the result
    // before this call returns; passing self() lets the engine match the report to the item it
    // handed out.
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override {
        ++removeCalls;
        if (beforeReport) beforeReport();
        for (int i = 0; i < reports; ++i) listener->onUnifiedItemRemoveCompletedWithError(self(), succeed, error);
    }
    // The engine's final word on this item; the repeat-report test expects one call here even when
    // the item reported twice.
    void onUnifiedRemoveItemRemoveCompleted(bool success, const std::optional<platform::Error>&) override {
        ++completedCalls;
        lastResult = success;
    }
    // Locks m_self to give the owning pointer; it is empty unless the item was built through make
    // below.
    std::shared_ptr<UnifiedRemoveItem> self() { return m_self.lock(); }
    // Weak so the item does not keep itself alive; make fills it in right after construction.
    std::weak_ptr<UnifiedRemoveItem> m_self;
};

// Adds a path, which makes a failure of this kind write a system log line, as the log test checks.
class FakeFileItem : public FakeItem, public UnifiedRemoveFileItem {
public:
    explicit FakeFileItem(std::string path) : path(std::move(path)) {}
    std::string getUnifiedRemoveFileItemPath() const override { return path; }
    std::string path;
};

// Both a file item and a Dock icon item; the log test expects no line for it although it is a file
// item too.
class FakeDockItem : public FakeFileItem, public UnifiedRemoveDocIconItem {
public:
    using FakeFileItem::FakeFileItem;
    std::string getUnifiedRemoveDocIconItemAppPath() const override { return path; }
};

// Login item variant that, like the Dock item, fails without a system log line despite also being
// a file item.
class FakeLoginItem : public FakeFileItem, public UnifiedRemoveLoginItem {
public:
    using FakeFileItem::FakeFileItem;
    std::optional<SessionLoginItemRecord> getSessionLoginItemRecord() const override { return std::nullopt; }
    std::string getUnifiedRemoveLoginItemName() const override { return path; }
};

// Every fake is built here so that self() yields a real pointer; a fake built with plain
// make_shared would report an empty item pointer to the engine.
template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    auto item = std::make_shared<T>(std::forward<Args>(args)...);
    item->m_self = item;
    return item;
}

// Keeps every progress batch in order and fails the test if one arrives off the main thread.
class ProgressRecorder : public UnifiedRemoverProgressListener {
public:
    void onUnifiedRemoverDidRemoveItems(const std::shared_ptr<UnifiedRemover>&,
                                        const std::vector<std::shared_ptr<UnifiedRemoveItem>>& items) override {
        EXPECT_TRUE(platform::isMainThread());
        reports.push_back(items);
    }
    std::vector<std::vector<std::shared_ptr<UnifiedRemoveItem>>> reports;
};

class UnifiedRemoverTest : public ::testing::Test {
protected:
    // Routes system log lines and helper commands into vectors, guarded by the mutex because the
    // sinks may be called from the engine's queues rather than the test thread.
    void SetUp() override {
        platform::setSystemLogSinkForTesting([this](const std::string& line) {
            std::lock_guard lock(mutex);
            logLines.push_back(line);
        });
        setHelperMessageSinkForTesting([this](const std::shared_ptr<FileMessage>& message) {
            std::lock_guard lock(mutex);
            // Keeps only the message's command key; a message without one is stored as an empty
            // string.
            auto command = platform::plistString(*message->data(), "command");
            commands.push_back(command.value_or(""));
        });
    }
    // Clears both sinks and the clock, so a later test neither writes into this destroyed fixture
    // nor inherits a manual clock.
    void TearDown() override {
        platform::setSystemLogSinkForTesting(nullptr);
        setHelperMessageSinkForTesting(nullptr);
        platform::setClock(nullptr);
    }

    // Runs the engine to its completion on the main queue.
    void run(const std::shared_ptr<UnifiedRemover>& remover, Items items) {
        // Snapshot of the count so run can be called more than once per fixture, as the stop test
        // does.
        const int before = completions;
        remover->removeItemsWithListenerCompletion(std::move(items), progress, [this] { ++completions; });
        // The completion is counted on the main queue, so the test pumps that queue until the
        // count rises, failing if the timeout of 30 passes first.
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return completions > before; }, 30));
        // Drains work queued after the completion, so late progress reports are recorded before
        // the assertions read them.
        platform::drainMainQueue();
    }

    std::mutex mutex;
    std::vector<std::string> logLines;
    std::vector<std::string> commands;
    std::shared_ptr<ProgressRecorder> progress = std::make_shared<ProgressRecorder>();
    int completions = 0;
    TempRoot root;
};

}  // namespace

// An empty list still produces one empty progress batch, one clear-exclude-paths helper command,
// an empty rather than absent failure list, and no log line.
TEST_F(UnifiedRemoverTest, AnEmptyListReportsOnceSendsTheClearCommandAndCompletes) {
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false);
    run(remover, {});
    ASSERT_EQ(progress->reports.size(), 1u);
    EXPECT_TRUE(progress->reports[0].empty());
    EXPECT_EQ(commands, std::vector<std::string>{"clear-exclude-paths"});
    EXPECT_EQ(completions, 1);
    // Non-null means the run has published its results; empty means nothing failed.
    ASSERT_TRUE(remover->getNotRemovedInfo());
    EXPECT_TRUE(remover->getNotRemovedInfo()->empty());
    EXPECT_TRUE(logLines.empty());
}

// A start without a list is ignored and never completes, and a start after a real run is ignored
// too, so only the run with first counts.
TEST_F(UnifiedRemoverTest, OnlyTheFirstStartWithAListCounts) {
    auto remover = UnifiedRemover::initWithPermanentlyFlag(true);
    auto first = make<FakeItem>();
    auto second = make<FakeItem>();
    // This completion adds 100, so the expected count of exactly 1 shows it never fired.
    remover->removeItemsWithListenerCompletion(std::nullopt, {}, [this] { completions += 100; });
    run(remover, {first});
    int laterCompletions = 0;
    remover->removeItemsWithListenerCompletion(Items{second}, {}, [&] { ++laterCompletions; });
    // Pumps the main queue for 0.2 with a predicate that never holds, giving an ignored start time
    // to do anything it wrongly would.
    platform::runMainQueueUntil([] { return false; }, 0.2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(laterCompletions, 0);
    EXPECT_EQ(first->removeCalls, 1);
    EXPECT_EQ(second->removeCalls, 0);
}

// Items finish at 0.4, 0.8 and 1.2 seconds on the manual clock: the first two fall inside the
// first second and are held back, the third passes it and flushes all three as one batch, and the
// forced final report has nothing left, so it is empty.
TEST_F(UnifiedRemoverTest, ProgressIsReportedAtMostOnceASecondThenOnceForced) {
    auto clock = std::make_shared<platform::ManualClock>();
    platform::setClock(clock);
    const auto start = clock->now();
    Items items;
    for (double at : {0.4, 0.8, 1.2}) {
        auto item = make<FakeItem>();
        // Moves the clock just before the item reports, so the engine sees the new time when it
        // handles that report.
        item->beforeReport = [clock, start, at] {
            clock->set(start + std::chrono::duration_cast<platform::TimePoint::duration>(platform::Seconds(at)));
        };
        items.push_back(item);
    }
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false);
    run(remover, items);
    ASSERT_EQ(progress->reports.size(), 2u);
    EXPECT_EQ(progress->reports[0], items);
    EXPECT_TRUE(progress->reports[1].empty());
}

// The failure list stays null while the run is finishing and appears only when the main queue runs
// and the completion fires.
TEST_F(UnifiedRemoverTest, FailuresArePublishedOnlyOnceTheRunHasFinished) {
    auto good = make<FakeItem>();
    auto bad = make<FakeItem>();
    bad->succeed = false;
    bad->error = platform::Error{"Test", 5, "no", nullptr};
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false);
    remover->removeItemsWithListenerCompletion(Items{good, bad}, progress, [this] { ++completions; });
    // The last item has failed, but the main queue has not published yet.
    ASSERT_TRUE(waitUntil([&] { return bad->completedCalls == 1; }));
    // A short grace period, so a publish made off the main queue would have time to show up before
    // the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(remover->getNotRemovedInfo());
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return completions > 0; }, 30));
    auto infos = remover->getNotRemovedInfo();
    ASSERT_TRUE(infos);
    ASSERT_EQ(infos->size(), 1u);
    // Only the failed item is kept, together with the error it reported, code 5.
    EXPECT_EQ((*infos)[0]->item(), bad);
    EXPECT_EQ((*infos)[0]->error()->code, 5);
    // Each item heard its own outcome through onUnifiedRemoveItemRemoveCompleted: true for good,
    // false for bad.
    EXPECT_TRUE(good->lastResult);
    EXPECT_FALSE(bad->lastResult);
}

// All five failures are kept, but only the three plain file items log; the Dock and login items,
// although they are file items too, stay out of the system log.
TEST_F(UnifiedRemoverTest, OnlyFailedFileItemsWriteASystemLogLineAndEveryFailureHasAReason) {
    // Attached under the first case's error, so its log line carries the underlying error after
    // the main one.
    auto underlying = std::make_shared<platform::Error>(platform::Error{"NSPOSIXErrorDomain", 13, "Permission denied", nullptr});
    struct Case {
        std::shared_ptr<FakeItem> item;
        std::optional<platform::Error> error;
    };
    const Case cases[] = {
        {make<FakeFileItem>("/Users/tester/a"), platform::Error{"NSCocoaErrorDomain", 513, "not allowed", underlying}},
        {make<FakeFileItem>("/Users/tester/b"), platform::Error{"NSCocoaErrorDomain", 4, "gone", nullptr}},
        {make<FakeFileItem>("/Users/tester/c"), std::nullopt},
        {make<FakeDockItem>("/Applications/D.app"), platform::Error{"Dock", 1, "x", nullptr}},
        {make<FakeLoginItem>("Login"), platform::Error{"com.quorvel.loginitemsremover", 2, "y", nullptr}},
    };
    Items items;
    for (const auto& c : cases) {
        // Every case fails; only the error and the item kind differ.
        c.item->succeed = false;
        c.item->error = c.error;
        items.push_back(c.item);
    }
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false);
    run(remover, items);
    // All five land in the failure list, whatever their kind and whether or not they gave an
    // error.
    EXPECT_EQ(remover->getNotRemovedInfo()->size(), 5u);
    EXPECT_EQ(logLines,
              (std::vector<std::string>{
                  "try remove \"/Users/tester/a\" ended with error Error Domain=NSCocoaErrorDomain Code=513 "
                  "\"not allowed\"; underlyingError Error Domain=NSPOSIXErrorDomain Code=13 \"Permission denied\"",
                  "try remove \"/Users/tester/b\" ended with error Error Domain=NSCocoaErrorDomain Code=4 \"gone\"",
                  // A failure whose remover gave no reason still says it failed.
                  "try remove \"/Users/tester/c\" ended with error Error Domain=BrisqoRemovalFailed Code=1 "
                  "\"The item could not be removed; its remover gave no reason.\""}));
    const auto failed = remover->getNotRemovedInfo();
    // Case c reported no error, yet its entry carries the engine's substitute error, so no entry
    // is without one.
    for (const auto& info : *failed) EXPECT_TRUE(info->error()) << "a failure without a reason";
}

TEST_F(UnifiedRemoverTest, StopEndsTheHandOutAndTheRunStillCompletes) {
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false);
    auto first = make<FakeItem>();
    auto second = make<FakeItem>();
    // Held weakly: the run holds its items, and an item holding the run would keep both alive.
    first->beforeReport = [weak = std::weak_ptr<UnifiedRemover>(remover)] {
        // Stops the run while the first item is being removed: that item still finishes, no
        // further item is handed out, and the run still completes and sends the clear command.
        if (auto running = weak.lock()) running->stop();
    };
    run(remover, {first, second});
    EXPECT_EQ(first->removeCalls, 1);
    EXPECT_EQ(second->removeCalls, 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(commands, std::vector<std::string>{"clear-exclude-paths"});

    // A remover stopped before it starts removes nothing but still calls its completion, which
    // takes the shared count to two.
    auto stoppedEarly = UnifiedRemover::initWithPermanentlyFlag(false);
    stoppedEarly->stop();
    auto untouched = make<FakeItem>();
    run(stoppedEarly, {untouched});
    EXPECT_EQ(untouched->removeCalls, 0);
    EXPECT_EQ(completions, 2);
}

// twice reports two results; the second must be ignored, so twice hears one completion and each
// later item runs once, rather than two items being handed out on one completion.
TEST_F(UnifiedRemoverTest, AnItemThatReportsTwiceDoesNotHandOutTwoItems) {
    auto twice = make<FakeItem>();
    twice->reports = 2;
    auto next = make<FakeItem>();
    auto last = make<FakeItem>();
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false);
    run(remover, {twice, next, last});
    EXPECT_EQ(twice->completedCalls, 1);
    EXPECT_EQ(next->removeCalls, 1);
    EXPECT_EQ(last->removeCalls, 1);
}

namespace {

// Stands in for the target's listener, recording each report and asking for removal to the trash.
class TargetListener : public UnifiedRemoveItemListener {
public:
    // The multi-item remover is expected to pass this answer on as its own.
    bool isNeedRemoveToTrash() const override { return true; }
    void onUnifiedItemRemoveCompletedWithError(const std::shared_ptr<UnifiedRemoveItem>& item, bool success,
                                               const std::optional<platform::Error>& error) override {
        results.push_back({item, success, error});
    }
    struct Result {
        std::shared_ptr<UnifiedRemoveItem> item;
        bool success;
        std::optional<platform::Error> error;
    };
    std::vector<Result> results;
};

}  // namespace

// The multi-item remover works through its parts while it is being constructed and reports once
// for the target: a failing part ends it with that part's error, and having no parts counts as
// success.
TEST_F(UnifiedRemoverTest, AMultiItemRemoverReportsForItsTargetOnce) {
    struct Case {
        std::vector<bool> parts;
        bool success;
    };
    const Case cases[] = {
        {{true, false, true}, false},  // the second part's error, nothing more after it
        {{true, true}, true},
        {{}, true},  // nothing to remove
    };
    for (const auto& c : cases) {
        auto listener = std::make_shared<TargetListener>();
        auto target = make<FakeItem>();
        std::vector<std::shared_ptr<UnifiedRemoveItem>> parts;
        for (size_t i = 0; i < c.parts.size(); ++i) {
            auto part = make<FakeItem>();
            part->succeed = c.parts[i];
            // The error code is the part's index, so the reported code shows which part stopped
            // the run; in the first case that is index 1.
            if (!c.parts[i]) part->error = platform::Error{"Part", int64_t(i), "failed", nullptr};
            parts.push_back(part);
        }
        auto remover =
            UnifiedMultiItemRemover::initWithTargetListenerTargetRemoveItemAndItemsToBeRemoved(listener, target, parts);
        // Checked right after construction, because the fake parts report synchronously and the
        // result is already in.
        ASSERT_EQ(listener->results.size(), 1u);
        EXPECT_EQ(listener->results[0].item, target);
        EXPECT_EQ(listener->results[0].success, c.success);
        if (!c.success) {
            ASSERT_TRUE(listener->results[0].error);
            EXPECT_EQ(listener->results[0].error->code, 1);
        }
        // wasCalled holds even for the case with no parts.
        EXPECT_TRUE(remover->wasCalled());
        EXPECT_TRUE(remover->isNeedRemoveToTrash());
    }
}

namespace {

// The Finder mode's settings, restored afterwards.
class ConsentTest : public UnifiedRemoverTest {
protected:
    // Restores mode 1, the mode that consents at once, and clears both Finder alert flags, because
    // the settings singleton outlives each test.
    void TearDown() override {
        auto& settings = UserDefaultsSettings::GetInstance();
        settings.removeMode()->setValue(1);
        settings.setWasConfirmationFinderAlertShown(false);
        settings.setDontShowConfirmationFinderAlert(false);
        UnifiedRemoverTest::TearDown();
    }
    // Asks, then pumps the main queue until the answer arrives; the completion is expected off the
    // main thread, and the result stays empty if the timeout passes.
    std::optional<bool> ask(const std::shared_ptr<UnifiedRemover>& remover, bool onlyApps) {
        std::optional<bool> answer;
        std::atomic<bool> answered{false};
        remover->askAboutAbilityToRemoveWithTextAboutRemovingOnlyAppsWithCompletion(onlyApps, [&](bool ok) {
            EXPECT_FALSE(platform::isMainThread());
            answer = ok;
            answered = true;
        });
        platform::runMainQueueUntil([&] { return answered.load(); }, 30);
        return answer;
    }
};

}  // namespace

// Mode 1 consents inside the call; mode 0 asks only when a window is set, and once suppression is
// ticked it consents without a sheet.
TEST_F(ConsentTest, OnlyTheFinderModeAsksAndOnlyOnAWindow) {
    auto& settings = UserDefaultsSettings::GetInstance();
    auto sheets = ScriptedSheetPresenter::install();
    auto window = makeTestWindow();
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false);

    // The shell mode consents at once, on the calling queue.
    settings.removeMode()->setValue(1);
    bool shellAnswer = false;
    // Mode 1 answers inside the call, so the flag is set without pumping any queue.
    remover->askAboutAbilityToRemoveWithTextAboutRemovingOnlyAppsWithCompletion(false, [&](bool ok) { shellAnswer = ok; });
    EXPECT_TRUE(shellAnswer);

    // Mode 0 with no window set consents without showing a sheet.
    settings.removeMode()->setValue(0);
    EXPECT_EQ(ask(remover, true), true);  // no window
    EXPECT_TRUE(sheets->alertsShown.empty());

    remover->setWindowForFinderAlert(window);
    std::optional<bool> answer;
    std::atomic<bool> answered{false};
    // Pumps until a sheet is open, then returns with the answer still pending, so the test can
    // inspect the sheet and answer it.
    auto askOnWindow = [&](bool onlyApps) {
        answered = false;
        remover->askAboutAbilityToRemoveWithTextAboutRemovingOnlyAppsWithCompletion(onlyApps, [&](bool ok) {
            answer = ok;
            answered = true;
        });
        platform::runMainQueueUntil([&] { return !sheets->openAlerts.empty(); }, 30);
    };
    askOnWindow(true);
    ASSERT_EQ(sheets->openAlerts.size(), 1u);
    EXPECT_EQ(sheets->openAlerts[0].alert.messageText, "Uninstalling Applications");
    EXPECT_FALSE(sheets->openAlerts[0].alert.suppressionTitle);  // not on the first showing
    // Any button other than the first declines the removal.
    sheets->answer(platform::kAlertFirstButtonReturn + 1);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return answered.load(); }, 30));
    EXPECT_EQ(answer, false);

    askOnWindow(false);
    ASSERT_EQ(sheets->openAlerts.size(), 1u);
    EXPECT_EQ(sheets->openAlerts[0].alert.messageText, "Items Removal");
    EXPECT_TRUE(sheets->openAlerts[0].alert.suppressionTitle);
    // Answers with the first button and the suppression box ticked, which consents and stops the
    // next ask from showing a sheet.
    sheets->answer(platform::kAlertFirstButtonReturn, true);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return answered.load(); }, 30));
    EXPECT_EQ(answer, true);

    // Suppressed: yes without a sheet.
    EXPECT_EQ(ask(remover, false), true);
    // Still two sheets: the third ask was answered from the suppression setting.
    EXPECT_EQ(sheets->alertsShown.size(), 2u);
}
