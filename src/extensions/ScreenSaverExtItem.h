/*
 * A screen saver item, which differs from its base only in the type code it reports when removed.
 */
#pragma once

#include "extensions/GenericExtItemWithDisableByMove.h"

// A screen saver bundle.
class ScreenSaverExtItem final : public GenericExtItemWithDisableByMove {
public:
    using GenericExtItemWithDisableByMove::GenericExtItemWithDisableByMove;

protected:
    std::optional<int32_t> removedItemTypeCode() const override { return RemovedItemDataCollected::kScreenSaver; }
};
