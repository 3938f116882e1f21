/*
 * Holds one removed item's usage record and turns it into a JSON object, mapping the type code to
 * a short text. Also hands out the process-wide source keys.
 */
#include "removal/RemovedItemDataCollected.h"

#include <atomic>
#include <utility>

RemovedItemDataCollected::RemovedItemDataCollected(std::optional<std::string> name, std::optional<std::string> version,
                                                   std::optional<std::string> bundleId, int32_t type,
                                                   std::string sourceKey)
    : m_name(std::move(name)),
      m_version(std::move(version)),
      m_bundleId(std::move(bundleId)),
      m_type(type),
      m_sourceKey(std::move(sourceKey)) {}

RemovedItemDataCollected RemovedItemDataCollected::CreateWithNameVersionBundleIdTypeSourceKey(
    std::optional<std::string> name, std::optional<std::string> version, std::optional<std::string> bundleId,
    int32_t type, std::string sourceKey) {
    return RemovedItemDataCollected(std::move(name), std::move(version), std::move(bundleId), type,
                                    std::move(sourceKey));
}

std::string RemovedItemDataCollected::GenerateSourceKey() {
    // The atomic gives concurrent callers distinct numbers; pre-increment makes the first key "1".
    static std::atomic<uint64_t> counter{0};
    return std::to_string(++counter);
}

std::optional<std::string> RemovedItemDataCollected::stringRepresentationOfDeletedBundleType(int32_t type) {
    // Indexed by the type code, 0 to 12, so this order must follow the enum.
    static const char* const kTexts[] = {"a", "as", "la", "li", "ss", "pp", "ip", "w", "bes", "bef", "bec", "beo",
                                         "unknown"};
    // Checks against the table's size, e.g. -1 or 13 gives nothing.
    if (type < 0 || type >= int32_t(std::size(kTexts))) return std::nullopt;
    return std::string(kTexts[type]);
}

nlohmann::json RemovedItemDataCollected::toJSON() const {
    // Starts as an object, so a record with no fields and an unknown code gives {}.
    nlohmann::json json = nlohmann::json::object();
    if (m_bundleId) json[RemoveDataJSON::bundleIdKey] = *m_bundleId;
    if (m_name) json[RemoveDataJSON::nameKey] = *m_name;
    if (m_version) json[RemoveDataJSON::versionKey] = *m_version;
    // An out-of-range code leaves "type" out rather than writing "unknown".
    if (auto text = stringRepresentationOfDeletedBundleType(m_type)) json[RemoveDataJSON::typeKey] = *text;
    return json;
}
