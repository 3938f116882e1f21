/*
 * Holds one bundle file item together with the domain identity the separation gave it, as groups
 * list them.
 */
#pragma once

#include <memory>

#include "knowledge/DomainIdentifier.h"

class BundleDepFileItem;

// An application bundle with the domain the separation assigned it to.
// Immutable.
class SeparatedBundleItem {
public:
    SeparatedBundleItem(std::shared_ptr<BundleDepFileItem> bundle, DomainIdentifierPtr domainIdentifier)
        : m_bundle(std::move(bundle)), m_domainIdentifier(std::move(domainIdentifier)) {}

    const std::shared_ptr<BundleDepFileItem>& bundle() const { return m_bundle; }
    const DomainIdentifierPtr& domainIdentifier() const { return m_domainIdentifier; }

private:
    // The constructor does not check for null; the report prints a null bundle as "(null)".
    const std::shared_ptr<BundleDepFileItem> m_bundle;
    const DomainIdentifierPtr m_domainIdentifier;
};
