#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/JSONCollectableData.h"

// The key texts of a removed item's JSON object.
struct RemoveDataJSON {
    static constexpr const char* bundleIdKey = "bundleId";
    static constexpr const char* nameKey = "name";
    static constexpr const char* versionKey = "version";
    static constexpr const char* typeKey = "type";
};

// The usage record of one removed item, as the anonymous removed-items report
// lists it: name, version, bundle identifier, the kind of item and the key of
// the object that made it.
class RemovedItemDataCollected final : public JSONCollectableData {
public:
    // The kinds of removed items.
    enum DeletedBundleType : int32_t {
        kNotSandboxedApp = 0,
        kSandboxedApp = 1,
        kLaunchAgent = 2,
        kLoginItem = 3,
        kScreenSaver = 4,
        kPreferencePane = 5,
        kInternetPlugin = 6,
        kWidget = 7,
        kSafariExtension = 8,
        kFirefoxExtension = 9,
        kChromeExtension = 10,
        kOperaExtension = 11,
        kUnknown = 12,
    };

    RemovedItemDataCollected(std::optional<std::string> name, std::optional<std::string> version,
                             std::optional<std::string> bundleId, int32_t type, std::string sourceKey);
    static RemovedItemDataCollected CreateWithNameVersionBundleIdTypeSourceKey(std::optional<std::string> name,
                                                                               std::optional<std::string> version,
                                                                               std::optional<std::string> bundleId,
                                                                               int32_t type, std::string sourceKey);

    // A new key for a new object that makes records: the next number of a
    // process-wide counter, in decimal. Unlike an address, a number is never
    // handed out twice, so two objects never share a key even when the first
    // is gone before the second is made.
    static std::string GenerateSourceKey();

    // The text of a type code ("a", "as", "la", "li", "ss", "pp", "ip", "w",
    // "bes", "bef", "bec", "beo", "unknown" for 0 to 12); nothing otherwise.
    static std::optional<std::string> stringRepresentationOfDeletedBundleType(int32_t type);

    // "bundleId", "name" and "version" where present, "type" for a known code.
    nlohmann::json toJSON() const override;
    const std::string& sourceKey() const override { return m_sourceKey; }

    const std::optional<std::string>& name() const { return m_name; }
    const std::optional<std::string>& version() const { return m_version; }
    const std::optional<std::string>& bundleId() const { return m_bundleId; }
    int32_t type() const { return m_type; }

    bool operator==(const RemovedItemDataCollected& other) const {
        return m_name == other.m_name && m_version == other.m_version && m_bundleId == other.m_bundleId &&
               m_type == other.m_type && m_sourceKey == other.m_sourceKey;
    }

private:
    std::optional<std::string> m_name;
    std::optional<std::string> m_version;
    std::optional<std::string> m_bundleId;
    int32_t m_type = kUnknown;
    std::string m_sourceKey;
};

// The source key of one object that makes records, drawn when the object is
// made. A copy is another object and draws a key of its own.
class RemoveDataSourceKey {
public:
    RemoveDataSourceKey() : m_key(RemovedItemDataCollected::GenerateSourceKey()) {}
    RemoveDataSourceKey(const RemoveDataSourceKey&) : RemoveDataSourceKey() {}
    RemoveDataSourceKey& operator=(const RemoveDataSourceKey&) { return *this; }
    const std::string& value() const { return m_key; }

private:
    std::string m_key;
};
