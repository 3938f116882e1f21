// The item engine's failed files go to the privileged retry: which ones do,
// the consent, and the run's outcome once the retry is over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/PathsGenerator.h"
#include "platform/Dispatch.h"
#include "platform/FileFlags.h"
#include "platform/FileManager.h"
#include "platform/UserDefaults.h"
#include "removal/BashTaskFactory.h"
#include "removal/FinderRemover.h"
#include "removal/HelperMessages.h"
#include "removal/RemovePermanentlyBashScript.h"
#include "removal/UnifiedFileRemover.h"
#include "removal/UnifiedRemover.h"
#include "settings/UserDefaultsSettings.h"
#include "ShellTaskRoutes.h"
#include "support/TempRoot.h"

namespace {

// A file item removed by the shared file remover, as the found-file items are.
struct RemovableFile : UnifiedRemoveFileItem, std::enable_shared_from_this<RemovableFile> {
    explicit RemovableFile(std::string p) : path(std::move(p)) {}
    std::string path;
    // Collects the success flag from each report the remover makes to this item, in order. After a
    // failed ordinary removal and a successful retry it reads {false, true}.
    std::vector<bool> told;
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override {
        // shared_from_this needs the item to be owned by a shared_ptr, as every test here makes it
        // with make_shared. The shared remover then holds the item and reports back through
        // onUnifiedRemoveItemRemoveCompleted.
        UnifiedFileRemover::GetInstance().removeItemWithListener(shared_from_this(), listener);
    }
    void onUnifiedRemoveItemRemoveCompleted(bool success, const std::optional<platform::Error>&) override {
        told.push_back(success);
    }
    std::string getUnifiedRemoveFileItemPath() const override { return path; }
};

// A path reported from outside the program: never retried with privileges.
struct ReportedFile : RemovableFile {
    using RemovableFile::RemovableFile;
    // The check leaves this item out of the retry whether files go to the Trash or are deleted.
    // The run then keeps it in its not-removed list.
    bool isPrivilegedRetryAllowed() const override { return false; }
};

// Its removal neither acts nor calls the listener. It appears only inside an already failed info,
// and the check drops it from the retry.
struct FailingDockItem : UnifiedRemoveDocIconItem {
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>&) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error>&) override {}
    std::string getUnifiedRemoveDocIconItemAppPath() const override { return "/Applications/Acme.app"; }
};

// Like the dock item, it does nothing when removed. It has no session record, only a name.
struct FailingLoginItem : UnifiedRemoveLoginItem {
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>&) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error>&) override {}
    std::optional<SessionLoginItemRecord> getSessionLoginItemRecord() const override { return std::nullopt; }
    std::string getUnifiedRemoveLoginItemName() const override { return "Acme.app"; }
};

// Consent and the resolved items, as the engine would get them.
struct CheckListener : UnifiedRemovedInfoCheckListener {
    explicit CheckListener(bool toTrash, bool consent = true) : toTrash(toTrash), consent(consent) {}
    bool toTrash, consent;
    std::vector<bool> asked;  // the "only applications" flag of each question
    UnifiedRemoveErrorInfos resolved;
    bool isNeedRemoveToTrash() const override { return toTrash; }
    // Answers at once, on the calling thread. A refused consent therefore reaches the check's
    // completion before check() returns.
    void askAboutAbilityToRemoveWithTextAboutRemovingOnlyAppsWithCompletion(bool onlyApps,
                                                                             std::function<void(bool)> c) override {
        asked.push_back(onlyApps);
        c(consent);
    }
    // Appends rather than replaces, so repeated resolutions through the same listener add up.
    void onUnifiedRemoveErrorInfosWasResolvedAndRemoved(const UnifiedRemoveErrorInfos& infos) override {
        resolved.insert(resolved.end(), infos.begin(), infos.end());
    }
};

