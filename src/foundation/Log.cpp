/*
 * Builds a log's value tree on the log's serial queue and formats dates for it. Each modify call
 * raises a process-wide pending count before enqueueing and lowers it after the operation runs, so
 * waitForAllLogQueues can wait on a condition variable until every log has drained. The entry
 * methods all go through addEntry. It finds or makes the group under the root's "changes" object,
 * picks the "kept", "removed" or "moved to trash" array, and appends either a bare path or an
 * object with fixed key sort orders. logDateString renders a time point in local time, with a zone
 * name fit for file names.
 */
#include "foundation/Log.h"

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "foundation/JArray.h"
#include "foundation/JObject.h"
#include "foundation/JTextValue.h"
#include "foundation/LogConfigurator.h"

namespace {

// Operations enqueued on some log and not yet run. Never destroyed: log
// queues may still finish their work while the process exits.
struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    uint64_t count = 0;
};

Pending& pending() {
    static auto* state = new Pending;
    return *state;
}

void appendNumber(std::string& out, long value, int width) {
    char buffer[32];
    // %0*ld pads with zeros to at least `width` digits, e.g. width 2 and value 7 give "07"; wider
    // values are not cut.
    std::snprintf(buffer, sizeof buffer, "%0*ld", width, value);
    out += buffer;
}

// The short name of the time zone; a name that is not plain letters, digits
// and signs (it ends up in file names) gives way to "GMT+H[:MM]".
std::string zoneName(const std::tm& fields) {
    std::string name = fields.tm_zone ? fields.tm_zone : "";
    bool plain = !name.empty();
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-'))
            plain = false;
    if (plain) return name;
    // Seconds east of UTC; e.g. -19800 gives GMT-5:30 (5 hours, remainder 1800 s = 30 min) and
    // 3600 gives GMT+1.
    long offset = fields.tm_gmtoff;
    std::string out = "GMT";
    if (offset == 0) return out;
    out += offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    appendNumber(out, offset / 3600, 1);
    if (offset % 3600) {
        out += ':';
        appendNumber(out, (offset % 3600) / 60, 2);
    }
    return out;
}

std::string decimal(uint64_t value) { return std::to_string(value); }

void setSortOrders(JObject& object, std::initializer_list<const char*> keys) {
    // Orders start at 1 in list order, so the listed keys come before any key left at
    // kNoSortOrder.
    uint64_t order = 1;
    for (const char* key : keys) object.setSortOrderForKey(order++, std::string(key));
}

}  // namespace

std::string logDateString(platform::TimePoint date, char timeSeparator) {
    auto seconds = std::chrono::floor<std::chrono::seconds>(date);
    std::time_t t = static_cast<std::time_t>(seconds.time_since_epoch().count());
    std::tm fields{};
    std::string zone;
    {
        // The zone's name points into the C library's own table, which its
        // first use on any thread fills: read under one lock of ours, so
        // that no log queue reads it while another's call still writes it.
        static std::mutex zoneMutex;
        std::lock_guard lock(zoneMutex);
        localtime_r(&t, &fields);
        zone = zoneName(fields);
    }
    std::string out;
    // tm_year counts years from 1900 and tm_mon months from zero, hence the added 1900 and 1.
    appendNumber(out, fields.tm_year + 1900L, 4);
    out += '-';
    appendNumber(out, fields.tm_mon + 1L, 2);
    out += '-';
    appendNumber(out, fields.tm_mday, 2);
    out += ' ';
    appendNumber(out, fields.tm_hour, 2);
    out += timeSeparator;
    appendNumber(out, fields.tm_min, 2);
    out += timeSeparator;
    appendNumber(out, fields.tm_sec, 2);
    out += ' ';
    out += zone;
    return out;
}

Log::Log() : m_workQueue(platform::DispatchQueue::createSerial("LogQueue")), m_root(std::make_shared<JObject>()) {}

Log::~Log() = default;

void Log::modify(std::function<void(const std::shared_ptr<JObject>& root)> operation) {
    if (!operation) return;
    {
        std::lock_guard lock(pending().mutex);
        // Counted before enqueueing, so a waiter that starts after modify returns cannot see zero
        // while this operation is still queued.
        ++pending().count;
    }
    // Capturing shared_from_this keeps the log alive until the operation has run; modify therefore
    // requires the log to be owned by a shared_ptr.
    m_workQueue->async([self = shared_from_this(), operation = std::move(operation)]() mutable {
        operation(self->m_root);
        // The operation and the log reference are released before the count drops, so by the time
        // a waiter sees zero this closure holds nothing of the log.
        operation = nullptr;
        self.reset();
        {
            std::lock_guard lock(pending().mutex);
            --pending().count;
        }
        pending().done.notify_all();
    });
}

