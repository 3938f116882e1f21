/*
 * Drives one removal run as two chains of asynchronous steps. The first chain prepares the items,
 * asks about running applications, adds unlocking and runs the before-remove script. The second
 * chain starts after the item pass: it unloads the launchd jobs of removed files, removes empty
 * folders, lets the Dock changer work with the after-remove script, runs that script and finishes.
 * finish is the single exit. It is reached from a cancel in the alert, from a before-remove script
 * that was not performed, or from the end of the second chain, and a flag makes it run once. Every
 * step captures a shared pointer to the remover, which keeps the remover alive until the chains
 * end.
 */
#include "leftovers/MultyStepRemover.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "foundation/AppNotification.h"
#include "foundation/ChainMethod.h"
#include "leftovers/AppDependencyLaunchJobItem.h"
#include "leftovers/ExtensionsRemovalRunFinish.h"
#include "leftovers/LaunchdJobsOfRemovedFiles.h"
#include "leftovers/RemoveAccumulator.h"
#include "leftovers/UnifiedEmptyFolderRemover.h"
#include "platform/Dispatch.h"
#include "platform/Root.h"
#include "removal/BashSudoLauncher.h"
#include "removal/BashTaskFactory.h"
#include "removal/BashTasksManager.h"
#include "removal/CustomBashScript.h"
#include "removal/DockChanger.h"
#include "removal/ListChangeJournal.h"
#include "removal/RemoveDataCollector.h"
#include "removal/UnifiedRemover.h"

namespace {

// Function-local statics are created on first use, so the starter and its mutex need no particular
// static initialisation order.
std::mutex& starterMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<void(const BashTaskFactory&)>& testStarter() {
    static std::function<void(const BashTaskFactory&)> starter;
    return starter;
}

}  // namespace

// While a starter is installed, runScript hands it the prepared factory instead of starting the
// factory. Installing an empty function restores normal starting.
void MultyStepRemover::setTaskStarterForTesting(std::function<void(const BashTaskFactory&)> starter) {
    std::lock_guard lock(starterMutex());
    testStarter() = std::move(starter);
}

MultyStepRemover::MultyStepRemover(Private)
    : m_accumulator(std::make_shared<RemoveAccumulator>()),
      m_compoundBashScriptBeforeRemove(std::make_shared<CompoundBashScript>()),
      m_compoundBashScriptAfterRemove(std::make_shared<CompoundBashScript>()) {}

// The remover is always created through make_shared, because every step depends on
// shared_from_this.
std::shared_ptr<MultyStepRemover> MultyStepRemover::init() { return std::make_shared<MultyStepRemover>(Private{}); }

void MultyStepRemover::startUsingCompletion(std::shared_ptr<MultyStepRemoverData> data,
                                            std::function<void()> completion) {
    // A remover runs only once. A second call is ignored, and its completion is never called.
    if (m_used) return;
    m_used = true;
    // The run's root tasks share one helper (one prompt), which ends with the run.
    m_rootHelperHold = BashTasksManager::shared().sudoLauncher()->holdForRun();
    m_data = std::move(data);
    m_completion = std::move(completion);
    // Later steps append to the very scripts the model filled.
    if (m_data && m_data->compoundBashScriptBeforeRemove)
        m_compoundBashScriptBeforeRemove = m_data->compoundBashScriptBeforeRemove;
    if (m_data && m_data->compoundBashScriptAfterRemove)
        m_compoundBashScriptAfterRemove = m_data->compoundBashScriptAfterRemove;

    auto self = shared_from_this();
    auto chain = ChainMethod::create();
    chain->add([self](ChainMethod::Completion next) {
             self->prepare();
             next();
         })
        .add([self](ChainMethod::Completion next) { self->closeRunningApplications(false, std::move(next)); })
        .add([self](ChainMethod::Completion next) {
            // Deleting needs no unlocking.
            if (self->m_data && self->m_data->unifiedRemoverUsePermanentRemoveForFiles) return next();
            self->m_accumulator->lockedFilesManager()->addUnlockScriptToCompletion(
                self->m_compoundBashScriptBeforeRemove, next);
        })
        .add([self](ChainMethod::Completion) {
            // This step never calls its completion. Control leaves the chain, either to
            // startItemPass (and from there to runSecondChain) or to finish. An empty
            // before-script starts no bash task at all.
            if (self->m_compoundBashScriptBeforeRemove->isEmpty()) return self->startItemPass();
            self->runScript(self->m_compoundBashScriptBeforeRemove, [self](BashTaskExecutionResult result) {
                self->m_beforeRemoveResult = result;
                // Not performed: nothing was unlocked or closed, so nothing
                // is touched. A script that ran but failed does not stop it.
                if (result.taskPerformed)
                    self->startItemPass();
                else
                    self->finish();
            });
        });
    chain->start();
}