class RetryAfterTheRun : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_unique<TempRoot>("tester");
        PathsGenerator::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
        // Helper messages raised during a test are dropped by a sink that does nothing. TearDown
        // puts back the null sink.
        setHelperMessageSinkForTesting([](const std::shared_ptr<FileMessage>&) {});
    }
    void TearDown() override {
        // Caught scripts end as not performed, so that no request stays open.
        for (const auto& script : scripts) script.completion(BashTaskExecutionResult{});
        // Lets the callbacks queued by those completions run while the caught scripts' task
        // starter is still the test's own.
        platform::drainMainQueue();
        FinderRemover::setTaskStarterForTesting({});
        setHelperMessageSinkForTesting(nullptr);
        platform::drainMainQueue();
        UserDefaultsSettings::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        PathsGenerator::resetForTesting();
        // The routes were built from the tree, so they are dropped before it.
        routes.reset();
        root.reset();
    }
    // Scripts are caught, never run.
    void catchScripts() {
        // Each factory is kept and never started. Its request stays open until TearDown completes
        // it as not performed.
        FinderRemover::setTaskStarterForTesting([this](const BashTaskFactory& f) { scripts.push_back(f); });
    }
    static std::shared_ptr<UnifiedRemoveErrorInfo> failure(std::shared_ptr<UnifiedRemoveItem> item) {
        // Code 1 marks the first error, so a later check can tell whether the retry replaced it.
        return UnifiedRemoveErrorInfo::initWithItemError(std::move(item), platform::Error{"first", 1, "no", nullptr});
    }
    // A file the ordinary removal cannot take: its folder is locked.
    std::string lockedIn(const std::string& folder, const std::string& name) {
        const std::string path = root->home() + "/" + folder + "/" + name;
        root->write(path, name);
        // The file is written before the folder gets its user-immutable flag. Afterwards no entry
        // can leave the folder by an ordinary removal. EXPECT is used instead of ASSERT because
        // the helper returns a value.
        EXPECT_TRUE(platform::setFileFlags(root->home() + "/" + folder, platform::kUserImmutableFlag));
        return path;
    }
    // Whether the check completed at once.
    bool check(const UnifiedRemoveErrorInfos& infos, const std::shared_ptr<CheckListener>& listener) {
        // The flag lives in a shared_ptr because the completion may run after check() returns,
        // when the stack is gone. True means nothing qualified or consent was refused. False means
        // a script was caught and its request is still open.
        auto completed = std::make_shared<bool>(false);
        UnifiedFileRemover::GetInstance().checkNotRemovedItemsWithListenerWithCompletion(
            infos, listener, [completed] { *completed = true; });
        return *completed;
    }
    // One engine run over the items, to its completion.
    std::shared_ptr<UnifiedRemover> run(const std::vector<std::shared_ptr<UnifiedRemoveItem>>& items) {
        // false asks for the ordinary run, not permanent deletion.
        auto engine = UnifiedRemover::initWithPermanentlyFlag(false);
        bool done = false;
        engine->removeItemsWithListenerCompletion(items, {}, [&] { done = true; });
        // Pumps the main queue until the run's completion sets done, within a bound of 20.
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return done; }, 20));
        return engine;
    }

    std::unique_ptr<TempRoot> root;
    std::unique_ptr<ShellTaskRoutes> routes;
    std::vector<BashTaskFactory> scripts;
};

// The locked file has a known reason to fail. The plain file's removal failed with no such reason,
// so only deleting takes it.
TEST_F(RetryAfterTheRun, OnlyFailedFilesThatTheRetryMayTakeGoToItAfterConsent) {
    catchScripts();
    const std::string locked = lockedIn("Locked", "a.txt");
    root->write(root->home() + "/Plain/b.txt");
    auto lockedFile = std::make_shared<RemovableFile>(locked);
    auto plainFile = std::make_shared<RemovableFile>(root->home() + "/Plain/b.txt");
    auto dock = std::make_shared<FailingDockItem>();
    auto login = std::make_shared<FailingLoginItem>();

    // Dock tiles and login items never go; nothing qualifies: no question.
    auto listener = std::make_shared<CheckListener>(true);
    // Only dock and login failures: nothing is retried and the completion comes at once.
    EXPECT_TRUE(check({failure(dock), failure(login)}, listener));
    EXPECT_TRUE(check({failure(plainFile)}, listener)) << "a file with no known reason is not retried to the Trash";
    EXPECT_TRUE(listener->asked.empty());
    EXPECT_TRUE(scripts.empty());

    // Refused consent: the completion, and no script.
    auto refusing = std::make_shared<CheckListener>(true, false);
    // Refused consent still asks exactly one question, with false, and completes without a script.
    EXPECT_TRUE(check({failure(lockedFile)}, refusing));
    EXPECT_EQ(refusing->asked, std::vector<bool>{false});
    EXPECT_TRUE(scripts.empty());

    // Deleting takes the file of unknown reason too; the question says the
    // candidates are not all applications.
    auto deleting = std::make_shared<CheckListener>(false);
    // Four failures while deleting give one question and one caught script. It holds the two files
    // in the order given, and the dock and login items are dropped. check() returns false because
    // the script's completion waits for TearDown.
    EXPECT_FALSE(check({failure(dock), failure(lockedFile), failure(login), failure(plainFile)}, deleting));
    EXPECT_EQ(deleting->asked, std::vector<bool>{false});
    ASSERT_EQ(scripts.size(), 1u);
    // Deleting mode builds the permanent-removal script, confirmed here by the cast.
    auto script = std::dynamic_pointer_cast<RemovePermanentlyBashScript>(scripts[0].bashScript);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->paths(), (std::vector<std::string>{locked, root->home() + "/Plain/b.txt"}));
}

TEST_F(RetryAfterTheRun, TheQuestionSaysWhenEveryCandidateIsAnApplication) {
    catchScripts();
    root->write("/Applications/Locked/Acme.app/Contents/Info.plist");
    // The folder above the bundle is locked, so the application is a retry candidate. Being the
    // only candidate, it makes the question's flag true.
    ASSERT_TRUE(platform::setFileFlags("/Applications/Locked", platform::kUserImmutableFlag));
    auto app = std::make_shared<RemovableFile>("/Applications/Locked/Acme.app");
    auto listener = std::make_shared<CheckListener>(true);
    check({failure(app)}, listener);
    EXPECT_EQ(listener->asked, std::vector<bool>{true});
}

