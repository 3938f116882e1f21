/*
 * Decides whether a bundle identifier or a domain counts as system. A set holding the main and
 * helper programs' lower-cased bundle identifiers is filled once by the constructor, is checked
 * first, and always wins. Past that set, the knowledge base's verdict applies unless the unsafe
 * uninstall mode is on. The singleton is made on first call and never destroyed, and with no
 * shared knowledge base only the two identifiers count.
 */
#include "settings/BundleExcludeList.h"

#include "foundation/WatcherSettings.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/UnicodeText.h"
#include "settings/UserDefaultsSettings.h"

BundleExcludeList& BundleExcludeList::GetInstance() {
    static auto* instance = new BundleExcludeList;  // lives for the process: background queues use it until the end
    return *instance;
}

BundleExcludeList::BundleExcludeList() {
    const auto& watcher = WatcherSettings::GetInstance();
    // Stored lower-cased because every lookup lower-cases its input first, so identifiers
    // differing only in case still match.
    m_pExcludeAppsList.insert(UnicodeText::lowercased(watcher.getMainAppBundleID()));
    m_pExcludeAppsList.insert(UnicodeText::lowercased(watcher.getHelperAppBundleID()));
}

// Read on every check, so a change to the mode takes effect at the next call.
bool BundleExcludeList::isUnsafeUninstallMode() { return UserDefaultsSettings::GetInstance().unsafeUninstallMode(); }

bool BundleExcludeList::isSystemForKnowledgeBase(const DomainIdentifierPtr& domainIdentifier) {
    auto base = KnowledgeBase::existingSharedInstance();
    // A null base answers false, leaving only the set.
    return base && base->isSystemDomainIdentifier(domainIdentifier);
}

bool BundleExcludeList::isSystemBundleID(std::optional<std::string_view> bundleIdentifier) const {
    return isSystemBundleIDCheckPreferences(bundleIdentifier, true);
}

bool BundleExcludeList::isSystemBundleIDCheckPreferences(std::optional<std::string_view> bundleIdentifier,
                                                         bool checkPreferences) const {
    if (!bundleIdentifier) return false;
    const std::string lowercased = UnicodeText::lowercased(*bundleIdentifier);
    if (m_pExcludeAppsList.count(lowercased)) return true;
    // Example: an identifier outside the set with the mode on gives false when checkPreferences is
    // true, but is still handed to the knowledge base when it is false.
    if (checkPreferences && isUnsafeUninstallMode()) return false;
    return isSystemForKnowledgeBase(DomainBundleIdentifier::initWithBundleId(lowercased));
}

bool BundleExcludeList::isSystemDomainIdentifier(const DomainIdentifierPtr& domainIdentifier) const {
    if (!domainIdentifier) return false;
    // Only bundle domains can match the set; any other kind of domain goes straight to the
    // knowledge base check.
    if (auto bundle = std::dynamic_pointer_cast<const DomainBundleIdentifier>(domainIdentifier))
        if (m_pExcludeAppsList.count(UnicodeText::lowercased(bundle->bundleIdentifier()))) return true;
    return !isUnsafeUninstallMode() && isSystemForKnowledgeBase(domainIdentifier);
}