void MultyStepRemover::prepare() {
    if (!m_data || !m_data->unifiedRemoverItems) return;
    for (const auto& item : *m_data->unifiedRemoverItems) {
        if (!item) continue;
        item->onUnifiedRemoverPrepareForRemove(m_accumulator);
        // Only file items feed the launchd job record. They are read here, before the pass, while
        // the files still exist.
        if (auto file = std::dynamic_pointer_cast<UnifiedRemoveFileItem>(item))
            m_accumulator->launchdJobs()->addFileOfRun(file->getUnifiedRemoveFileItemPath());
    }
}

void MultyStepRemover::closeRunningApplications(bool suggestTermination, std::function<void()> next) {
    if (!m_data) return next();
    auto self = shared_from_this();
    m_accumulator->preremoveAlertManager()->showAlertWithSheetWindowSuggestTerminationCompletion(
        m_data->windowForFinderAlert, suggestTermination,
        [self, next = std::move(next)](PreremovalCloseAlertResponse response) mutable {
            // continueRemoval shows the alert again, this time suggesting termination. cancel ends
            // the run through finish before anything is removed. terminate appends the kill
            // script, so the before-remove script closes the applications. Any other answer lets
            // the run go on.
            switch (response) {
            case PreremovalCloseAlertResponse::terminate:
                self->m_compoundBashScriptBeforeRemove->append(
                    self->m_accumulator->preremoveAlertManager()->buildKillScript());
                return next();
            case PreremovalCloseAlertResponse::cancel:
                return self->finish();
            case PreremovalCloseAlertResponse::continueRemoval:
                return self->closeRunningApplications(true, std::move(next));
            default:
                return next();
            }
        });
}

void MultyStepRemover::runScript(const std::shared_ptr<CompoundBashScript>& script,
                                 std::function<void(BashTaskExecutionResult)> completion) {
    BashTaskFactory factory(script);
    // The factory's delegate requests come back to this remover, which answers them in
    // appleScriptsManagerNeedAccessToScriptsFolderWithFolder.
    factory.delegate = std::static_pointer_cast<AppleScriptsManager2Delegate>(shared_from_this());
    factory.completion = std::move(completion);
    // The starter is copied under the lock and called outside it. A starter that installs another
    // starter therefore does not block on the mutex.
    std::function<void(const BashTaskFactory&)> starter;
    {
        std::lock_guard lock(starterMutex());
        starter = testStarter();
    }
    if (starter)
        starter(factory);
    else
        factory.start();
}

void MultyStepRemover::startItemPass() {
    if (!m_data) return runSecondChain();
    // The remover is kept in a member so that stop() can reach it during the pass.
    m_unifiedRemover = UnifiedRemover::initWithPermanentlyFlag(m_data->unifiedRemoverUsePermanentRemoveForFiles);
    m_unifiedRemover->setWindowForFinderAlert(m_data->windowForFinderAlert);
    // The journal is begun before any removal, so the load state of jobs is read while they are
    // still loaded.
    journalListChanges();
    auto self = shared_from_this();
    m_unifiedRemover->removeItemsWithListenerCompletion(m_data->unifiedRemoverItems,
                                                        m_data->unifiedRemoverProgressListener,
                                                        [self] { self->runSecondChain(); });
}

