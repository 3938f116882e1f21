/*
 * Runs one removal over a list of items in up to two passes. Items that only follow an application
 * removed in the same run are held back, and in their pass each one is kept if its application is
 * still there. Items are handed out one at a time on the remove queue in batches. Each report
 * comes back through onUnifiedItemRemoveCompletedWithError, and finishBatch on the working queue
 * then records outcomes, writes the log and throttles progress. After each pass, that pass's
 * failures go to the file remover's privileged check, with this object as the consent and
 * resolution listener. UnifiedMultiItemRemover reports a composite item once: a success after all
 * of its parts succeed, or a failure at the first part that fails.
 */
#include "removal/UnifiedRemover.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "foundation/FileManagerUtils.h"
#include "foundation/FileMessage.h"
#include "platform/Root.h"
#include "platform/SystemLog.h"
#include "removal/DELog.h"
#include "removal/FinderConfirmationAlert.h"
#include "removal/HelperMessages.h"
#include "removal/UnifiedFileRemover.h"
#include "settings/UserDefaultsSettings.h"

namespace {

// Seconds that must pass between unforced progress reports.
constexpr double kProgressInterval = 1.0;
// The domain of the error of an item kept because its application stays.
constexpr const char* kKeptDomain = "BrisqoRemovalKept";
// The domain of the error a failed item gets when its remover gave none.
constexpr const char* kNoReasonDomain = "BrisqoRemovalFailed";

// A process-wide switch set by setKillBeforeFollowersPassForTesting; when it is on, the process
// ends itself with SIGKILL just before the follower pass.
std::atomic<bool>& killBeforeFollowersPass() {
    static std::atomic<bool> kill{false};
    return kill;
}

std::string describe(const platform::Error& error) {
    return "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) + " \"" + error.message + "\"";
}

}  // namespace

std::shared_ptr<UnifiedRemover> UnifiedRemover::initWithPermanentlyFlag(bool permanently) {
    return std::make_shared<UnifiedRemover>(permanently);
}

UnifiedRemover::UnifiedRemover(bool permanently)
    : m_pWorkingQueue(platform::DispatchQueue::createSerial("com.quorvel.remove.duplicates.work")),
      m_pRemoveQueue1(platform::DispatchQueue::createSerial("com.quorvel.remove.duplicates.remover1")),
      m_removePermanently(permanently) {}

void UnifiedRemover::setWindowForFinderAlert(platform::WindowHandle window) {
    std::lock_guard lock(m_mutex);
    windowForFinderAlert = std::move(window);
}

// A nullopt list, or a call made while a list is already set, is ignored, so each object runs at
// most once. For example, a login item following /Applications/A.app waits for the follower pass
// only if /Applications/A.app is itself a file item in the list.
void UnifiedRemover::removeItemsWithListenerCompletion(std::optional<Items> items,
                                                       std::weak_ptr<UnifiedRemoverProgressListener> listener,
                                                       std::function<void()> completion) {
    if (!items) return;
    {
        std::lock_guard lock(m_mutex);
        if (m_arrItemsForRemove) return;
        m_arrItemsForRemove = std::move(items);
        progressListener = std::move(listener);
        removeCompletion = std::move(completion);
    }
    // Paired with releaseReceiverLookup in onRemoveAllItemsFinished.
    FileMessage::holdReceiverLookup();
    // The log begins with the whole list before the split, so it covers followers too.
    DELog::shared().beginLogForRemoveItems(*m_arrItemsForRemove);
    // What only follows an application's removal waits for the bundles of
    // this run: it goes only with them.
    for (const auto& item : *m_arrItemsForRemove)
        if (auto file = asUnifiedRemoveFileItem(item)) m_runFilePaths.insert(platform::normalizePath(file->getUnifiedRemoveFileItemPath()));
    Items first;
    for (auto& item : *m_arrItemsForRemove) {
        bool follows = false;
        if (item)
            for (const auto& app : item->applicationsWhoseRemovalItFollows())
                if (m_runFilePaths.count(platform::normalizePath(app))) follows = true;
        (follows ? m_followers : first).push_back(std::move(item));
    }
    m_arrItemsForRemove = std::move(first);
    // Starts at -1 so that the first pre-increment hands out index 0.
    m_nCurrentRemoveItemIndex = -1;
    m_nCountOfRemoveQueuesThatFinishWork = 0;
    m_pLastListenerUpdateDate = platform::now();
    auto self = shared_from_this();
    m_pWorkingQueue->async([self] {
        // Each chain started here ends by adding one to m_nCountOfRemoveQueuesThatFinishWork; the
        // pass is over once every chain has done so.
        for (int32_t i = 0; i < self->m_nCountOfRemoveQueues; ++i) self->removeNextItem();
    });
}

