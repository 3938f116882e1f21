#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "leftovers/RemovalOwnershipCheck.h"
#include "platform/SheetPresenter.h"
#include "removal/RemoverDisplayInfoSink.h"
#include "removal/UnifiedRemoveItem.h"
#include "review/RemoveDisplayInfoRemovePossibilityChecker.h"
#include "review/RemoveDisplayItem.h"

class CompoundBashScript;
class MultyStepRemoverData;
class RemoverDisplayInfo;

// The one listener of a run model: told after each progress report (while
// isRemoving), once at the end of each try (no longer isRemoving), and when
// items found gone outside the program were taken over.
class RemoverDisplayInfoListener {
public:
    virtual ~RemoverDisplayInfoListener() = default;
    virtual void onRemoverDisplayInfoChanged(const std::shared_ptr<RemoverDisplayInfo>& info) = 0;
};

// One try of the multi-step removal, as the run model drives it. The real
// one is the removal engine's multi-step remover; tests put their own in.
class RemoverDisplayInfoRemoveRun {
public:
    virtual ~RemoverDisplayInfoRemoveRun() = default;
    // Runs once; the completion comes on the main queue after the last step.
    virtual void startUsingCompletion(std::shared_ptr<MultyStepRemoverData> data, std::function<void()> completion) = 0;
    virtual void stop() = 0;
    // The items that stayed failed, once the item step has finished; none before.
    virtual std::optional<UnifiedRemoveErrorInfos> getNotRemovedInfo() const = 0;
};

