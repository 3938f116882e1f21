/*
 * Builds the child kind, whose value joins the member's and the group's unique identifiers with
 * "<<<". Restoring splits that value and sends each part back through the shared builder, so a
 * child is only restored when both parts restore and the second is a group.
 */
#include "knowledge/DomainChildIdentifier.h"

#include <vector>

#include "knowledge/DomainIdentifierBuilder.h"

namespace {
// A missing member leaves the part before the separator empty, and a missing group leaves nothing
// after it.
std::string childValue(const DomainIdentifierPtr& independent, const std::shared_ptr<const DomainGroupIdentifier>& parent) {
    std::string value = independent ? independent->uniqueIdentifier() : std::string();
    value.append(DomainChildIdentifier::kSeparator);
    if (parent) value.append(parent->uniqueIdentifier());
    return value;
}
}  // namespace

DomainChildIdentifier::DomainChildIdentifier(DomainIdentifierPtr independent,
                                             std::shared_ptr<const DomainGroupIdentifier> parent)
    : DefaultDomainIdentifier(prefix, childValue(independent, parent)),
      m_independent(std::move(independent)),
      m_parent(std::move(parent)) {}

// Splits at every occurrence of the separator. For example "bi:com.a<<<g:team" gives the parts
// "bi:com.a" and "g:team", while a text without "<<<" gives one part.
std::shared_ptr<DomainChildIdentifier> DomainChildIdentifier::initWithRestoredValue(std::string_view value) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = value.find(kSeparator, start);
        if (at == std::string_view::npos) {
            parts.push_back(value.substr(start));
            break;
        }
        parts.push_back(value.substr(start, at - start));
        start = at + kSeparator.size();
    }
    // A part that itself contains "<<<", such as a nested child, makes three or more parts, and
    // the text is refused.
    if (parts.size() != 2) return nullptr;
    auto& builder = DomainIdentifierBuilder::shared();
    DomainIdentifierPtr independent = builder.restoreDomainIdentifierByUniqueIdentifier(parts[0]);
    if (!independent) return nullptr;
    // The cast yields nothing for a restored domain that is not a group, so such a parent is
    // refused like an unreadable one.
    auto parent = std::dynamic_pointer_cast<const DomainGroupIdentifier>(
        builder.restoreDomainIdentifierByUniqueIdentifier(parts[1]));
    if (!parent) return nullptr;
    return std::make_shared<DomainChildIdentifier>(std::move(independent), std::move(parent));
}