void UnifiedRemover::stop() { m_bRemoveCanceled = true; }

void UnifiedRemover::setRemovedItemObserver(std::function<void(const std::shared_ptr<UnifiedRemoveItem>&)> observer) {
    m_removedItemObserver = std::move(observer);
}

void UnifiedRemover::setKillBeforeFollowersPassForTesting(bool kill) { killBeforeFollowersPass() = kill; }

std::optional<UnifiedRemoveErrorInfos> UnifiedRemover::getNotRemovedInfo() const {
    if (!m_bRemoveFinished) return std::nullopt;
    std::lock_guard lock(m_mutex);
    return notRemovedInfo;
}

std::shared_ptr<platform::DispatchQueue> UnifiedRemover::getCurrentRemoveQueue() {
    m_nCurrentRemoveQueue = (m_nCurrentRemoveQueue + 1) % m_nCountOfRemoveQueues;
    return m_pRemoveQueue1;
}

// Runs at the start of a pass and after each batch. It either queues another batch or counts this
// chain as finished, and the last chain to finish posts doPostRemoveTasks. The batch timer starts
// here, under the same lock that reads the index.
void UnifiedRemover::removeNextItem() {
    bool more = false;
    {
        std::lock_guard lock(m_batchMutex);
        more = !m_bRemoveCanceled && m_nCurrentRemoveItemIndex + 1 < static_cast<int32_t>(m_arrItemsForRemove->size());
        if (more) m_batchStart = std::chrono::steady_clock::now();
    }
    auto self = shared_from_this();
    if (more) {
        getCurrentRemoveQueue()->async([self] { self->runBatch(); });
        return;
    }
    if (++m_nCountOfRemoveQueuesThatFinishWork < m_nCountOfRemoveQueues) return;
    isAllItemsProcessed = true;
    m_pWorkingQueue->async([self] { self->doPostRemoveTasks(); });
}

