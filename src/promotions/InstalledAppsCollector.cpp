/*
 * Collects installed-application records for a usage report and drops any application that an
 * earlier run already reported. InstalledAppsStorage keeps the set of identity texts in a property
 * list. The collector asks it to add each record's identity and collects the record only when that
 * identity is new. buildJSON saves the set before it builds the report, so the identities count as
 * reported even if the report is never sent.
 */
#include "promotions/InstalledAppsCollector.h"

#include "foundation/PathsGenerator.h"
#include "platform/PropertyList.h"
#include "promotions/QVGoogleAnalytics.h"

InstalledAppsStorage::InstalledAppsStorage(std::optional<std::string> location) : m_location(std::move(location)) {
    if (!m_location) return;
    auto dictionary = platform::readPropertyListDictionary(*m_location);
    if (!dictionary) return;
    const auto version = dictionary->find("version");
    const auto content = dictionary->find("content");
    // Only version "1" with an array of strings is accepted; anything else leaves m_content empty,
    // so every application would count as new.
    if (version == dictionary->end() || !version->second.asString() || *version->second.asString() != "1") return;
    if (content == dictionary->end() || !content->second.asArray()) return;
    std::set<std::string> loaded;
    for (const auto& element : *content->second.asArray()) {
        if (!element.asString()) return;  // a foreign list counts as none
        loaded.insert(*element.asString());
    }
    m_content = std::move(loaded);
}

std::optional<std::string> InstalledAppsStorage::defaultLocation() {
    auto folder = PathsGenerator::GetInstance().buildFolderInApplicationSupportWithName("InstalledApps");
    if (!folder) return std::nullopt;
    return *folder + "/storage.plist";
}

std::optional<std::string> InstalledAppsStorage::identityOf(const InstalledAppCollectedInfo& info) {
    // Example: a record with bundle "a.b", no name and version "2" gives the text ["a.b","?","2"].
    const nlohmann::json identity = nlohmann::json::array(
        {info.bundleId.value_or("?"), info.name.value_or("?"), info.version.value_or("?")});
    try {
        return identity.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // text that is not UTF-8
    }
}

bool InstalledAppsStorage::add(const std::string& identity) {
    if (!m_content.insert(identity).second) return false;
    m_hasChanges = true;
    return true;
}

void InstalledAppsStorage::save() {
    if (!m_location || !m_hasChanges) return;
    // The flag is cleared before the write, so a failed write is not tried again by a later save
    // unless something new is added.
    m_hasChanges = false;
    platform::PlistArray content;
    for (const auto& identity : m_content) content.emplace_back(identity);
    (void)platform::writePropertyList(*m_location, platform::PlistDict{{"version", "1"}, {"content", content}});
}

InstalledAppsCollector::InstalledAppsCollector(std::optional<std::string> storageLocation)
    : m_collector([](nlohmann::json records) -> std::optional<nlohmann::json> {
          // When no new application was collected, no report is built at all.
          if (records.empty()) return std::nullopt;
          return nlohmann::json{{JSON::uid, QVGoogleAnalytics::shared().clientID()}, {JSON::apps, std::move(records)}};
      }),
      m_storage(std::move(storageLocation)) {}

void InstalledAppsCollector::addData(const std::optional<InstalledAppCollectedInfo>& info) {
    if (!info) return;
    auto identity = InstalledAppsStorage::identityOf(*info);
    if (!identity || !m_storage.add(*identity)) return;
    m_collector.addData(*info);
}

std::optional<std::string> InstalledAppsCollector::buildJSON() {
    m_storage.save();
    return m_collector.buildJSON();
}