void MultyStepRemover::journalListChanges() {
    if (!m_data || !m_data->unifiedRemoverItems) return;
    using Change = ListChangeJournal::Change;
    using Kind = ListChangeJournal::Kind;
    const auto& items = *m_data->unifiedRemoverItems;
    std::set<std::string> runFiles;
    for (const auto& item : items)
        if (auto file = asUnifiedRemoveFileItem(item)) runFiles.insert(platform::normalizePath(file->getUnifiedRemoveFileItemPath()));
    std::vector<Change> changes;
    auto jobChanges = [&](const std::string& path, const std::string& label) {
        std::vector<Change> found;
        if (LaunchdJobsOfRemovedFiles::isLoadedForUser(label)) found.push_back(Change{Kind::UserJob, path, label, 0});
        if (LaunchdJobsOfRemovedFiles::isLoadedForSystem(label)) found.push_back(Change{Kind::SystemJob, path, label, 0});
        return found;
    };
    // The changes each item makes when it is removed: those of the items
    // that follow an application of the run, which go after its bundle.
    auto byItem = std::make_shared<std::map<const UnifiedRemoveItem*, std::vector<Change>>>();
    for (const auto& item : items) {
        if (!item) continue;
        std::optional<std::string> followed;
        // Only the first application of the run that an item follows is used. An item that follows
        // none of the run's applications adds no journaled change.
        for (const auto& app : item->applicationsWhoseRemovalItFollows())
            if (!followed && runFiles.count(platform::normalizePath(app))) followed = platform::normalizePath(app);
        if (!followed) continue;
        std::vector<Change> made;
        if (auto job = std::dynamic_pointer_cast<AppDependencyLaunchJobItem>(item)) {
            made = jobChanges(platform::normalizePath(job->jobPath()), job->label());
        } else if (auto dock = std::dynamic_pointer_cast<UnifiedRemoveDocIconItem>(item)) {
            made.push_back(Change{Kind::DockTile, platform::normalizePath(dock->getUnifiedRemoveDocIconItemAppPath()), "", 0});
        } else if (auto login = std::dynamic_pointer_cast<UnifiedRemoveLoginItem>(item)) {
            auto record = login->getSessionLoginItemRecord();
            // A login-item change is keyed by the followed application's path. It uses the session
            // record's name and ID when a record exists; otherwise it uses the item's name with ID
            // 0.
            made.push_back(Change{Kind::LoginItem, *followed,
                                  record ? record->displayName : login->getUnifiedRemoveLoginItemName(),
                                  record ? record->uniqueID : 0});
        }
        if (made.empty()) continue;
        changes.insert(changes.end(), made.begin(), made.end());
        (*byItem)[item.get()] = std::move(made);
    }
    // The jobs of the job files and helpers that go, unloaded after the pass.
    for (const auto& job : m_accumulator->launchdJobs()->jobs())
        for (auto& change : jobChanges(platform::normalizePath(job.path), job.label)) changes.push_back(std::move(change));
    m_listJournal = ListChangeJournal::begin(changes);
    // When begin yields no journal, no observer is set. The later noteMade calls in runSecondChain
    // are then skipped by their null checks.
    if (!m_listJournal) return;
    // The observer captures the journal and the map by value, so both stay alive for as long as
    // the observer holds them.
    m_unifiedRemover->setRemovedItemObserver([journal = m_listJournal, byItem](const std::shared_ptr<UnifiedRemoveItem>& item) {
        auto it = byItem->find(item.get());
        if (it == byItem->end()) return;
        for (const auto& change : it->second) journal->noteMade(change);
    });
}

