/*
 * Stores the counter's values; a change of the actual value triggers the delayed notification when
 * a name was given, and a counter made without a name posts nothing.
 */
#include "catalogue/NewestItemsCounter.h"

#include "foundation/DelayedTask.h"
#include "platform/NotificationCenter.h"

NewestItemsCounter::NewestItemsCounter(std::optional<std::string> name) : notificationName(std::move(name)) {
    if (!notificationName) return;
    updater = std::make_unique<DelayedTask>(0.1, [name = *notificationName] {
        platform::NotificationCenter::defaultCenter().post(name);
    });
}

NewestItemsCounter::~NewestItemsCounter() = default;

void NewestItemsCounter::setActualValue(int64_t value) {
    if (value == m_actualValue) return;
    m_actualValue = value;
    if (updater) updater->doTask();
}

void NewestItemsCounter::resetValue() {
    if (m_canReset) m_valueForReset = 0;
}
