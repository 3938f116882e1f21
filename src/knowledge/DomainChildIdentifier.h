#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "knowledge/DomainGroupIdentifier.h"
#include "knowledge/DomainIdentifier.h"

// A member application shown inside a group:
// "ch:" + the member's unique identifier + "<<<" + the group's unique identifier.
class DomainChildIdentifier final : public DefaultDomainIdentifier {
public:
    static constexpr DomainIdentifierPrefix prefix = DomainIdentifierPrefix::ChildDomain;
    static constexpr std::string_view kSeparator = "<<<";

    DomainChildIdentifier(DomainIdentifierPtr independent, std::shared_ptr<const DomainGroupIdentifier> parent);

    // Exactly two parts around "<<<", the first any kind, the second a group.
    static std::shared_ptr<DomainChildIdentifier> initWithRestoredValue(std::string_view value);

    const DomainIdentifierPtr& independentDomainIdentifier() const { return m_independent; }
    const std::shared_ptr<const DomainGroupIdentifier>& parentDomainIdentifier() const { return m_parent; }

private:
    DomainIdentifierPtr m_independent;
    std::shared_ptr<const DomainGroupIdentifier> m_parent;
};