// The handoff depends on m_runnerInside. A report that arrives while the item is still being
// removed only queues its Report, and this loop carries on. If the item has not reported by the
// time its remover returns, runBatch returns without calling finishBatch, and the late report
// restarts runBatch itself. Exactly one of the two continues the batch.
void UnifiedRemover::runBatch() {
    // The queue hops and the bookkeeping (the log of removed files written to
    // disk, progress) come once per batch, not once per item, of at most 32
    // items or a quarter of a second of moves. What a run killed inside a
    // batch moved is in the log's journal, which the next run folds in.
    constexpr auto kBatchSpan = std::chrono::milliseconds(250);
    constexpr size_t kBatchItems = 32;
    for (;;) {
        std::shared_ptr<UnifiedRemoveItem> item;
        {
            std::lock_guard lock(m_batchMutex);
            const auto& items = *m_arrItemsForRemove;
            // A batch ends on cancel or at the end of the list; otherwise it ends only once a
            // report is queued and one of these holds: the follower pass is running (one item per
            // batch), 32 reports are queued, or 250 ms have passed. Forty items that all report
            // within a quarter second run as batches of 32 and 8.
            const bool over = m_bRemoveCanceled || m_nCurrentRemoveItemIndex + 1 >= static_cast<int32_t>(items.size()) ||
                              (!m_reports.empty() &&
                               (m_inFollowersPass || m_reports.size() >= kBatchItems ||
                                std::chrono::steady_clock::now() - m_batchStart >= kBatchSpan));
            if (over) break;
            item = items[static_cast<size_t>(++m_nCurrentRemoveItemIndex)];
            m_pendingItem = item;
            m_hasPendingItem = true;
            m_runnerInside = true;
        }
        std::optional<platform::Error> keep;
        // A follower whose application stays is reported as a failure without being touched; it
        // goes through the same report path, so it is counted like any other item.
        if (m_inFollowersPass) keep = reasonToKeepFollower(item);
        if (keep) onUnifiedItemRemoveCompletedWithError(item, false, keep);
        else removeUnifiedItem(item);
        {
            std::lock_guard lock(m_batchMutex);
            m_runnerInside = false;
            // Not reported yet: the report, from wherever it comes, goes on.
            if (m_hasPendingItem) return;
        }
    }
    auto self = shared_from_this();
    m_pWorkingQueue->async([self] { self->finishBatch(); });
}

// Each item learns its outcome before it is counted. Successes go to removedItems, which progress
// drains, and failures go to notRemovedInfo, which the privileged check reads.
void UnifiedRemover::finishBatch() {
    std::vector<Report> reports;
    {
        std::lock_guard lock(m_batchMutex);
        reports.swap(m_reports);
    }
    bool removedAny = false;
    for (auto& report : reports) {
        if (!report.item) continue;
        report.item->onUnifiedRemoveItemRemoveCompleted(report.success, report.error);
        std::lock_guard lock(m_mutex);
        if (report.success) {
            removedItems.push_back(report.item);
            removedAny = true;
        } else {
            notRemovedInfo.push_back(UnifiedRemoveErrorInfo::initWithItemError(report.item, report.error));
        }
    }
    if (removedAny) {
        // On disk before the next batch moves anything: a run ended by a
        // kill still leaves the record of what it moved.
        DELog::shared().writeProgress();
        updateListenerForced(false);
    }
    removeNextItem();
}

void UnifiedRemover::removeUnifiedItem(const std::shared_ptr<UnifiedRemoveItem>& item) {
    if (!item) {
        // Nothing to remove counts as removed, so the run goes on.
        onUnifiedItemRemoveCompletedWithError(item, true, std::nullopt);
        return;
    }
    item->removeItemWithListener(shared_from_this());
}

// Any thread may call this; the batch lock orders it against runBatch.
void UnifiedRemover::onUnifiedItemRemoveCompletedWithError(const std::shared_ptr<UnifiedRemoveItem>& item,
                                                           bool success,
                                                           const std::optional<platform::Error>& error) {
    bool resume = false;
    {
        std::lock_guard lock(m_batchMutex);
        // Only the item handed out reports, once.
        if (!m_hasPendingItem || item != m_pendingItem) return;
        m_hasPendingItem = false;
        m_pendingItem.reset();
        // A failure always says why: one reported without a reason gets the
        // plain fact, so that no log or report shows a bare "failed".
        std::optional<platform::Error> reason = error;
        if (!success && !reason)
            reason = platform::Error{kNoReasonDomain, 1, "The item could not be removed; its remover gave no reason.",
                                     nullptr};
        m_reports.push_back(Report{item, success, std::move(reason)});
        // True only when runBatch has already returned while waiting for this report; then this
        // call restarts the batch.
        resume = !m_runnerInside;
    }
    // Journaled before the next item is touched; the log file itself is
    // written per batch.
    if (success && item) DELog::shared().noteRemoveItemFinished(item);
    if (success && item && m_removedItemObserver) m_removedItemObserver(item);
    if (!resume) return;
    auto self = shared_from_this();
    m_pRemoveQueue1->async([self] { self->runBatch(); });
}

