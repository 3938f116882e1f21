#pragma once

class GenericExtGroup;

// Hears an extension group's changes; will-change comes before and
// did-change after each change of its items, totals, sort or state, on the
// thread of the change (the main thread).
class GenericExtGroupListener {
public:
    virtual ~GenericExtGroupListener() = default;
    virtual void onGroupWillChange(GenericExtGroup&) {}
    virtual void onGroupDidChange(GenericExtGroup&) {}
    virtual void onGroupMemberEnableStateChanged(GenericExtGroup&) {}
};
