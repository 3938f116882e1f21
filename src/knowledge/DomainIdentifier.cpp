#include "knowledge/DomainIdentifier.h"

// An enumerator outside the switch falls to the end and yields an empty prefix.
std::string_view prefixRawValue(DomainIdentifierPrefix prefix) {
    switch (prefix) {
    case DomainIdentifierPrefix::BundleDomain: return "bi:";
    case DomainIdentifierPrefix::CustomDomain: return "c:";
    case DomainIdentifierPrefix::GroupDomain: return "g:";
    case DomainIdentifierPrefix::ChildDomain: return "ch:";
    }
    return {};
}

// Reserving the combined size first lets the prefix and the value be appended without a second
// allocation, for example "ch:" plus 20 bytes reserves 23.
DefaultDomainIdentifier::DefaultDomainIdentifier(DomainIdentifierPrefix prefix, std::string_view value) {
    const std::string_view raw = prefixRawValue(prefix);
    m_uniqueIdentifier.reserve(raw.size() + value.size());
    m_uniqueIdentifier.append(raw).append(value);
}
