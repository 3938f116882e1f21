#pragma once

#include <memory>
#include <string>

class DependenciesTreeSeparator;

// The steps of a separation run, in their fixed order: the knowledge base
// makes its domains, the separators prepare, the knowledge base's search
// rules walk their folders, the Desktop's aliases and the aliases the
// application search met are added, the knowledge-base records no walk met
// are added directly, and the files left unplaced get a second pass. All on
// the engine's working queue.
class DepSource {
public:
    DepSource() = delete;

    static void FindAllDependenciesForSeparator(DependenciesTreeSeparator& separator);
    static void addDesktopAliasesForSeparator(DependenciesTreeSeparator& separator);
    static void addAliasesForSeparator(DependenciesTreeSeparator& separator);
    // One alias: group 16 when it resolves, 17 when not. An alias to a bundle
    // goes to the bundle's domain together with its target; any other is
    // placed by name and domain rules.
    static void addAliasWithPathSeparator(const std::string& path, DependenciesTreeSeparator& separator);
};
