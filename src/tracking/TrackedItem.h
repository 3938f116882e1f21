#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

// One remembered item of a tracker: what it stores in the tracker's file, and
// the identity by which sets of items are compared.
class TrackedItem {
public:
    virtual ~TrackedItem() = default;
    // The item's blob in the file; nothing when it cannot be stored.
    virtual std::optional<std::string> toData() const = 0;
    // Same kind and same identity.
    virtual bool isEqual(const TrackedItem& other) const = 0;
    virtual size_t hash() const = 0;
};

using TrackedItemPtr = std::shared_ptr<const TrackedItem>;

struct TrackedItemHash {
    size_t operator()(const TrackedItemPtr& item) const { return item ? item->hash() : 0; }
};
struct TrackedItemEqual {
    bool operator()(const TrackedItemPtr& a, const TrackedItemPtr& b) const {
        if (!a || !b) return a == b;
        return a->isEqual(*b);
    }
};

// A set of items by identity; the first of equal items is the one kept.
using TrackedItemSet = std::unordered_set<TrackedItemPtr, TrackedItemHash, TrackedItemEqual>;
// A whole set as it is handed between the main thread and the tracking
// queue: never changed once made.
using TrackedItemsSnapshot = std::shared_ptr<const TrackedItemSet>;

// The same items by identity (std::unordered_set's == would compare the
// pointers themselves).
inline bool isSameTrackedContent(const TrackedItemSet& a, const TrackedItemSet& b) {
    if (a.size() != b.size()) return false;
    for (const auto& item : a)
        if (!b.count(item)) return false;
    return true;
}