void MultyStepRemover::runSecondChain() {
    auto self = shared_from_this();
    auto chain = ChainMethod::create();
    chain->add([self](ChainMethod::Completion next) {
             // A job whose file went is ended too, not left loaded until the next log-in.
             self->m_accumulator->launchdJobs()->unloadJobsOfRemovedFiles(
                 [](std::vector<std::string> command, bool asRoot, std::function<void(bool)> done) {
                     // The domain flag decides which CustomBashScript call carries the launchctl
                     // command. System-domain jobs go through the launch-agent call, and
                     // user-domain jobs go through the login-items call.
                     if (asRoot)
                         CustomBashScript::changeLaunchAgentByCodeWithCompetion(std::move(command), std::move(done));
                     else
                         CustomBashScript::changeLoginItemsByCodeWithCompetion(std::move(command), std::move(done));
                 },
                 [self, next = std::move(next)] {
                     // A job still loaded was not unloaded (its list held past
                     // the bound, a refused request): its change stays due.
                     if (self->m_listJournal)
                         for (const auto& job : self->m_accumulator->launchdJobs()->jobs()) {
                             const std::string path = platform::normalizePath(job.path);
                             // A label that is no longer loaded in a domain is noted as made for
                             // that domain. This holds whether it was unloaded just now or was
                             // never loaded there.
                             if (!LaunchdJobsOfRemovedFiles::isLoadedForUser(job.label))
                                 self->m_listJournal->noteMade(
                                     ListChangeJournal::Change{ListChangeJournal::Kind::UserJob, path, job.label, 0});
                             if (!LaunchdJobsOfRemovedFiles::isLoadedForSystem(job.label))
                                 self->m_listJournal->noteMade(
                                     ListChangeJournal::Change{ListChangeJournal::Kind::SystemJob, path, job.label, 0});
                         }
                     next();
                 });
         })
        .add([self](ChainMethod::Completion next) {
             if (!self->m_data) return next();
             // Empty folders are removed permanently or to the Trash, following the same flag as
             // the run's files.
             UnifiedEmptyFolderRemover::initWithFolders(self->m_data->emptyFoldersForRemove)
                 .removePermanentlyWithCompletion(self->m_data->unifiedRemoverUsePermanentRemoveForFiles,
                                                  std::move(next));
         })
        .add([self](ChainMethod::Completion next) {
            // The Dock changer receives the after-remove script before the next step runs that
            // script.
            DockChanger::GetInstance().relaunchDockIfNeededWithDelayedTasksWithCompletion(
                self->m_compoundBashScriptAfterRemove, std::move(next));
        })
        .add([self](ChainMethod::Completion next) {
            if (self->m_compoundBashScriptAfterRemove->isEmpty()) return next();
            // The result is stored but, unlike the before-script result, it does not change the
            // path: the run finishes either way.
            self->runScript(self->m_compoundBashScriptAfterRemove, [self, next](BashTaskExecutionResult result) {
                self->m_afterRemoveResult = result;
                next();
            });
        })
        .add([self](ChainMethod::Completion next) {
            self->finish();
            next();
        });
    chain->start();
}

void MultyStepRemover::finish() {
    if (m_finished) return;
    m_finished = true;
    m_rootHelperHold.reset();
    // Every list change the run did not make for an item that is gone (its
    // list held by another process past the bound, the run stopped before it
    // came to the change, a Dock tile another run had already dropped, a
    // list it could not read or write) stays due for the next start; the
    // rest goes.
    if (auto journal = std::exchange(m_listJournal, nullptr)) journal->end();
    // What the run took away may have been listed as extensions too (an
    // application's login items and agents): the lists drop them now, not
    // only at the next scan; the browser cleaners forget the files they kept.
    if (auto extensions = ExtensionsRemovalRunFinish::shared()) extensions->removalRunFinished();
    platform::NotificationCenter::defaultCenter().post(std::string(kRemovalRunFinishedNotificationName));
    RemoveDataCollector::shared().sendCollectedRemovedData();
    // The completion is moved out and the member cleared before the call. A completion that
    // re-enters this object therefore cannot trigger itself again.
    if (auto completion = std::move(m_completion)) {
        m_completion = nullptr;
        completion();
    }
}

void MultyStepRemover::stop() {
    // Only the item pass can be stopped. Before startItemPass or after the pass has ended, this
    // call has no effect on the chains.
    if (m_unifiedRemover) m_unifiedRemover->stop();
}

void MultyStepRemover::appleScriptsManagerNeedAccessToScriptsFolderWithFolder(
    const std::string& folder, std::function<void(bool)> continueHandler) {
    // Without data, or once the alert window is gone, access is refused at once with false, so the
    // request never waits on a panel.
    if (!m_data || !m_data->windowForFinderAlert.lock()) {
        if (continueHandler) continueHandler(false);
        return;
    }
    AppleScriptsManager2::shared().showGrantAccessPanel(
        folder, m_data->windowForFinderAlert, [continueHandler = std::move(continueHandler)](int response) {
            // Only an OK response grants access; any other response passes false.
            if (continueHandler) continueHandler(response == kModalResponseOK);
        });
}
