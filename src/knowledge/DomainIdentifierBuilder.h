#pragma once

#include <optional>
#include <string_view>

#include "knowledge/DomainIdentifier.h"

// Rebuilds identifiers from their unique identifiers. One shared instance.
class DomainIdentifierBuilder {
public:
    using Prefix = DomainIdentifierPrefix;

    static DomainIdentifierBuilder& shared();

    // The identifier whose unique identifier the text is: the kinds are tried
    // in the order bundle, custom, group, child by their case-sensitive
    // prefix; nothing when no kind accepts the text.
    DomainIdentifierPtr restoreDomainIdentifierByUniqueIdentifier(std::string_view uniqueIdentifier) const;
    DomainIdentifierPtr restoreDomainIdentifierByUniqueIdentifier(const std::optional<std::string>& uniqueIdentifier) const;

    // The prefix a raw text names, exactly; nothing for any other text.
    static std::optional<Prefix> prefixFromRawValue(std::string_view raw);

private:
    DomainIdentifierBuilder() = default;
};