// Counts only for the item currently handed out, and must come before that item's result, which
// clears the pending state.
void UnifiedRemover::onUnifiedItemFoundAlreadyGone(const std::shared_ptr<UnifiedRemoveItem>& item) {
    {
        std::lock_guard lock(m_batchMutex);
        if (!m_hasPendingItem || item != m_pendingItem) return;
    }
    {
        std::lock_guard lock(m_mutex);
        foundGoneItems.push_back(item);
    }
    // Before its result is journaled: its log leaves it out.
    if (auto file = asUnifiedRemoveFileItem(item)) DELog::shared().notePathFoundGone(file->getUnifiedRemoveFileItemPath());
}

std::vector<std::shared_ptr<UnifiedRemoveItem>> UnifiedRemover::getFoundGoneItems() const {
    std::lock_guard lock(m_mutex);
    return foundGoneItems;
}

// Strictly more than one second since the last report.
bool UnifiedRemover::isNeedUpdateListener() const {
    return platform::now() - m_pLastListenerUpdateDate > platform::Seconds(kProgressInterval);
}

// removedItems is drained even when the listener is gone; in that case the items are simply not
// reported.
void UnifiedRemover::updateListenerForced(bool forced) {
    if (!forced && !isNeedUpdateListener()) return;
    m_pLastListenerUpdateDate = platform::now();
    std::vector<std::shared_ptr<UnifiedRemoveItem>> items;
    std::weak_ptr<UnifiedRemoverProgressListener> weakListener;
    {
        std::lock_guard lock(m_mutex);
        items.swap(removedItems);
        weakListener = progressListener;
    }
    auto self = shared_from_this();
    platform::mainQueue().async([self, weakListener, items = std::move(items)] {
        if (auto listener = weakListener.lock()) listener->onUnifiedRemoverDidRemoveItems(self, items);
    });
}

// Folders held open by trash moves are released before the privileged check. Only failures
// belonging to the current pass go to the check; kept followers are left out. So first-pass
// failures are not offered again in the follower pass.
void UnifiedRemover::doPostRemoveTasks() {
    UnifiedFileRemover::GetInstance().releaseHeldFolders();
    UnifiedRemoveErrorInfos infos;
    {
        std::lock_guard lock(m_mutex);
        // Each pass retries its own failures.
        for (const auto& info : notRemovedInfo) {
            const bool follower = info && std::find(m_followers.begin(), m_followers.end(), info->item()) != m_followers.end();
            // Kept on purpose: not a failure that rights would overcome.
            const bool kept = info && info->error() && info->error()->domain == kKeptDomain;
            if (follower == m_inFollowersPass && !kept) infos.push_back(info);
        }
    }
    auto self = shared_from_this();
    UnifiedFileRemover::GetInstance().checkNotRemovedItemsWithListenerWithCompletion(
        infos, self, [self] { self->m_pWorkingQueue->async([self] { self->startFollowersPassOrFinish(); }); });
}

// Finishes after the follower pass, or right after the first pass when there are no followers.
// Otherwise it resets the index, the chain count and the processed flag, then restarts the chains
// the same way the first pass did.
void UnifiedRemover::startFollowersPassOrFinish() {
    if (m_inFollowersPass || m_followers.empty()) return removedProcessFinished();
    if (killBeforeFollowersPass()) ::kill(::getpid(), SIGKILL);
    m_inFollowersPass = true;
    m_arrItemsForRemove = m_followers;
    m_nCurrentRemoveItemIndex = -1;
    m_nCountOfRemoveQueuesThatFinishWork = 0;
    isAllItemsProcessed = false;
    for (int32_t i = 0; i < m_nCountOfRemoveQueues; ++i) removeNextItem();
}

