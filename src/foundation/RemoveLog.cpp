/*
 * Builds the root document of one pass of the removal log and converts such roots for output.
 * create makes the log, sets its creation date and enqueues fillRootObject through the base
 * class's modify. That fill sets the key order and writes the application name, the date text and
 * an empty "changes" object. The two static helpers work on whichever root they are given, not the
 * log's own. One tests for changes and the other renumbers the change groups.
 */
#include "foundation/RemoveLog.h"

#include "foundation/BundleProperties.h"
#include "foundation/JObject.h"
#include "foundation/JTextValue.h"
#include "platform/Bundle.h"

std::shared_ptr<RemoveLog> RemoveLog::create(std::shared_ptr<WritableLogDelegate> delegate) {
    return create(std::move(delegate), platform::now());
}

std::shared_ptr<RemoveLog> RemoveLog::create(std::shared_ptr<WritableLogDelegate> delegate, platform::TimePoint creationDate) {
    auto log = std::make_shared<RemoveLog>(std::move(delegate));
    // The constructor already took now(); this replaces it with the given date.
    log->m_creationDate = creationDate;
    // The queued operation keeps the log alive until it has run.
    RemoveLog* self = log.get();
    log->modify([self](const std::shared_ptr<JObject>& root) { self->fillRootObject(*root); });
    return log;
}

RemoveLog::RemoveLog(std::shared_ptr<WritableLogDelegate> delegate)
    : WritableLog(std::move(delegate)), m_creationDate(platform::now()) {}

void RemoveLog::setSortOrdersOfRootObject(JObject& root) {
    root.setSortOrderForKey(1, std::string("application"));
    root.setSortOrderForKey(2, std::string("date"));
    root.setSortOrderForKey(3, std::string("changes"));
}

std::optional<std::string> RemoveLog::appName() {
    return appNameWithReleaseAndBuildNumber(*platform::Bundle::mainBundle());
}

std::optional<std::string> RemoveLog::creationDateAsString() const { return stringWithDate(m_creationDate); }

void RemoveLog::fillRootObject(JObject& root) const {
    setSortOrdersOfRootObject(root);
    root.setValueForKey(JTextValue::withText(appName()), std::string("application"));
    root.setValueForKey(JTextValue::withText(creationDateAsString()), std::string("date"));
    root.setValueForKey(std::make_shared<JObject>(), std::string("changes"));
}

// False for a null root, for a missing "changes", or for a "changes" that is not an object.
bool RemoveLog::isHasChangesRootObject(const std::shared_ptr<JObject>& root) {
    if (!root) return false;
    auto changes = root->valueForKey("changes");
    auto object = changes ? changes->asObject() : nullptr;
    return object && object->count() > 0;
}

// The groups are renumbered in allValues order, with keys counting from 1 and sort orders from 0:
// {"x":A,"y":B} becomes {"1":A,"2":B} with orders 0 and 1. A null root gives an empty object with
// only the sort orders. A root whose "changes" is not an object keeps only "application" and
// "date".
std::shared_ptr<JObject> RemoveLog::convertChangesKeysToOrderedIndexesInObject(const std::shared_ptr<JObject>& root) {
    auto converted = std::make_shared<JObject>();
    setSortOrdersOfRootObject(*converted);
    if (!root) return converted;
    converted->setValueForKey(root->valueForKey("application"), std::string("application"));
    converted->setValueForKey(root->valueForKey("date"), std::string("date"));
    auto changesValue = root->valueForKey("changes");
    if (auto changes = changesValue ? changesValue->asObject() : nullptr) {
        auto indexed = std::make_shared<JObject>();
        uint64_t index = 0;
        // The original change keys are dropped; only the groups themselves are kept.
        for (const auto& group : changes->allValues()) {
            std::string key = std::to_string(index + 1);
            indexed->setValueForKey(group, key);
            indexed->setSortOrderForKey(index, key);
            ++index;
        }
        converted->setValueForKey(indexed, std::string("changes"));
    }
    return converted;
}
