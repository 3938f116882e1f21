/*
 * Prepares what the remove-from-notification panel displays. The collector fills the panel's run
 * model first. addItemsFrom then reads the totals back from that model and groups its rows by
 * mapping each row to its collector item. addTo hands the groups to the panel's container, and
 * buildPurposeViewData turns the totals and the two removal flags into the title.
 */
#include "tracking/RemoveFromNotificationInfoData.h"

#include <algorithm>

#include "leftovers/AppDependencyGroup.h"
#include "review/RemoverDisplayInfo.h"
#include "strings/SelectedFilesLocalizable.h"

RemoveFromNotificationInfoData::RemoveFromNotificationInfoData()
    : m_itemsCollector(std::make_shared<RemoveFromNotificationItemsCollector>()) {}

void RemoveFromNotificationInfoData::fillRemoveDisplayInfo(RemoverDisplayInfo& info) {
    m_itemsCollector->fillRemoveDisplayInfo(info);
}

void RemoveFromNotificationInfoData::addItemsFrom(const RemoverDisplayInfo& info) {
    const uint64_t total = info.calculateTotalSize();
    // A total of 0 is stored as no size at all rather than as zero bytes.
    m_selectedSize = total != 0 ? std::optional<uint64_t>(total) : std::nullopt;
    m_isSizeCalculated = info.isPossibleToRemove();
    m_countOfItems = info.countOfItemsForRemove();
    m_itemsToDisplay.clear();
    info.iterateItemsWithBlock([this](const RemoveDisplayItemPtr& displayItem) {
        if (!displayItem) return;
        // A row the collector has no item for stays under the unknown group's name.
        std::string name = AppDependencyGroup::GetUnknownGroupName();
        // Through the type and back: every known group under its standard name.
        if (auto item = m_itemsCollector->itemForDisplayItem(displayItem))
            name = AppDependencyGroup::GetGroupNameByType(item->getGroupType());
        m_itemsToDisplay[name].push_back(displayItem);
    });
}

void RemoveFromNotificationInfoData::addTo(RemoveDisplayItemsContainer& container) const {
    std::vector<std::string> names;
    names.reserve(m_itemsToDisplay.size());
    for (const auto& [name, items] : m_itemsToDisplay) names.push_back(name);
    // The map keeps names in alphabetical order. The stable sort by the type each name maps back
    // to keeps that order only among names of one type.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return AppDependencyGroup::GetGroupTypeByName(a) < AppDependencyGroup::GetGroupTypeByName(b);
    });
    // at() cannot fail here, since every name was taken from the map's own keys.
    for (const auto& name : names)
        container.addFileGroupWithNameItems(AppDependencyGroup::localizedNameWithName(name), m_itemsToDisplay.at(name));
}

std::shared_ptr<PurposeViewData> RemoveFromNotificationInfoData::buildPurposeViewData() const {
    using State = SelectedFilesLocalizable::RemoveFromNotificationDialogState;
    auto data = std::make_shared<CustomPurposeViewData>();
    data->setSelectedSize(m_selectedSize);
    data->setIsSizeCalculated(m_isSizeCalculated);
    // Everything being gone at the start outranks a successful removal, so when both flags are
    // true the fully-removed title is shown.
    const State state = m_isFullyRemovedAtStart   ? State::fullyRemovedAtStart
                        : m_isSuccessfullyRemoved ? State::successfullyRemoved
                                                  : State::other;
    data->setPurposeText(SelectedFilesLocalizable::dialogTitleForRemoveFromNotificationWithCountState(m_countOfItems, state));
    return data;
}

void RemoveFromNotificationInfoData::validateIsAlreadyFullyRemovedInfoWithCompletion(
    const std::shared_ptr<RemoverDisplayInfo>& info, std::function<void(bool)> completion) {
    // Without a run model the completion is never called.
    if (!info) return;
    // The callback holds this object only weakly, so it does not keep it alive, but holds info
    // strongly so it can still ask it. The completion runs even when this object is gone.
    std::weak_ptr<RemoveFromNotificationInfoData> weak = weak_from_this();
    info->checkAlreadyRemovedItemsWithCompletion([weak, info, completion = std::move(completion)] {
        const bool fully = info->isFullyRemoved();
        if (auto self = weak.lock()) self->m_isFullyRemovedAtStart = fully;
        if (completion) completion(fully);
    });
}
