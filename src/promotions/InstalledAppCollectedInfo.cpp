/*
 * Turns a separated bundle into an installed-application record, or into nothing, and writes a
 * record as JSON. The factory drops an item without a bundle, one whose domain identifier matches
 * a knowledge-base group, and a sandboxed bundle. When no snapshot is passed in, it borrows the
 * current snapshot of the shared base, if such a base exists.
 */
#include "promotions/InstalledAppCollectedInfo.h"

#include "knowledge/KnowledgeBase.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/SeparatedBundleItem.h"

std::optional<InstalledAppCollectedInfo> InstalledAppCollectedInfo::createInfoForSeparatedBundle(
    const SeparatedBundleItem& item, const KnowledgeBaseSnapshot* knowledge) {
    const auto& bundle = item.bundle();
    if (!bundle) return std::nullopt;
    // Keeps a borrowed snapshot alive for as long as the raw pointer below points into it.
    std::shared_ptr<const KnowledgeBaseSnapshot> current;
    if (!knowledge) {
        if (auto base = KnowledgeBase::existingSharedInstance()) current = base->currentSnapshot();
        knowledge = current.get();
    }
    if (knowledge && item.domainIdentifier() && knowledge->groupByDomainIdentifier(item.domainIdentifier()))
        return std::nullopt;
    if (bundle->isSandboxed()) return std::nullopt;
    return InstalledAppCollectedInfo(bundle->getBundleID(), bundle->getDisplayName(), bundle->getVersion(),
                                     bundle->removeDataSourceKey());
}

nlohmann::json InstalledAppCollectedInfo::toJSON() const {
    nlohmann::json object = nlohmann::json::object();
    if (bundleId) object["bundleId"] = *bundleId;
    if (name) object["name"] = *name;
    if (version) object["version"] = *version;
    return object;
}
