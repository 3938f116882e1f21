#pragma once

#include <memory>

class GenericExtItem;

// Hears an extension item's changes. The item calls will-changed before and
// was-changed after every change of its selection, newest mark or total
// size, so that a listener can take the item's old contribution out and put
// the new one in.
class GenericExtItemListener {
public:
    virtual ~GenericExtItemListener() = default;
    virtual void onExtItemWillChanged(const std::shared_ptr<GenericExtItem>&) {}
    virtual void onExtItemWasChanged(const std::shared_ptr<GenericExtItem>&) {}
    virtual void onExtItemWasRemoved(const std::shared_ptr<GenericExtItem>&) {}
    virtual void onExtItemChangedEnableState(const std::shared_ptr<GenericExtItem>&) {}
};
