/*
 * Builds bundle domains, lower-casing the identifier only inside the unique identifier and keeping
 * it as given in bundleIdentifier(); an empty identifier yields nothing from either factory.
 */
#include "knowledge/DomainBundleIdentifier.h"

#include "knowledge/UnicodeText.h"

DomainBundleIdentifier::DomainBundleIdentifier(std::string_view bundleId)
    : DefaultDomainIdentifier(prefix, UnicodeText::lowercased(bundleId)), m_bundleIdentifier(bundleId) {}

std::shared_ptr<DomainBundleIdentifier> DomainBundleIdentifier::initWithBundleId(std::string_view bundleId) {
    if (bundleId.empty()) return nullptr;
    return std::make_shared<DomainBundleIdentifier>(bundleId);
}

std::shared_ptr<DomainBundleIdentifier> DomainBundleIdentifier::initWithRestoredValue(std::string_view value) {
    return initWithBundleId(value);
}
