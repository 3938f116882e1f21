/*
 * A widget item type on top of GenericExtItemWithDisableByMove; its only change is reporting the
 * kWidget removed-item type code.
 */
#pragma once

#include "extensions/GenericExtItemWithDisableByMove.h"

// A widget bundle.
class WidgetExtItem final : public GenericExtItemWithDisableByMove {
public:
    using GenericExtItemWithDisableByMove::GenericExtItemWithDisableByMove;

protected:
    std::optional<int32_t> removedItemTypeCode() const override { return RemovedItemDataCollected::kWidget; }
};
