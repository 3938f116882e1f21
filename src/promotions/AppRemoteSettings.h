#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Dispatch.h"
#include "platform/PropertyList.h"

// The maker's switches for the two usage reports.
enum class AppRemoteSettingsKey : int64_t {
    GAInstalled = 0,  // "ga-installed"
    GARemoved = 1,    // "ga-removed"
    UpdateDate = 2,   // "__update-date": when the stored copy was made
};

// One document of named values as parsed from JSON, plus "__update-date".
struct AppRemoteSettingsData {
    platform::PlistDict settings;
};

// Fetches a small JSON document of switches, keeps it in the user defaults
// for a day and answers single values one at a time on its own queue.
class AppRemoteSettings {
public:
    using Completion = std::function<void(std::optional<platform::PlistValue>)>;

    static constexpr std::string_view kQueueLabel = "app-remote-settings";
    static constexpr std::string_view kUserDefaultsSaveDataKey = "r:settings";
    static constexpr double kFreshSeconds = 86400;
    static constexpr uint64_t kMaximumDocumentBytes = 64 * 1024;
    static constexpr long kTimeoutSeconds = 30;

    // Loads nothing yet.
    explicit AppRemoteSettings(std::optional<std::string> url);

    // Returns at once; on the queue, looks the value up (loading the settings
    // on the first request of the run) and calls the completion there.
    // Booleans arrive as bool values, dates as dates; a raw value outside
    // 0 to 2 is no key and answers nothing.
    void requestValueForKey(int64_t key, Completion completion);

    // The key's text, or nothing for a raw value outside the table.
    static std::optional<std::string_view> keyText(int64_t key);
    // A switch is on only for a boolean true or a non-zero number.
    static bool isOn(const std::optional<platform::PlistValue>& value);

    const std::optional<std::string>& url() const { return m_url; }
    platform::DispatchQueue& queue() { return *m_queue; }

private:
    void load();

    std::optional<std::string> m_url;
    std::shared_ptr<platform::DispatchQueue> m_queue;
    std::optional<AppRemoteSettingsData> remoteSettings;  // touched on m_queue only
};
