#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// One extension group as the scan summary reads it: only values the group
// already stores, so reading never touches the disk.
class ExtensionGroupSummary {
public:
    virtual ~ExtensionGroupSummary() = default;
    // The group's visible items.
    virtual int64_t countOfItems() const = 0;
    // The stored total size in bytes, and whether no item still waits for its size.
    virtual uint64_t totalSize() const = 0;
    virtual bool totalSizeCalculated() const = 0;
};

// What the scan summary reads of the extension manager. The extension
// manager registers itself as the source; until it does, there are no
// extension groups. Main thread only, like the groups themselves.
class ExtensionsSummarySource {
public:
    virtual ~ExtensionsSummarySource() = default;
    // The visible items of the visible groups (hidden core groups left out).
    virtual int64_t countOfExtensions() const = 0;
    // The first group of that type (ExtGroupType) among all groups, or among
    // the visible ones only; null when there is none.
    virtual std::shared_ptr<ExtensionGroupSummary> findGroupWithTypeIncludeHidden(uint64_t type,
                                                                                  bool includeHidden) const = 0;
    // Every group, hidden core groups included.
    virtual std::vector<std::shared_ptr<ExtensionGroupSummary>> allGroupsIncludeHidden() const = 0;

    static std::shared_ptr<ExtensionsSummarySource> shared() {
        std::lock_guard lock(state().mutex);
        return state().source;
    }
    static void setShared(std::shared_ptr<ExtensionsSummarySource> source) {
        std::lock_guard lock(state().mutex);
        state().source = std::move(source);
    }

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<ExtensionsSummarySource> source;
    };
    static State& state() {
        static State s;
        return s;
    }
};
