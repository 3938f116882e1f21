#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SheetPresenter.h"
#include "removal/AppleScriptsManager2.h"
#include "removal/BashTaskExecutionResult.h"
#include "removal/CompoundBashScript.h"
#include "removal/UnifiedRemoveItem.h"

class BashTaskFactory;
class ListChangeJournal;
class RemoveAccumulator;
class UnifiedRemover;

// The parameters of one removal run, filled by the removal model; main queue.
class MultyStepRemoverData {
public:
    MultyStepRemoverData() = default;

    platform::WindowHandle windowForFinderAlert;  // hosts every sheet and panel of the run
    bool unifiedRemoverUsePermanentRemoveForFiles = false;  // YES deletes, NO moves to the Trash
    std::optional<std::vector<std::shared_ptr<UnifiedRemoveItem>>> unifiedRemoverItems;  // in removal order
    std::optional<std::vector<std::string>> emptyFoldersForRemove;  // removed afterwards when empty
    std::shared_ptr<CompoundBashScript> compoundBashScriptBeforeRemove = std::make_shared<CompoundBashScript>();
    std::shared_ptr<CompoundBashScript> compoundBashScriptAfterRemove = std::make_shared<CompoundBashScript>();
    std::weak_ptr<UnifiedRemoverProgressListener> unifiedRemoverProgressListener;

    void setWindowForFinderAlert(platform::WindowHandle window) { windowForFinderAlert = std::move(window); }
    void setUnifiedRemoverUsePermanentRemoveForFiles(bool value) { unifiedRemoverUsePermanentRemoveForFiles = value; }
    void setUnifiedRemoverItems(std::optional<std::vector<std::shared_ptr<UnifiedRemoveItem>>> items) {
        unifiedRemoverItems = std::move(items);
    }
    void setEmptyFoldersForRemove(std::optional<std::vector<std::string>> folders) {
        emptyFoldersForRemove = std::move(folders);
    }
    void setCompoundBashScriptBeforeRemove(std::shared_ptr<CompoundBashScript> script) {
        compoundBashScriptBeforeRemove = std::move(script);
    }
    void setCompoundBashScriptAfterRemove(std::shared_ptr<CompoundBashScript> script) {
        compoundBashScriptAfterRemove = std::move(script);
    }
    void setUnifiedRemoverProgressListener(std::weak_ptr<UnifiedRemoverProgressListener> listener) {
        unifiedRemoverProgressListener = std::move(listener);
    }
};

// One confirmed removal, step by step on the main queue: the items prepare
// (registering applications and locked files), running applications are
// closed, locked files unlocked, the script before removal runs, the items go
// through the item engine, the folders left empty follow, the Dock quits when
// a tile went, the script after removal runs, and the finish sends the usage
// report, resets the browser cleaners and calls the completion, exactly once
// whichever way the run ends. Each step starts only once the one before has
// continued. A run is used once; while running it keeps itself alive.
class MultyStepRemover : public AppleScriptsManager2Delegate, public std::enable_shared_from_this<MultyStepRemover> {
public:
    static std::shared_ptr<MultyStepRemover> init();

    // Runs the steps; a second call does nothing (its completion never runs).
    void startUsingCompletion(std::shared_ptr<MultyStepRemoverData> data, std::function<void()> completion);
    // Stops the item engine when the item pass has begun; the rest of the
    // run (empty folders, Dock, after script, finish) still runs.
    void stop();

    const std::shared_ptr<UnifiedRemover>& unifiedRemover() const { return m_unifiedRemover; }
    const std::shared_ptr<RemoveAccumulator>& accumulator() const { return m_accumulator; }
    // The outcome of each script, once it has run (nothing when it was
    // empty or did not start), for the results display.
    const std::optional<BashTaskExecutionResult>& beforeRemoveResult() const { return m_beforeRemoveResult; }
    const std::optional<BashTaskExecutionResult>& afterRemoveResult() const { return m_afterRemoveResult; }
    // Whether the items were handed to the engine (not when the close check
    // was cancelled or the before script was not performed).
    bool itemsWereRemoved() const { return m_unifiedRemover != nullptr; }

    // The Application Scripts folder request: the grant panel as a sheet of
    // the run's window; NO at once without data or without a living window.
    void appleScriptsManagerNeedAccessToScriptsFolderWithFolder(const std::string& folder,
                                                               std::function<void(bool)> continueHandler) override;

    // Tests: how the run's shell tasks start (none: the real task manager).
    static void setTaskStarterForTesting(std::function<void(const BashTaskFactory&)> starter);

    struct Private {};
    explicit MultyStepRemover(Private);

private:
    void prepare();
    void closeRunningApplications(bool suggestTermination, std::function<void()> next);
    void runScript(const std::shared_ptr<CompoundBashScript>& script,
                   std::function<void(BashTaskExecutionResult)> completion);
    void startItemPass();
    // Journals the list changes that follow the run's items, before any
    // moves, and has each noted once made.
    void journalListChanges();
    void runSecondChain();
    void finish();

    std::shared_ptr<RemoveAccumulator> m_accumulator;
    std::shared_ptr<UnifiedRemover> m_unifiedRemover;
    bool m_used = false;
    bool m_finished = false;
    std::shared_ptr<void> m_rootHelperHold;
    std::shared_ptr<MultyStepRemoverData> m_data;
    std::function<void()> m_completion;
    std::shared_ptr<CompoundBashScript> m_compoundBashScriptBeforeRemove;
    std::shared_ptr<CompoundBashScript> m_compoundBashScriptAfterRemove;
    std::optional<BashTaskExecutionResult> m_beforeRemoveResult;
    std::optional<BashTaskExecutionResult> m_afterRemoveResult;
    std::shared_ptr<ListChangeJournal> m_listJournal;
};
