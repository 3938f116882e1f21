#pragma once

#include <memory>
#include <string>
#include <string_view>

// The identity of one application domain. Its text form, the unique
// identifier, is a kind prefix followed by the kind's value; two identifiers
// name the same domain exactly when these texts are equal, and every list,
// skip list and knowledge-base map is keyed by that text.
class DomainIdentifier {
public:
    virtual ~DomainIdentifier() = default;
    virtual const std::string& uniqueIdentifier() const = 0;
};

using DomainIdentifierPtr = std::shared_ptr<const DomainIdentifier>;

// The kind prefixes. None is a prefix of another ("ch:" does not begin with "c:").
enum class DomainIdentifierPrefix { BundleDomain, CustomDomain, GroupDomain, ChildDomain };

std::string_view prefixRawValue(DomainIdentifierPrefix prefix);

// Common base of the four kinds: the unique identifier is fixed at creation.
class DefaultDomainIdentifier : public DomainIdentifier {
public:
    const std::string& uniqueIdentifier() const override { return m_uniqueIdentifier; }

protected:
    DefaultDomainIdentifier(DomainIdentifierPrefix prefix, std::string_view value);

private:
    std::string m_uniqueIdentifier;
};
