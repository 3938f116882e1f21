#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "knowledge/DomainIdentifier.h"

// Whether a bundle identifier or a domain is a system one and so never
// offered for removal: the two programs' own bundle identifiers always are;
// beyond them, every domain the knowledge base marks as system, unless the
// unsafe uninstall mode is on. Where no knowledge base was made (the helper
// program) only the two identifiers are.
//
// Fixed after creation, so the scan's queue and the main thread read it freely.
class BundleExcludeList {
public:
    static BundleExcludeList& GetInstance();

    // isSystemBundleIDCheckPreferences with the check on.
    bool isSystemBundleID(std::optional<std::string_view> bundleIdentifier) const;
    bool isSystemBundleIDCheckPreferences(std::optional<std::string_view> bundleIdentifier, bool checkPreferences) const;
    bool isSystemDomainIdentifier(const DomainIdentifierPtr& domainIdentifier) const;

private:
    BundleExcludeList();
    static bool isUnsafeUninstallMode();
    static bool isSystemForKnowledgeBase(const DomainIdentifierPtr& domainIdentifier);

    // Lower-cased bundle identifiers.
    std::set<std::string, std::less<>> m_pExcludeAppsList;
};
