#pragma once

#include <memory>

#include "settings/PreferenceItem.h"

// A Boolean preference item as the older parts of the program reach it. It
// holds its source weakly: once the item is gone it reads NO and ignores
// writes.
class BoolObjCPreferenceItem {
public:
    explicit BoolObjCPreferenceItem(std::weak_ptr<PreferenceItem<bool>> source) : m_source(std::move(source)) {}

    bool value() const {
        auto source = m_source.lock();
        return source && source->value();
    }
    // Writes through the item, with its delegate and listeners.
    void setValue(bool value) {
        if (auto source = m_source.lock()) source->setValue(value);
    }

private:
    std::weak_ptr<PreferenceItem<bool>> m_source;
};
