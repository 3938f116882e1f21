#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "leftovers/DepFileItem.h"

class BundleTreeNode;
class RootTreeNode;
class SeparatorByName;

// Rules for classes of places whose names carry an application's name or
// identifier in a fixed form, where the general separators would guess:
//  - web-runtime applications keep preferences and saved states under the
//    runtime's identifier with the product name (com.electron.<product>,
//    com.github.Electron.<product>);
//  - folders and files directly in ~/Library or /Users/Shared are taken only
//    by an exact name: an application's or executable's whole name, or a
//    whole identifier;
//  - team- or group-prefixed containers named by a vendor prefix alone
//    (<TEAMID>.<vendor>, <TEAMID>.<vendor>.<suffix>) belong to the vendor's
//    installed applications: to one alone, shared by several;
//  - an identifier that no application on the Mac has, whose last level is
//    exactly an installed application's name (com.othervendor.<Name>),
//    belongs to that application.
// Several installed applications that match equally share the file: each gets
// it (the file itself or a copy), never one of them alone.
//
// One per separation engine, over the engine's tree and name separator; runs
// on the engine's work queue and does not lock.
class SeparatorByPlace {
public:
    SeparatorByPlace(std::shared_ptr<RootTreeNode> rootTree, const SeparatorByName& names);

    // Whether the file lies directly in the user's Library folder or in the
    // folder all users share, where only exact names decide.
    static bool isInExactNamePlace(const DepFileItem& item);

    // A web-runtime identifier with a product name that names installed
    // applications: the file goes to them (type 4). True when placed.
    bool separateRuntimeIdentifier(const std::shared_ptr<DepFileItem>& item);

    // A file in such a place: its whole name spells a domain of the
    // tree (type 3), or is exactly an application's or executable's name, or a
    // whole level of an identifier (type 4). Nothing else places it.
    void separateByExactName(const std::shared_ptr<DepFileItem>& item);

    // A name of words ending with edition words that names installed
    // applications' editions (SeparatorByName): the file goes to them
    // (type 4), shared when several match alike. True when placed.
    bool separateByEditionName(const std::shared_ptr<DepFileItem>& item);

    // After the other separators: a team- or group-prefixed file left on a
    // vendor node that holds no application itself moves to the installed
    // applications below it.
    void separateVendorPrefixedItem(const std::shared_ptr<DepFileItem>& item);

    // After the other separators: a file on the node of an identifier that no
    // application on the Mac has, whose last level is exactly an installed
    // application's name, goes to that application.
    void separateByProductLevel(const std::shared_ptr<DepFileItem>& item);

    // The product name of a web-runtime identifier at the start of the name
    // (lower case), or empty: "com.electron.ferdium.helper" gives "ferdium".
    static std::string runtimeProductName(std::string_view name);
    // The name without a leading developer team prefix ("ABCDE12345.") or
    // "group."; empty when it has neither.
    static std::string withoutTeamPrefix(std::string_view name);

private:
    using NodeSet = std::vector<std::shared_ptr<BundleTreeNode>>;

    // The nodes of installed applications named exactly so (any of the
    // unchanged, lower-case or alphanumeric forms).
    NodeSet applicationsNamed(std::string_view name) const;
    static void placeOnAll(const std::shared_ptr<DepFileItem>& item, const NodeSet& nodes, SEPARATOR_TYPE type);

    std::shared_ptr<RootTreeNode> m_pRootTree;
    const SeparatorByName& m_names;
};
