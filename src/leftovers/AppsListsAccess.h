#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "knowledge/DomainIdentifier.h"
#include "leftovers/AppsContainer.h"

class AppsGroupInfo;

// What the leftovers model reads and asks of the catalogue's application
// lists: whether a scan runs, the applications list and the leftovers list
// (opaque here: compared with an entry's getList() and walked through this
// interface), the members of a group entry, and the group step of a
// separation run. The catalogue installs its implementation when its list
// manager is made; until then there are no lists, no scan and no entries,
// which is what the manager holds before it exists.
class AppsListsAccess {
public:
    using EntryAction = std::function<void(const AppsContainerPtr&, bool& stop)>;

    virtual ~AppsListsAccess() = default;

    // Any thread.
    virtual bool isScanning() const { return false; }
    // The lists; none before the catalogue's manager exists. Main thread.
    virtual std::shared_ptr<AppsList> applicationsList() const { return nullptr; }
    virtual std::shared_ptr<AppsList> leftoversList() const { return nullptr; }
    // Every entry of the list, groups and their members included, until the
    // action sets stop.
    virtual void iterateAllItemsOfList(const std::shared_ptr<AppsList>&, const EntryAction&) const {}
    virtual int64_t countOfApps(const std::shared_ptr<AppsList>&) const { return 0; }
    // The members of a group entry (all of them, whatever the filter shows);
    // nothing for an entry that is not a group.
    virtual std::optional<std::vector<AppsContainerPtr>> groupMembers(const AppsContainerPtr&) const {
        return std::nullopt;
    }
    // The entry of the first list that has one for the identifier.
    virtual AppsContainerPtr appByIdentifier(const DomainIdentifierPtr&) const { return nullptr; }
    // Adds the group entry for the group to the list; its entry, or none.
    virtual AppsContainerPtr addGroupWithInfo(const std::shared_ptr<AppsList>&, const std::shared_ptr<AppsGroupInfo>&) {
        return nullptr;
    }
    // The entry's own list removes it at once.
    virtual void forceRemoveFromModelAppItem(const AppsContainerPtr&) {}

    // The installed implementation, or the empty default.
    static AppsListsAccess& shared() {
        AppsListsAccess* installed = slot().load(std::memory_order_acquire);
        return installed ? *installed : emptyAccess();
    }
    // Installs an implementation that lives as long as the process.
    static void install(AppsListsAccess& access) { slot().store(&access, std::memory_order_release); }

private:
    static std::atomic<AppsListsAccess*>& slot() {
        static std::atomic<AppsListsAccess*> installed{nullptr};
        return installed;
    }
    static AppsListsAccess& emptyAccess() {
        static AppsListsAccess empty;
        return empty;
    }
};
