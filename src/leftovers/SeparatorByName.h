#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/KBSeparators.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/SeparatorDictionary.h"

class BundleTreeNode;
class NamePreparedForSeparators;
class RootTreeNode;

// Places found files on the domain tree by name: files named after an
// application (a log named after it, a folder under Application Support named
// after its maker). It collects the names of the applications in the tree,
// the words the knowledge base assigns to domains and the components of
// domain names, and looks a file's name up in them. The user's login name is
// never taken for an application name.
//
// One per separation engine; runs on the engine's work queue.
class SeparatorByName {
public:
    using Dictionary = SeparatorDictionary<BundleTreeNode>;
    using NodeSet = std::vector<std::shared_ptr<BundleTreeNode>>;

    // initWithRootTreeNode: — the knowledge base's four name separators.
    explicit SeparatorByName(std::shared_ptr<RootTreeNode> rootTree);
    // The same with the given separators (four empty ones for nothing).
    SeparatorByName(std::shared_ptr<RootTreeNode> rootTree, std::shared_ptr<const KBSeparators> separators);

    // Loads the knowledge base's words under their domains' nodes, making the nodes.
    void doInitContent();
    // An application bundle was placed on the node; `appName` is its binary name.
    void registerRelationBetweenBundleTreeAndAppName(const std::shared_ptr<BundleTreeNode>& node, std::string_view appName);
    // The product name an application shows (its bundle's name), known as a
    // whole name only: its words alone never name the application.
    void registerApplicationProductName(const std::shared_ptr<BundleTreeNode>& node, std::string_view productName);
    // A node was made in the tree.
    void registerRelationWithBundleTree(const std::shared_ptr<BundleTreeNode>& node);
    // Once, before the file search: drops first-level domain names and the
    // user's login name.
    void prepareForStartFindAllDependenciesFiles();
    // Type 4 (full name) or 2 (partial name), for a file not yet separated.
    void separateItemUsingType(const std::shared_ptr<DepFileItem>& item, SEPARATOR_TYPE type);

    // For a name made of words and edition words ("Code - Insiders"): the
    // installed applications whose whole name ends with it, or whose edition
    // it names by a knowledge-base short name of the product and the same
    // edition words. Several when they match alike; empty otherwise.
    NodeSet findApplicationsNamedWithEdition(std::string_view fileName) const;

    // The four dictionaries: unchanged names, lower-case names, alphanumeric
    // names, name and domain components (for the separation report).
    std::array<const Dictionary*, 4> getInnerData() const;

private:

    bool isAdmitted(const KBSeparator& separator, std::string_view word) const;
    bool isLoginNameForm(const Dictionary& dictionary, std::string_view word) const;
    void addWord(Dictionary& dictionary, const KBSeparator& separator, const std::shared_ptr<BundleTreeNode>& node,
                 std::string_view word);
    NodeSet findFullName(const DepFileItem& item) const;
    NodeSet findPartialName(const DepFileItem& item) const;
    // For each word, the nodes of the longest whole name of two or more words
    // that covers it, or nothing.
    std::vector<const NodeSet*> findWholeNamesAmongWords(const std::vector<std::string>& words) const;
    // The lower-case words of a name split also inside glued words.
    static std::vector<std::string> gluedWords(std::string_view name);
    // The application whose whole name begins the name with only known
    // suffix words glued after it, or nothing.
    std::shared_ptr<BundleTreeNode> applicationWithGluedSuffix(std::string_view name) const;
    // The one application that whole names among the words name, when no
    // other word names another node; nothing otherwise.
    std::shared_ptr<BundleTreeNode> onlyApplicationNamedByWholeNames(const std::vector<std::string>& words,
                                                                     const std::vector<const NodeSet*>& wholeNames) const;
    static std::shared_ptr<BundleTreeNode> tryGetTopBundleTreeFromSet(const NodeSet& nodes);
    static std::shared_ptr<BundleTreeNode> tryToGetOnlyOneTreeNodeForDepItemFromSet(const DepFileItem& item,
                                                                                    const NodeSet& nodes);

    std::shared_ptr<RootTreeNode> m_pRootTree;
    std::shared_ptr<const KBSeparators> m_separators;
    const KBSeparator& _separatorOriginalName;
    const KBSeparator& _separatorLowercaseName;
    const KBSeparator& _separatorAlphanumericName;
    const KBSeparator& _separatorNameComponent;
    Dictionary m_arrAppNamesWithoutChanges;
    Dictionary m_arrAppNamesLowerCase;
    Dictionary m_arrAppNamesOnlyLettersAndNumbers;
    Dictionary m_arrAppNameAndDomainComponents;
    // The login name in the four forms (components: every one, reliable or not).
    std::string m_loginOriginalName;
    std::string m_loginLowercaseName;
    std::string m_loginAlphanumericName;
    std::vector<std::string> m_loginNameComponents;
};