void Log::waitUntilWritten() {
    // A sync on the queue from the queue itself would wait on its own running work, so a call made
    // there returns at once.
    if (!m_workQueue->isCurrent()) m_workQueue->sync([] {});
}

bool Log::waitForAllLogQueues(double timeoutSeconds) {
    auto& state = pending();
    std::unique_lock lock(state.mutex);
    return state.done.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return state.count == 0; });
}

std::shared_ptr<JObject> Log::groupWithIdentifierFromRoot(const std::optional<std::string>& groupId,
                                                          const std::shared_ptr<JObject>& root) {
    if (!groupId || !root) return nullptr;
    // The group is found only when the root already holds a "changes" object; this method never
    // creates one.
    auto changesValue = root->valueForKey("changes");
    auto changes = changesValue ? changesValue->asObject() : nullptr;
    if (!changes) return nullptr;
    bool created = false;
    auto group = changes->objectForKey(groupId, &created);
    // Sort orders are set only on a newly made group, so its arrays are written kept, removed,
    // moved to trash.
    if (group && created) setSortOrders(*group, {"kept", "removed", "moved to trash"});
    return group;
}

void Log::inGroupWithIdFileNotRemovedWithConfigurator(std::optional<std::string> groupId,
                                                      std::shared_ptr<LogConfigurator> configurator) {
    addEntry(std::move(groupId), "kept", std::nullopt, std::move(configurator));
}

void Log::inGroupWithIdFileRemovedWithConfigurator(std::optional<std::string> groupId,
                                                   std::shared_ptr<LogConfigurator> configurator) {
    addEntry(std::move(groupId), "removed", std::nullopt, std::move(configurator));
}

void Log::inGroupWithIdFileMovedToTrashWithPathWithConfigurator(std::optional<std::string> groupId,
                                                                std::optional<std::string> pathInTrash,
                                                                std::shared_ptr<LogConfigurator> configurator) {
    addEntry(std::move(groupId), "moved to trash", std::move(pathInTrash), std::move(configurator));
}

void Log::addEntry(std::optional<std::string> groupId, const char* kind, std::optional<std::string> pathInTrash,
                   std::shared_ptr<LogConfigurator> configurator) {
    if (!configurator) return;
    // Copied into a string so that the closure can compare it with == against the kind names.
    std::string member = kind;
    modify([groupId = std::move(groupId), member, pathInTrash = std::move(pathInTrash),
            configurator = std::move(configurator)](const std::shared_ptr<JObject>& root) {
        auto group = groupWithIdentifierFromRoot(groupId, root);
        if (!group) return;
        auto array = group->arrayForKey(member);
        if (!array) return;
        // The configurator is read here, on the queue, so changes made to it after the call but
        // before this runs show up in the entry.
        const LogConfigurator& c = *configurator;
        auto addData = [&c](JObject& entry) {
            entry.setValueForKey(JTextValue::withText(decimal(c.size)), std::string("size"));
            entry.setValueForKey(JTextValue::withText(stringWithDate(c.modificationDate)), std::string("date_mod"));
            entry.setValueForKey(JTextValue::withText(c.isDirectory ? "1" : "0"), std::string("isDirectory"));
        };
        // Trash entries are always objects, even with saveOnlyPathData, because they carry both
        // the trash path and the original path.
        if (member == "moved to trash") {
            auto entry = std::make_shared<JObject>();
            setSortOrders(*entry, {"path in trash", "original path", "size", "date_mod", "isDirectory"});
            if (pathInTrash) entry->setValueForKey(JTextValue::withText(*pathInTrash), std::string("path in trash"));
            entry->setValueForKey(JTextValue::withText(c.path), std::string("original path"));
            if (!c.saveOnlyPathData) addData(*entry);
            array->addValue(entry);
        } else if (c.saveOnlyPathData) {
            // With saveOnlyPathData a kept or removed entry is the bare path text, not an object.
            array->addValue(JTextValue::withText(c.path));
        } else {
            auto entry = std::make_shared<JObject>();
            setSortOrders(*entry, {"path", "size", "date_mod", "isDirectory"});
            entry->setValueForKey(JTextValue::withText(c.path), std::string("path"));
            addData(*entry);
            array->addValue(entry);
        }
    });
}

std::optional<std::string> Log::stringWithDate(std::optional<platform::TimePoint> date) {
    if (!date) return std::nullopt;
    return logDateString(*date);
}
