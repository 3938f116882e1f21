#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "knowledge/DomainIdentifier.h"

// An application known by its bundle identifier: "bi:" plus the identifier
// in lower case. The identifier itself is kept as given.
class DomainBundleIdentifier final : public DefaultDomainIdentifier {
public:
    static constexpr DomainIdentifierPrefix prefix = DomainIdentifierPrefix::BundleDomain;

    // Nothing for an empty identifier.
    static std::shared_ptr<DomainBundleIdentifier> initWithBundleId(std::string_view bundleId);
    static std::shared_ptr<DomainBundleIdentifier> initWithRestoredValue(std::string_view value);

    explicit DomainBundleIdentifier(std::string_view bundleId);
    const std::string& bundleIdentifier() const { return m_bundleIdentifier; }

private:
    std::string m_bundleIdentifier;
};
