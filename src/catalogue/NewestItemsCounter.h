#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class DelayedTask;

// The number of a list's entries marked newest, a second number shown instead
// while the whole list counts as new, and, for a counter made with a
// notification name, that notification posted 0.1 s after the first of a
// burst of changes of the number. Main thread only.
class NewestItemsCounter {
public:
    explicit NewestItemsCounter(std::optional<std::string> notificationName);
    ~NewestItemsCounter();
    NewestItemsCounter(const NewestItemsCounter&) = delete;
    NewestItemsCounter& operator=(const NewestItemsCounter&) = delete;

    int64_t actualValue() const { return m_actualValue; }
    // A different value is stored and requests the notification.
    void setActualValue(int64_t value);
    // The value for reset while canReset, else the actual value.
    int64_t visibleValue() const { return m_canReset ? m_valueForReset : m_actualValue; }
    void setCanReset(bool canReset) { m_canReset = canReset; }
    void setValueForReset(int64_t value) { m_valueForReset = value; }
    // The value for reset becomes 0 while canReset.
    void resetValue();

private:
    std::optional<std::string> notificationName;
    std::unique_ptr<DelayedTask> updater;
    int64_t m_actualValue = 0;
    int64_t m_valueForReset = 0;
    bool m_canReset = false;
};
