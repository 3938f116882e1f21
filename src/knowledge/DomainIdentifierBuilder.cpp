/*
 * Restores domain identifiers from their text by matching the text's prefix against a fixed table
 * of the four kinds and handing the remainder to that kind's restore function. The child kind
 * calls back into the same shared builder for its two parts, so restoring can recurse through this
 * table. The same table backs prefixFromRawValue.
 */
#include "knowledge/DomainIdentifierBuilder.h"

#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/DomainChildIdentifier.h"
#include "knowledge/DomainCustomIdentifier.h"
#include "knowledge/DomainGroupIdentifier.h"

namespace {
using Restore = DomainIdentifierPtr (*)(std::string_view);

struct RestorableKind {
    DomainIdentifierPrefix prefix;
    Restore restore;
};

// The kinds in the order they are tried.
const RestorableKind kDomainIdentifierTypes[] = {
    {DomainBundleIdentifier::prefix, [](std::string_view v) -> DomainIdentifierPtr { return DomainBundleIdentifier::initWithRestoredValue(v); }},
    {DomainCustomIdentifier::prefix, [](std::string_view v) -> DomainIdentifierPtr { return DomainCustomIdentifier::initWithRestoredValue(v); }},
    {DomainGroupIdentifier::prefix, [](std::string_view v) -> DomainIdentifierPtr { return DomainGroupIdentifier::initWithRestoredValue(v); }},
    {DomainChildIdentifier::prefix, [](std::string_view v) -> DomainIdentifierPtr { return DomainChildIdentifier::initWithRestoredValue(v); }},
};
}  // namespace

DomainIdentifierBuilder& DomainIdentifierBuilder::shared() {
    static auto* builder = new DomainIdentifierBuilder;  // lives for the process: background queues use it until the end
    return *builder;
}

DomainIdentifierPtr DomainIdentifierBuilder::restoreDomainIdentifierByUniqueIdentifier(std::string_view text) const {
    for (const auto& kind : kDomainIdentifierTypes) {
        const std::string_view raw = prefixRawValue(kind.prefix);
        // substr clamps to the text, so a text shorter than the prefix, such as "bi", compares
        // unequal and is skipped.
        if (text.substr(0, raw.size()) != raw) continue;
        // When a kind rejects the remainder, the loop moves on to the remaining kinds. No other
        // prefix can match the same text, so the result is nothing.
        if (auto identifier = kind.restore(text.substr(raw.size()))) return identifier;
    }
    return nullptr;
}

DomainIdentifierPtr DomainIdentifierBuilder::restoreDomainIdentifierByUniqueIdentifier(
    const std::optional<std::string>& text) const {
    if (!text) return nullptr;
    return restoreDomainIdentifierByUniqueIdentifier(std::string_view(*text));
}

// Only the whole prefix with its colon matches: "bi:" gives the bundle kind, while "bi" or "bi:x"
// give nothing.
std::optional<DomainIdentifierPrefix> DomainIdentifierBuilder::prefixFromRawValue(std::string_view raw) {
    for (const auto& kind : kDomainIdentifierTypes)
        if (prefixRawValue(kind.prefix) == raw) return kind.prefix;
    return std::nullopt;
}
