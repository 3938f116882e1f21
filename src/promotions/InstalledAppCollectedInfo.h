#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/JSONCollectableData.h"

class KnowledgeBaseSnapshot;
class SeparatedBundleItem;

// One installed application for the installed-applications report.
class InstalledAppCollectedInfo final : public JSONCollectableData {
public:
    InstalledAppCollectedInfo(std::optional<std::string> bundleId, std::optional<std::string> name,
                              std::optional<std::string> version, std::string sourceKey)
        : bundleId(std::move(bundleId)), name(std::move(name)), version(std::move(version)),
          m_sourceKey(std::move(sourceKey)) {}

    // The record of a separated application; nothing for an application of a
    // knowledge-base group (read from the given base, else the current one)
    // or a sandboxed one.
    static std::optional<InstalledAppCollectedInfo> createInfoForSeparatedBundle(
        const SeparatedBundleItem& item, const KnowledgeBaseSnapshot* knowledge = nullptr);

    // "bundleId", "name", "version", each where present.
    nlohmann::json toJSON() const override;
    const std::string& sourceKey() const override { return m_sourceKey; }

    std::optional<std::string> bundleId;
    std::optional<std::string> name;
    std::optional<std::string> version;

private:
    std::string m_sourceKey;
};
