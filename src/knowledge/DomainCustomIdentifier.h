#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "knowledge/DomainIdentifier.h"

// A domain without a bundle identifier: "c:" plus the lower-cased value. An
// empty value is accepted.
class DomainCustomIdentifier final : public DefaultDomainIdentifier {
public:
    static constexpr DomainIdentifierPrefix prefix = DomainIdentifierPrefix::CustomDomain;

    static std::shared_ptr<DomainCustomIdentifier> initWithAppId(std::string_view appId);
    static std::shared_ptr<DomainCustomIdentifier> initWithRestoredValue(std::string_view value);

    explicit DomainCustomIdentifier(std::string lowercasedAppId);
    const std::string& appId() const { return m_appId; }

private:
    std::string m_appId;
};