// A follower is kept when any application it follows was a file of this run and is still found at
// its normalized path. The reason quotes the last recorded failure for that application's path,
// giving for example "Kept because the application /Applications/A.app stays installed (<its error
// message>)".
std::optional<platform::Error> UnifiedRemover::reasonToKeepFollower(const std::shared_ptr<UnifiedRemoveItem>& item) const {
    if (!item) return std::nullopt;
    for (const auto& app : item->applicationsWhoseRemovalItFollows()) {
        const std::string path = platform::normalizePath(app);
        if (!m_runFilePaths.count(path) || !fileExistsWithoutTraversingSymbolicLinkAtPath(path)) continue;
        std::string why;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& info : notRemovedInfo) {
                auto file = info ? asUnifiedRemoveFileItem(info->item()) : nullptr;
                if (file && info->error() && platform::normalizePath(file->getUnifiedRemoveFileItemPath()) == path)
                    why = info->error()->message;
            }
        }
        return platform::Error{kKeptDomain, 1,
                               "Kept because the application " + path + " stays installed" +
                                   (why.empty() ? std::string() : " (" + why + ")"),
                               nullptr};
    }
    return std::nullopt;
}

void UnifiedRemover::removedProcessFinished() {
    updateListenerForced(true);
    onRemoveAllItemsFinished();
}

// Gives e.g. try remove "/p" ended with error Error Domain=D Code=1 "msg", plus the underlying
// error in the same form when there is one.
std::string UnifiedRemover::systemLogLine(const std::string& path, const platform::Error& error) {
    std::string line = "try remove \"" + path + "\" ended with error " + describe(error);
    if (error.underlying) line += "; underlyingError " + describe(*error.underlying);
    return line;
}

// m_bRemoveFinished is set on the main queue before getNotRemovedInfo, which returns nullopt until
// then. Exchanging the completion for null under the lock makes it run at most once.
void UnifiedRemover::onRemoveAllItemsFinished() {
    DELog::shared().endLog();
    auto self = shared_from_this();
    platform::mainQueue().async([self] {
        self->m_bRemoveFinished = true;
        if (auto infos = self->getNotRemovedInfo()) {
            for (const auto& info : *infos) {
                if (!info || !info->item() || !info->error()) continue;
                if (auto file = asUnifiedRemoveFileItem(info->item()))
                    platform::systemLog(systemLogLine(file->getUnifiedRemoveFileItemPath(), *info->error()));
            }
        }
        // The helper may have come or gone during the run: looked up anew.
        FileMessage::releaseReceiverLookup();
        sendHelperMessage(FileMessage::CreateMessageForHelperToCancelExcludeRemovedPaths());
        std::function<void()> completion;
        {
            std::lock_guard lock(self->m_mutex);
            completion = std::exchange(self->removeCompletion, nullptr);
        }
        if (completion) completion();
    });
}

// In shell mode consent is given at once, on the calling thread. Otherwise the alert runs on the
// main queue and the answer is delivered on the working queue.
void UnifiedRemover::askAboutAbilityToRemoveWithTextAboutRemovingOnlyAppsWithCompletion(
    bool onlyApps, std::function<void(bool)> completion) {
    if (UserDefaultsSettings::GetInstance().fileRemoveMode() == RemoveMode::shell) {
        if (completion) completion(true);
        return;
    }
    platform::WindowHandle window;
    {
        std::lock_guard lock(m_mutex);
        window = windowForFinderAlert;
    }
    auto self = shared_from_this();
    platform::mainQueue().async([self, window, onlyApps, completion = std::move(completion)] {
        showConfirmationFinderAlertUsingWindowAboutApplications(window, onlyApps, [self, completion](bool answer) {
            self->m_pWorkingQueue->async([completion, answer] {
                if (completion) completion(answer);
            });
        });
    });
}