// The model of one removal run as the review shows it: its display items,
// the folders to clear afterwards, which display items show each engine
// item, the applications whose bundles go (for the knowledge base's
// scripts), and the results of every try. It prepares and starts each try of
// the removal engine, follows its progress, and after a try shows what
// failed or stayed item by item (a parent with failures below it, or with
// only part of it gone after a stop, is replaced by its sub-items, and put
// back whole once all of them are gone).
//
// A folder is left out of a try while it holds, at any depth, something the
// user keeps: a found item that is not in the try, an installed
// application's bundle, or a path on the skip list. Its row then carries an
// error that names the first kept path. Sizes are counted once per path, and
// never again for a path inside a folder already counted.
//
// Main thread only; nothing is locked.
class RemoverDisplayInfo : public RemoverDisplayInfoSink,
                           public UnifiedRemoverProgressListener,
                           public std::enable_shared_from_this<RemoverDisplayInfo> {
public:
    using RemoveRunFactory = std::function<std::shared_ptr<RemoverDisplayInfoRemoveRun>()>;
    static constexpr const char* kUnknownVersion = "UnknownVersion";
    static constexpr const char* kErrorDomain = "com.quorvel.removerdisplayinfo";
    // The code of the error of a folder left out because it holds a kept item.
    static constexpr int64_t kHoldsKeptItemErrorCode = 1;
    // The code of the error of an item the ownership check refused.
    static constexpr int64_t kRefusedErrorCode = 2;

    static std::shared_ptr<RemoverDisplayInfo> init();

    // Appends the item unless it is none, already there or empty.
    void addRemoveDisplayItem(const std::shared_ptr<RemoveDisplayItemRole>& item) override;
    void addEmptyFolderPathForRemove(const std::string& path) override;

    // Where the run's items came from (the lists' selection unless told).
    void setRemovalSource(RemovalSource source) { m_source = source; }
    RemovalSource removalSource() const { return m_source; }
    // An entry the run is about besides those of its application rows (the
    // owner of reported paths): its installed application protects nothing.
    void addRunIdentifier(const std::string& uniqueIdentifier) { m_extraRunIdentifiers.insert(uniqueIdentifier); }
    // A path the Trash helper reported, with its record's group and owner:
    // the check holds it to the places the helper may reach.
    void addHelperReportedPath(const std::string& path, int groupType, const std::string& bundleId);
    // The scope every try's ownership check uses.
    RemovalRunScope buildRemovalRunScope() const;
    std::shared_ptr<RemoveDisplayAppItemFactoryRole> newRemoveDisplayAppItemFactory() const override;

    // Visits the top-level items in order, including items appended meanwhile.
    void iterateItemsWithBlock(const std::function<void(const RemoveDisplayItemPtr&)>& block) const;
    const std::vector<RemoveDisplayItemPtr>& items() const { return _items; }
    void setListener(const std::shared_ptr<RemoverDisplayInfoListener>& listener) { m_pListener = listener; }

    // Starts the wait for the sizes of the items present now; once per model.
    void checkPosibilityOfRemoveWithListener(const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener>& listener);
    // Every size is known and there is something to remove.
    bool isPossibleToRemove() const;
    const std::shared_ptr<RemoveDisplayInfoRemovePossibilityChecker>& removePossibilityChecker() const {
        return m_removePossibilityChecker;
    }

    // Starts a try when possible and none runs; the window hosts its sheets.
    void removeWithMainWindow(platform::WindowHandle window);
    // Stops the running try; it still ends through the engine's completion.
    void stopRemove();
    bool isRemoving() const { return m_remover != nullptr; }
    bool isAlreadyUseRemove() const { return m_bIsAlreadyUseRemove; }

    // Unticks every found file of the run that is still ticked (what failed
    // or was left out): once its review closes, nothing of a run stays
    // selected where the user no longer sees it, to ride along with the next.
    void releaseSelectionOfRun();

    // Takes over items that disappeared outside the program, as if removed.
    void checkAlreadyRemovedItems() { checkAlreadyRemovedItemsWithCompletion(nullptr); }
    void checkAlreadyRemovedItemsWithCompletion(std::function<void()> completion);

    // The size fixed at the first start, else computed now.
    uint64_t calculateTotalSize() const;
    // The removed rows' sizes as the rows show them now, counted as the
    // total size counts them: a row found gone before its size was known
    // counts the size it learnt since.
    uint64_t getTotalRemovedSize() const;
    int64_t getTotalRemovedCountOfItems() const { return m_nTotalRemovedCountOfItems; }
    uint64_t getRemovedSizeLastTry() const { return m_nLastTryRemovedSize; }
    int64_t getRemovedCountOfItemsLastTry() const { return m_nLastTryRemovedCountOfItems; }
    bool isRemoveStopedLastTry() const { return m_bLastTryRemoveStoped && !isFullyRemoved(); }
    // Something was to be removed and every item of it is marked removed.
    bool isFullyRemoved() const;
    int64_t countOfItemsForRemove() const { return m_countOfItemsForRemove; }
    const std::vector<std::string>& emptyFolderPaths() const { return m_emptyFolderPaths; }
    // Unique domain identifier -> versions of its bundles in the current try.
    const std::map<std::string, std::set<std::string>>& affectedApps() const { return m_affectedApps; }

    void onUnifiedRemoverDidRemoveItems(const std::shared_ptr<UnifiedRemover>& remover,
                                        const std::vector<std::shared_ptr<UnifiedRemoveItem>>& items) override;

    // Tests: how a try reaches the engine (none: the multi-step remover).
    static void setRemoveRunFactoryForTesting(RemoveRunFactory factory);

    struct Private {};
    explicit RemoverDisplayInfo(Private) {}

private:
    struct Pairs {
        std::shared_ptr<UnifiedRemoveItem> removeItem;
        std::vector<RemoveDisplayItemPtr> displayItems;
    };
    using PairTable = std::unordered_map<const UnifiedRemoveItem*, Pairs>;

    void rememberPairDisplayItemAndRemoveItem(const RemoveDisplayItemPtr& displayItem,
                                              const std::shared_ptr<UnifiedRemoveItem>& removeItem);
    void enumerateDisplayItemsForRemoveItem(const UnifiedRemoveItem* removeItem,
                                            const std::function<void(const RemoveDisplayItemPtr&)>& block) const;
    void notifyListenerAboutUpdate();
    std::vector<std::shared_ptr<UnifiedRemoveItem>> prepareRemoveList();
    void accumulateAppRemoveInfoForItem(const RemoveDisplayItemPtr& item, const std::set<std::string>& leftOut);
    void preparePreremoveScriptAndPostremoveScript(CompoundBashScript& before, CompoundBashScript& after) const;
    void processRemovedItems(const std::vector<std::shared_ptr<UnifiedRemoveItem>>& items);
    uint64_t countRemovedPath(const std::string& path, int64_t size);
    void processRemoveFinished();
    bool splitIfNeededDisplayItemWithIndex(const RemoveDisplayItemPtr& item, int64_t index);
    void combineSplittedItems();
    RemoveDisplayItemPtr findItemThatNeedToCombine() const;
    static void removeChildsOfItemFromArray(const RemoveDisplayItemPtr& parent, std::vector<RemoveDisplayItemPtr>& array);
    void onUnifiedRemoverDidFinish();

    bool m_bIsAlreadyUseRemove = false;
    std::vector<RemoveDisplayItemPtr> _items;
    std::vector<RemoveDisplayItemPtr> _itemsThatCanBeCombined;
    std::map<std::string, std::set<std::string>> m_affectedApps;
    uint64_t m_nTotalSize = 0;
    int64_t m_nTotalRemovedCountOfItems = 0;
    uint64_t m_nLastTryRemovedSize = 0;
    int64_t m_nLastTryRemovedCountOfItems = 0;
    bool m_bLastTryRemoveStoped = false;
    std::weak_ptr<RemoverDisplayInfoListener> m_pListener;
    int64_t m_countOfItemsForRemove = 0;
    std::vector<std::string> m_emptyFolderPaths;
    std::shared_ptr<RemoverDisplayInfoRemoveRun> m_remover;
    std::shared_ptr<RemoveDisplayInfoRemovePossibilityChecker> m_removePossibilityChecker;
    PairTable m_removerItemsToDisplayItemsTable;
    RemovalSource m_source = RemovalSource::ListSelection;
    int64_t m_nTriesStarted = 0;
    std::set<std::string> m_extraRunIdentifiers;
    std::map<std::string, std::pair<int, std::string>, std::less<>> m_helperReportedPaths;
    // Removed paths already counted, with the size counted for each.
    std::map<std::string, int64_t, std::less<>> m_alreadyRemovedPaths;
};
