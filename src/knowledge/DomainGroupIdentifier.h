/*
 * Declares the group kind, keyed by "g:" plus the identifier with its case kept. Both factories
 * accept any text, and the shared builder calls initWithRestoredValue with the text that follows
 * "g:".
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "knowledge/DomainIdentifier.h"

// An application group: "g:" plus the group's identifier, case kept.
class DomainGroupIdentifier final : public DefaultDomainIdentifier {
public:
    static constexpr DomainIdentifierPrefix prefix = DomainIdentifierPrefix::GroupDomain;

    static std::shared_ptr<DomainGroupIdentifier> initWithGroupId(std::string_view groupId);
    static std::shared_ptr<DomainGroupIdentifier> initWithRestoredValue(std::string_view value);

    explicit DomainGroupIdentifier(std::string_view groupId);
    const std::string& groupId() const { return m_groupId; }

private:
    std::string m_groupId;
};