// Items fixed by the privileged attempt leave the failures and are counted as removed, with the
// same journal entry, observer call, item notice and progress a first-try success gets.
void UnifiedRemover::onUnifiedRemoveErrorInfosWasResolvedAndRemoved(const UnifiedRemoveErrorInfos& infos) {
    auto self = shared_from_this();
    m_pWorkingQueue->async([self, infos] {
        for (const auto& info : infos) {
            if (!info) continue;
            {
                std::lock_guard lock(self->m_mutex);
                auto& failed = self->notRemovedInfo;
                failed.erase(std::remove(failed.begin(), failed.end(), info), failed.end());
            }
            if (info->item()) {
                DELog::shared().noteRemoveItemFinished(info->item());
                if (self->m_removedItemObserver) self->m_removedItemObserver(info->item());
                info->item()->onUnifiedRemoveItemRemoveCompleted(true, std::nullopt);
                std::lock_guard lock(self->m_mutex);
                self->removedItems.push_back(info->item());
            }
        }
        DELog::shared().writeProgress();
        self->updateListenerForced(false);
    });
}

// --- UnifiedMultiItemRemover ---

std::shared_ptr<UnifiedMultiItemRemover> UnifiedMultiItemRemover::initWithTargetListenerTargetRemoveItemAndItemsToBeRemoved(
    std::shared_ptr<UnifiedRemoveItemListener> targetListener, std::shared_ptr<UnifiedRemoveItem> removeItem,
    std::vector<std::shared_ptr<UnifiedRemoveItem>> itemsToBeRemoved) {
    auto remover = std::make_shared<UnifiedMultiItemRemover>(std::move(targetListener), std::move(removeItem),
                                                             std::move(itemsToBeRemoved));
    remover->start();
    return remover;
}

UnifiedMultiItemRemover::UnifiedMultiItemRemover(std::shared_ptr<UnifiedRemoveItemListener> listener,
                                                 std::shared_ptr<UnifiedRemoveItem> item,
                                                 std::vector<std::shared_ptr<UnifiedRemoveItem>> parts)
    : targetListener(std::move(listener)),
      removeItem(std::move(item)),
      itemsToBeRemoved(std::move(parts)),
      countOfItemsToBeRemoved(static_cast<int64_t>(itemsToBeRemoved.size())) {}

// Parts may report synchronously while this loop is still running; the count and flag are guarded
// by m_mutex.
void UnifiedMultiItemRemover::start() {
    // With no parts the target reports success synchronously, before the factory returns.
    if (itemsToBeRemoved.empty()) {
        // Nothing to remove: the target is removed, and the engine waiting
        // for its report goes on.
        {
            std::lock_guard lock(m_mutex);
            m_wasCalled = true;
        }
        if (targetListener) targetListener->onUnifiedItemRemoveCompletedWithError(removeItem, true, std::nullopt);
        return;
    }
    auto self = shared_from_this();
    for (const auto& part : itemsToBeRemoved) {
        if (part) part->removeItemWithListener(self);
        else onUnifiedItemRemoveCompletedWithError(part, true, std::nullopt);
    }
}

// With no target listener, files go to the Trash.
bool UnifiedMultiItemRemover::isNeedRemoveToTrash() const {
    return targetListener ? targetListener->isNeedRemoveToTrash() : true;
}

bool UnifiedMultiItemRemover::wasCalled() const {
    std::lock_guard lock(m_mutex);
    return m_wasCalled;
}

// Counts down successes and reports success when the count reaches zero; the first failure reports
// at once, and the flag drops every later report. With three parts, the third success reports
// success, and a failure at any point reports failure.
void UnifiedMultiItemRemover::onUnifiedItemRemoveCompletedWithError(const std::shared_ptr<UnifiedRemoveItem>&,
                                                                    bool success,
                                                                    const std::optional<platform::Error>& error) {
    {
        std::lock_guard lock(m_mutex);
        if (m_wasCalled) return;
        if (success && --countOfItemsToBeRemoved > 0) return;
        m_wasCalled = true;
    }
    if (targetListener)
        targetListener->onUnifiedItemRemoveCompletedWithError(removeItem, success, success ? std::nullopt : error);
}
