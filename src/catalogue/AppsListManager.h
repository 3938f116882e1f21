#pragma once

#include <memory>
#include <vector>

#include "catalogue/AppsContainer.h"

class AppsList;

// The process-wide owner of the application lists: the applications list,
// the leftovers list (the remains the user sees) and the list of remains the
// user put on the skip list, which is never shown on its own. The scan
// driver runs on top of it; what the lists and entries need of it is here.
//
// Main thread only.
class AppsListManager {
public:
    static AppsListManager& GetInstance();
    // A fresh manager with empty lists (tests).
    static void resetForTesting();

    const std::shared_ptr<AppsList>& getList() const { return m_pAppsList; }
    const std::shared_ptr<AppsList>& getLeftovers() const { return m_pLeftoversList; }
    const std::shared_ptr<AppsList>& getSkipLeftoversList() const { return m_pSkippedLeftoversList; }
    // The applications list and the leftovers list, in that order.
    const std::vector<std::shared_ptr<AppsList>>& getAllLists() const { return allLists; }
    // The entry of the first list of getAllLists that has one.
    AppsContainerPtr appByIdentifier(const DomainIdentifierPtr& identifier) const;

    bool isScanning() const { return m_bIsScanning; }
    // The scan driver marks the span of a scan.
    void setIsScanning(bool scanning) { m_bIsScanning = scanning; }

    // The entry's own list removes it at once.
    void forceRemoveFromModelAppItem(const AppsContainerPtr& appItem);
    // Out of its list and into the given one (none: only out); a group the
    // entry was shown in follows its members.
    void moveAppItemToList(const AppsContainerPtr& appItem, const std::shared_ptr<AppsList>& list);
    // The size calculator measures the applications list, then the leftovers list.
    void startCalculateSizes();

private:
    AppsListManager();

    std::shared_ptr<AppsList> m_pAppsList;
    std::shared_ptr<AppsList> m_pLeftoversList;
    std::shared_ptr<AppsList> m_pSkippedLeftoversList;
    bool m_bIsScanning = false;
    std::vector<std::shared_ptr<AppsList>> allLists;
};
