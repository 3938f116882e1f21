#pragma once

#include <functional>
#include <string>
#include <vector>

#include "knowledge/DomainIdentifier.h"

// The built-in system bundle identifiers that every knowledge base marks as system.
class KnowledgeBaseSystemDomains {
public:
    // Calls the block with a new bundle domain identifier for each identifier,
    // in list order. Without a block nothing happens.
    static void EnumerateDomains(const std::function<void(const DomainIdentifierPtr&)>& block);
    // The 54 identifiers, made once per process.
    static const std::vector<std::string>& CreateDomains();
};
