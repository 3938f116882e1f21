#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "review/SelectedFilesGroups.h"
#include "tracking/RemoveFromNotificationItemsCollector.h"

class RemoverDisplayInfo;

// What the review panel shows in the remove-from-notification window: the
// items (the collector fills the panel's run model), their rows grouped by
// file group with "Group not defined" first, the totals, and the title of
// the panel's state: "Uninstallation completed" when everything was gone at
// the start, else the number of items removed or detected for removal.
//
// The panel may be given a subclass; the operations it calls are virtual.
// Main thread only.
class RemoveFromNotificationInfoData : public SelectedFilesGroups,
                                       public PurposeViewDataBuilder,
                                       public std::enable_shared_from_this<RemoveFromNotificationInfoData> {
public:
    RemoveFromNotificationInfoData();

    const std::shared_ptr<RemoveFromNotificationItemsCollector>& itemsCollector() const { return m_itemsCollector; }
    // The panel's run model takes the collector's items.
    virtual void fillRemoveDisplayInfo(RemoverDisplayInfo& info);

    bool isSuccessfullyRemoved() const { return m_isSuccessfullyRemoved; }
    virtual void setIsSuccessfullyRemoved(bool removed) { m_isSuccessfullyRemoved = removed; }

    // Takes the totals and groups the rows afresh.
    void addItemsFrom(const RemoverDisplayInfo& info) override;
    // The groups in group-type order, under their localized names.
    void addTo(RemoveDisplayItemsContainer& container) const override;
    std::shared_ptr<PurposeViewData> buildPurposeViewData() const override;
    // Lets the run model take over what is already gone, then remembers and
    // answers whether nothing is left.
    virtual void validateIsAlreadyFullyRemovedInfoWithCompletion(const std::shared_ptr<RemoverDisplayInfo>& info,
                                                                 std::function<void(bool)> completion);

    std::optional<uint64_t> selectedSize() const { return m_selectedSize; }
    bool isSizeCalculated() const { return m_isSizeCalculated; }
    int64_t countOfItems() const { return m_countOfItems; }
    bool isFullyRemovedAtStart() const { return m_isFullyRemovedAtStart; }
    const std::map<std::string, std::vector<RemoveDisplayItemPtr>>& itemsToDisplay() const { return m_itemsToDisplay; }

private:
    std::optional<uint64_t> m_selectedSize;
    bool m_isSizeCalculated = false;
    int64_t m_countOfItems = 0;
    bool m_isFullyRemovedAtStart = false;
    bool m_isSuccessfullyRemoved = false;
    const std::shared_ptr<RemoveFromNotificationItemsCollector> m_itemsCollector;
    std::map<std::string, std::vector<RemoveDisplayItemPtr>> m_itemsToDisplay;
};