TEST_F(RetryAfterTheRun, InFinderModeTheFinderScriptMovesTheLockedFileAndTheRunCountsItRemoved) {
    routes = std::make_unique<ShellTaskRoutes>(*root, "com.quorvel.brisqo.tests");
    // Mode 0 selects the Finder route. Its script runs with the user's rights, which is why no
    // prompt is counted below.
    UserDefaultsSettings::GetInstance().removeMode()->setValue(0);
    const std::string path = lockedIn("Locked", "report.txt");
    auto file = std::make_shared<RemovableFile>(path);
    auto engine = run({file});
    EXPECT_FALSE(platform::fileInfo(path));
    EXPECT_EQ(readWholeFile(root->phys(root->home() + "/.Trash/report.txt")), "report.txt");
    // The Finder route clears the folder's lock flag, leaving 0.
    EXPECT_EQ(platform::fileFlags(root->home() + "/Locked"), 0u);
    auto notRemoved = engine->getNotRemovedInfo();
    ASSERT_TRUE(notRemoved);
    EXPECT_TRUE(notRemoved->empty());
    // The retry's success reaches the item as a second report, after the ordinary failure.
    EXPECT_EQ(file->told, (std::vector<bool>{false, true})) << "failed first, then removed by the retry";
    EXPECT_EQ(routes->promptCount(), 0u);
}

// The mode is left as the reset defaults give it, and the retry goes through a prompt. Refusing
// that prompt keeps the engine's own failure.
TEST_F(RetryAfterTheRun, ARefusedPromptLeavesTheFileFailedWithItsFirstError) {
    routes = std::make_unique<ShellTaskRoutes>(*root, "com.quorvel.brisqo.tests");
    routes->refusePrompts(true);
    const std::string path = lockedIn("Locked", "report.txt");
    auto file = std::make_shared<RemovableFile>(path);
    auto engine = run({file});
    EXPECT_TRUE(platform::fileInfo(path));
    EXPECT_EQ(routes->promptCount(), 1u);
    auto notRemoved = engine->getNotRemovedInfo();
    ASSERT_TRUE(notRemoved);
    ASSERT_EQ(notRemoved->size(), 1u);
    EXPECT_EQ((*notRemoved)[0]->item(), file);
    ASSERT_TRUE((*notRemoved)[0]->error());
    // The kept error is the ordinary removal's, code 1, not anything from the refused retry.
    EXPECT_EQ((*notRemoved)[0]->error()->code, 1) << "the ordinary move's EPERM stays";
    // Only the first failure is reported; a refused retry adds no report.
    EXPECT_EQ(file->told, std::vector<bool>{false});
}

}  // namespace

TEST_F(RetryAfterTheRun, AReportedPathThatFailedStaysFailedWithoutAPromptOrAFinderScript) {
    routes = std::make_unique<ShellTaskRoutes>(*root, "com.quorvel.brisqo.tests");
    const std::string reportedPath = lockedIn("Locked", "reported.txt");
    const std::string foundPath = root->home() + "/Locked/found.txt";
    // The folder is unlocked just long enough to add a second file, then locked again. Both files
    // share one locked folder.
    ASSERT_TRUE(platform::setFileFlags(root->home() + "/Locked", 0));
    root->write(foundPath, "found");
    ASSERT_TRUE(platform::setFileFlags(root->home() + "/Locked", platform::kUserImmutableFlag));
    auto reported = std::make_shared<ReportedFile>(reportedPath);

    // Neither mode's retry takes it, deleting or to the Trash.
    for (bool toTrash : {true, false}) {
        auto listener = std::make_shared<CheckListener>(toTrash);
        EXPECT_TRUE(check({failure(reported)}, listener));
        EXPECT_TRUE(listener->asked.empty());
    }
    // One run in each of modes 0 and 1. Each reports the reported file's failure once, which gives
    // {false, false}.
    for (int mode : {0, 1}) {
        UserDefaultsSettings::GetInstance().removeMode()->setValue(mode);
        auto engine = run({reported});
        EXPECT_TRUE(platform::fileInfo(reportedPath)) << mode;
        auto notRemoved = engine->getNotRemovedInfo();
        ASSERT_TRUE(notRemoved);
        ASSERT_EQ(notRemoved->size(), 1u);
        EXPECT_EQ((*notRemoved)[0]->item(), reported);
    }
    EXPECT_EQ(routes->promptCount(), 0u);
    EXPECT_EQ(reported->told, (std::vector<bool>{false, false}));

    // A found file of the same folder in the same run still is retried.
    routes->refusePrompts(true);
    auto found = std::make_shared<RemovableFile>(foundPath);
    run({std::make_shared<ReportedFile>(reportedPath), found});
    EXPECT_EQ(routes->promptCount(), 1u);
}
