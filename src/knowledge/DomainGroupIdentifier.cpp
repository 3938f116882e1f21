/*
 * Builds group domains from the group identifier exactly as given, with no lower-casing and no
 * emptiness check, so "g:" alone restores to a group with an empty identifier.
 */
#include "knowledge/DomainGroupIdentifier.h"

DomainGroupIdentifier::DomainGroupIdentifier(std::string_view groupId)
    : DefaultDomainIdentifier(prefix, groupId), m_groupId(groupId) {}

std::shared_ptr<DomainGroupIdentifier> DomainGroupIdentifier::initWithGroupId(std::string_view groupId) {
    return std::make_shared<DomainGroupIdentifier>(groupId);
}

std::shared_ptr<DomainGroupIdentifier> DomainGroupIdentifier::initWithRestoredValue(std::string_view value) {
    return initWithGroupId(value);
}
