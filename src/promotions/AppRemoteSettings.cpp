/*
 * Answers single switch values from a small remote JSON document, one request at a time on a
 * serial queue. The first request loads the settings. It reuses the copy in the user defaults
 * while its "__update-date" is less than a day from now. Otherwise it downloads the document,
 * converts it to property-list values, stamps it and stores it, falling back to the old stored
 * copy or an empty dictionary when that fails. Later requests read only the in-memory dictionary,
 * which is touched only from the queue. A missing switch answers false, and a missing update date
 * answers the reference date.
 */
#include "promotions/AppRemoteSettings.h"

#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "foundation/PromoSettings.h"
#include "platform/Clock.h"
#include "platform/SecureDownloader.h"
#include "platform/UserDefaults.h"

namespace {

// Same text as keyText(2), so the freshness stamp written by load lives inside the settings
// dictionary next to the remote switches and is also answerable as a value.
constexpr std::string_view kUpdateDateKey = "__update-date";

// The reference date of the table's default: 2001-01-01 00:00:00 UTC.
platform::TimePoint referenceDate() { return platform::fromUnixSeconds(978307200.0); }

// JSON to the property-list values the defaults can keep; a null has no
// property-list form and is left out.
std::optional<platform::PlistValue> toPlist(const nlohmann::json& node) {
    using json = nlohmann::json;
    switch (node.type()) {
        case json::value_t::boolean: return platform::PlistValue(node.get<bool>());
        case json::value_t::number_integer: return platform::PlistValue(node.get<int64_t>());
        case json::value_t::number_unsigned: {
            const auto value = node.get<uint64_t>();
            // A value above INT64_MAX would wrap if cast, so it is kept as a real instead; for
            // example 18446744073709551615 becomes about 1.8e19.
            if (value > uint64_t(INT64_MAX)) return platform::PlistValue(double(value));
            return platform::PlistValue(int64_t(value));
        }
        case json::value_t::number_float: return platform::PlistValue(node.get<double>());
        case json::value_t::string: return platform::PlistValue(node.get<std::string>());
        case json::value_t::array: {
            platform::PlistArray array;
            // Null elements are dropped rather than kept as placeholders, so later elements move
            // down one index each.
            for (const auto& item : node)
                if (auto value = toPlist(item)) array.push_back(std::move(*value));
            return platform::PlistValue(std::move(array));
        }
        case json::value_t::object: {
            platform::PlistDict dict;
            for (const auto& [key, item] : node.items())
                if (auto value = toPlist(item)) dict[key] = std::move(*value);
            return platform::PlistValue(std::move(dict));
        }
        // Null and any other JSON type not handled above yield nothing, which makes the array and
        // object cases skip that entry.
        default: return std::nullopt;
    }
}

}  // namespace

AppRemoteSettings::AppRemoteSettings(std::optional<std::string> url)
    : m_url(std::move(url)), m_queue(platform::DispatchQueue::createSerial(std::string(kQueueLabel))) {}

// The cases match the raw values of AppRemoteSettingsKey.
std::optional<std::string_view> AppRemoteSettings::keyText(int64_t key) {
    switch (key) {
        case 0: return "ga-installed";
        case 1: return "ga-removed";
        case 2: return kUpdateDateKey;
        default: return std::nullopt;
    }
}

bool AppRemoteSettings::isOn(const std::optional<platform::PlistValue>& value) {
    if (!value) return false;
    if (const auto* b = value->asBool()) return *b;
    if (const auto* i = value->asInteger()) return *i != 0;
    // NaN compares unequal to zero, so it is tested separately and counts as off; strings, dates
    // and dictionaries fall through to off.
    if (const auto* d = value->asReal()) return *d != 0 && !std::isnan(*d);
    return false;
}

void AppRemoteSettings::requestValueForKey(int64_t key, Completion completion) {
    // The block captures this, so the object must outlive every request it has queued.
    m_queue->async([this, key, completion = std::move(completion)] {
        const auto text = keyText(key);
        if (!text) {
            if (completion) completion(std::nullopt);
            return;
        }
        // Every path through load assigns remoteSettings, so on the serial queue it runs at most
        // once per run, even after a failed download.
        if (!remoteSettings) load();
        std::optional<platform::PlistValue> value;
        if (const auto* stored = platform::plistGet(remoteSettings->settings, *text)) value = *stored;
        // A key missing from both the remote and stored copies still answers a value, never
        // nothing.
        if (!value) {
            if (key == int64_t(AppRemoteSettingsKey::UpdateDate))
                value = platform::PlistValue(platform::PlistDate{referenceDate()});
            else
                value = platform::PlistValue(false);
        }
        if (completion) completion(std::move(value));
    });
}

void AppRemoteSettings::load() {
    auto& defaults = platform::UserDefaults::standard();
    std::optional<platform::PlistDict> stored = defaults.dictionaryForKey(kUserDefaultsSaveDataKey);
    if (stored) {
        if (const auto* value = platform::plistGet(*stored, kUpdateDateKey)) {
            if (const auto* date = value->asDate()) {
                const double age =
                    std::chrono::duration<double>(platform::now() - date->time).count();
                // The absolute value makes a stamp up to a day in the future count as fresh too; a
                // stamp 3600 s old gives age 3600 < 86400 and is reused without downloading.
                if (std::fabs(age) < kFreshSeconds) {
                    remoteSettings = AppRemoteSettingsData{std::move(*stored)};
                    return;
                }
            }
        }
    }
    if (m_url) {
        const auto options = PromoSettings::shared().downloadOptions(kMaximumDocumentBytes, kTimeoutSeconds);
        auto bytes = platform::SecureDownloader::fetch(*m_url, options);
        if (bytes.ok()) {
            // Parsing outside data never throws past here.
            auto json = nlohmann::json::parse(bytes.value(), nullptr, false);
            if (!json.is_discarded() && json.is_object()) {
                auto parsed = toPlist(json);
                platform::PlistDict settings = parsed && parsed->asDict() ? *parsed->asDict() : platform::PlistDict{};
                // Written after conversion, so a "__update-date" sent by the server is always
                // replaced by the local time of this download.
                settings[std::string(kUpdateDateKey)] = platform::PlistValue(platform::PlistDate{platform::now()});
                defaults.setObject(kUserDefaultsSaveDataKey, platform::PlistValue(settings));
                defaults.synchronize();
                remoteSettings = AppRemoteSettingsData{std::move(settings)};
                return;
            }
        }
    }
    // A stale stored copy is still preferred to nothing. Its stamp is left unchanged, so the next
    // run tries the download again.
    remoteSettings = AppRemoteSettingsData{stored ? std::move(*stored) : platform::PlistDict{}};
}
