/*
 * Builds four name tables that map written names to nodes of the domain tree and uses them to
 * place found files on one node. The tables are filled from the knowledge base's separator records
 * and then from registered application names, product names and level names of domains. They are
 * pruned of first-level domain names and of the user's login name before the file search begins.
 * Each file is then looked up by its whole name (exact, then lower-cased) or by its parts:
 * alphanumeric form, whole names spelled by runs of words, word votes, a glued suffix and the
 * binary name as a tie-breaker.
 */
#include "leftovers/SeparatorByName.h"

#include <algorithm>
#include <unordered_map>

#include "foundation/PathsGenerator.h"
#include "knowledge/CanonicalText.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/UnicodeText.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/NamePreparedForSeparators.h"
#include "leftovers/RootTreeNode.h"

namespace {

// A byte at or above 0x80 always counts as part of a name, so a character outside ASCII is never
// taken as a word boundary.
bool isNameCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// A null pointer is replaced by a KBSeparators built from nullptr, so m_separators is never null
// when the four separators are read from it.
std::shared_ptr<const KBSeparators> separatorsOrEmpty(std::shared_ptr<const KBSeparators> separators) {
    return separators ? std::move(separators) : std::make_shared<const KBSeparators>(nullptr);
}

}  // namespace

SeparatorByName::SeparatorByName(std::shared_ptr<RootTreeNode> rootTree)
    : SeparatorByName(std::move(rootTree), KnowledgeBase::sharedInstance().separators()) {}

SeparatorByName::SeparatorByName(std::shared_ptr<RootTreeNode> rootTree, std::shared_ptr<const KBSeparators> separators)
    : m_pRootTree(std::move(rootTree)),
      m_separators(separatorsOrEmpty(std::move(separators))),
      _separatorOriginalName(m_separators->originalNameSeparator()),
      _separatorLowercaseName(m_separators->lowercaseNameSeparator()),
      _separatorAlphanumericName(m_separators->alphanumericNameSeparator()),
      _separatorNameComponent(m_separators->nameComponentSeparator()) {
    // The login name is prepared once in the same four forms as application names, so the pruning
    // and the refusals compare like with like.
    const NamePreparedForSeparators login(PathsGenerator::GetInstance().userName());
    m_loginOriginalName = login.originalName();
    m_loginLowercaseName = login.lowercaseName();
    m_loginAlphanumericName = login.alphanumericName();
    m_loginNameComponents = login.nameComponents();
}

// ---------------------------------------------------------------------------
// Filling the dictionaries

void SeparatorByName::doInitContent() {
    // Fixes which knowledge-base separator feeds which table; addWord relies on the same pairing
    // when a name is registered later.
    const std::array<std::pair<const KBSeparator*, Dictionary*>, 4> pairs{{
        {&_separatorOriginalName, &m_arrAppNamesWithoutChanges},
        {&_separatorLowercaseName, &m_arrAppNamesLowerCase},
        {&_separatorAlphanumericName, &m_arrAppNamesOnlyLettersAndNumbers},
        {&_separatorNameComponent, &m_arrAppNameAndDomainComponents},
    }};
    for (const auto& [separator, dictionary] : pairs) {
        for (const auto& domain : separator->domainIdentifiers()) {
            // Each domain the knowledge base lists gets its node, asked for with creation enabled;
            // a domain without a node or without records adds nothing.
            auto node = BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(domain, m_pRootTree, true);
            if (!node) continue;
            const KBSeparatorRecordSet* records = separator->setOfRecordsForDomainIdentifier(domain);
            if (!records) continue;
            for (const auto& record : *records) dictionary->addObjectWithSeparatorKey(node, record->separatorData());
        }
    }
}

// A word is refused when the separator excludes it or already reports a domain identifier for it.
bool SeparatorByName::isAdmitted(const KBSeparator& separator, std::string_view word) const {
    return !separator.isExcludedSeparatorData(word) && !separator.domainIdentifierForSeparatorData(word);
}

// The table is recognised by its address; the component table matches any single component of the
// login name rather than one whole form.
bool SeparatorByName::isLoginNameForm(const Dictionary& dictionary, std::string_view word) const {
    if (&dictionary == &m_arrAppNamesWithoutChanges) return word == m_loginOriginalName;
    if (&dictionary == &m_arrAppNamesLowerCase) return word == m_loginLowercaseName;
    if (&dictionary == &m_arrAppNamesOnlyLettersAndNumbers) return word == m_loginAlphanumericName;
    return std::find(m_loginNameComponents.begin(), m_loginNameComponents.end(), word) != m_loginNameComponents.end();
}

void SeparatorByName::addWord(Dictionary& dictionary, const KBSeparator& separator,
                              const std::shared_ptr<BundleTreeNode>& node, std::string_view word) {
    // The login name is pruned before the file search; refusing it here keeps
    // it out of registrations made after the pruning as well.
    if (isLoginNameForm(dictionary, word)) return;
    if (isAdmitted(separator, word)) dictionary.addObjectWithSeparatorKey(node, word);
}

// An application name goes into all four tables; only the components judged reliable go into the
// component table.
void SeparatorByName::registerRelationBetweenBundleTreeAndAppName(const std::shared_ptr<BundleTreeNode>& node,
                                                                  std::string_view appName) {
    if (!node || appName.empty()) return;
    const NamePreparedForSeparators name(appName);
    addWord(m_arrAppNamesWithoutChanges, _separatorOriginalName, node, name.originalName());
    addWord(m_arrAppNamesLowerCase, _separatorLowercaseName, node, name.lowercaseName());
    addWord(m_arrAppNamesOnlyLettersAndNumbers, _separatorAlphanumericName, node, name.alphanumericName());
    for (const auto& component : name.nameComponents())
        if (NamePreparedForSeparators::isReliableComponent(component))
            addWord(m_arrAppNameAndDomainComponents, _separatorNameComponent, node, component);
}

// A product name adds no components, so its single words never vote during the partial search; its
// alphanumeric form is added only when that form is itself reliable.
void SeparatorByName::registerApplicationProductName(const std::shared_ptr<BundleTreeNode>& node,
                                                     std::string_view productName) {
    if (!node || productName.empty()) return;
    const NamePreparedForSeparators name(productName);
    addWord(m_arrAppNamesWithoutChanges, _separatorOriginalName, node, name.originalName());
    addWord(m_arrAppNamesLowerCase, _separatorLowercaseName, node, name.lowercaseName());
    if (NamePreparedForSeparators::isReliableComponent(name.alphanumericName()))
        addWord(m_arrAppNamesOnlyLettersAndNumbers, _separatorAlphanumericName, node, name.alphanumericName());
}

// Only nodes of level 2 or deeper are registered, and their level name goes into the component
// table alone, in lower-cased, alphanumeric and per-component forms.
void SeparatorByName::registerRelationWithBundleTree(const std::shared_ptr<BundleTreeNode>& node) {
    if (!node || node->getLevel() < 2) return;
    const NamePreparedForSeparators name(node->getLevelName());
    auto add = [&](const std::string& word) {
        if (NamePreparedForSeparators::isReliableComponent(word))
            addWord(m_arrAppNameAndDomainComponents, _separatorNameComponent, node, word);
    };
    add(name.lowercaseName());
    add(name.alphanumericName());
    for (const auto& component : name.nameComponents()) add(component);
}

// The walk expands level-0 sub-roots and stops at level 1, so only first-level names such as com
// are removed; deeper nodes are never visited.
void SeparatorByName::prepareForStartFindAllDependenciesFiles() {
    // First-level domain names (com, org ...), found below the level-0 sub-roots.
    std::vector<std::shared_ptr<BundleTreeNode>> pending;
    for (const auto& [name, child] : m_pRootTree->getSubTrees()) pending.push_back(child);
    while (!pending.empty()) {
        auto node = pending.back();
        pending.pop_back();
        if (node->getLevel() == 0) {
            for (const auto& [name, child] : node->getSubTrees()) pending.push_back(child);
        } else if (node->getLevel() == 1) {
            m_arrAppNameAndDomainComponents.removeObjectForKey(node->getLevelName());
        }
    }
    // The user's login name is never an application name.
    m_arrAppNamesWithoutChanges.removeObjectForKey(m_loginOriginalName);
    m_arrAppNamesLowerCase.removeObjectForKey(m_loginLowercaseName);
    m_arrAppNamesOnlyLettersAndNumbers.removeObjectForKey(m_loginAlphanumericName);
    for (const auto& component : m_loginNameComponents) m_arrAppNameAndDomainComponents.removeObjectForKey(component);
}

// ---------------------------------------------------------------------------
// Separating a file

void SeparatorByName::separateItemUsingType(const std::shared_ptr<DepFileItem>& item, SEPARATOR_TYPE type) {
    // Only a file not yet placed is handled; any type other than full or partial name leaves it
    // untouched.
    if (!item || item->getCurrentSeparatorType() != SEPARATOR_NOT_SEPARATED) return;
    NodeSet nodes;
    if (type == SEPARATOR_FULL_NAME)
        nodes = findFullName(*item);
    else if (type == SEPARATOR_PARTIAL_NAME)
        nodes = findPartialName(*item);
    else
        return;
    if (nodes.empty()) return;
    if (nodes.size() == 1) {
        item->addToBundleTreeNodeWithSeparatorType(nodes.front(), type);
        return;
    }
    // Ancestors before descendants; the file goes to the deepest node only
    // when the nodes form one chain.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const auto& a, const auto& b) { return a->getLevel() < b->getLevel(); });
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        if (!nodes[i]->isHasChildTreeNode(nodes[i + 1])) return;
    item->addToBundleTreeNodeWithSeparatorType(nodes.back(), type);
}

SeparatorByName::NodeSet SeparatorByName::findFullName(const DepFileItem& item) const {
    const std::string& fileName = item.getNameUsedToSeparateItem();
    if (fileName.empty()) return {};
    const NamePreparedForSeparators name(fileName);
    // The exact spelling wins over the lower-cased one; nothing is tried beyond these two.
    if (const auto* set = m_arrAppNamesWithoutChanges.setOfObjectsWithSeparatorKey(name.originalName())) return *set;
    if (const auto* set = m_arrAppNamesLowerCase.setOfObjectsWithSeparatorKey(name.lowercaseName())) return *set;
    return {};
}

SeparatorByName::NodeSet SeparatorByName::findPartialName(const DepFileItem& item) const {
    const std::string& fileName = item.getNameUsedToSeparateItem();
    if (fileName.empty()) return {};
    const NamePreparedForSeparators name(fileName);
    const std::string& key = name.alphanumericName();

    // The alphanumeric table is asked before the component table; a single node wins at once, and
    // several nodes win only when one of them is an ancestor of all the others.
    for (const Dictionary* dictionary : {&m_arrAppNamesOnlyLettersAndNumbers, &m_arrAppNameAndDomainComponents}) {
        // An edition word is no application's name ("Insiders").
        if (dictionary == &m_arrAppNameAndDomainComponents && NamePreparedForSeparators::isEditionWord(key)) continue;
        const auto* set = dictionary->setOfObjectsWithSeparatorKey(key);
        if (!set || set->empty()) continue;
        if (set->size() == 1) return *set;
        if (auto top = tryGetTopBundleTreeFromSet(*set)) return {top};
    }

    // Every reliable component votes for the nodes it names; a word that
    // belongs to a whole name of several words votes for that name's
    // application alone: in "Studio Pro - Preview Logs" the word "Preview"
    // is Studio Pro - Preview's, never an installed Preview's.
    std::vector<std::string> words;
    for (const auto& component : name.nameComponents())
        if (!component.empty()) words.push_back(component);
    // For each word, the node set of the longest run of two or more words around it that spells a
    // whole name, or null.
    const std::vector<const NodeSet*> wholeNames = findWholeNamesAmongWords(words);
    // A single application named only by whole names settles the file before any votes are
    // counted.
    if (auto node = onlyApplicationNamedByWholeNames(words, wholeNames)) return {node};
    NodeSet candidates;
    // Each word adds one vote to every node in its set, so a whole name of three words gives its
    // node three votes. Example: "Studio Pro Preview Logs" with "studiopropreview" registered
    // gives that node three votes, while an installed Preview gets none from "preview". The
    // candidates list keeps the order of first votes.
    std::unordered_map<const BundleTreeNode*, int64_t> votes;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& component = words[i];
        if (!NamePreparedForSeparators::isReliableComponent(component)) continue;
        // An edition or version word never decides: "Foo - Insiders" is not
        // Azure Data Studio - Insiders'.
        if (!wholeNames[i] && NamePreparedForSeparators::isEditionWord(component)) continue;
        // A word covered by a whole name votes with that name's set instead of its own component
        // entry.
        const auto* set = wholeNames[i] ? wholeNames[i] : m_arrAppNameAndDomainComponents.setOfObjectsWithSeparatorKey(component);
        if (!set) continue;
        for (const auto& node : *set)
            if (votes[node.get()]++ == 0) candidates.push_back(node);
    }
    if (candidates.empty()) {
        // No word names anything: the name may be an application's name with
        // a known suffix glued on ("ViberPC", "PyCharm2025.1").
        if (auto node = applicationWithGluedSuffix(name.originalName())) return {node};
        return {};
    }
    int64_t highest = 0;
    // Ties at the highest count all remain winners, listed in candidate order.
    for (const auto& [node, count] : votes) highest = std::max(highest, count);
    NodeSet winners;
    for (const auto& node : candidates)
        if (votes[node.get()] == highest) winners.push_back(node);
    if (winners.size() == 1) return winners;
    // When the binary name cannot pick one winner, all of them are returned; separateItemUsingType
    // then places the file only if they form one chain.
    if (auto node = tryToGetOnlyOneTreeNodeForDepItemFromSet(item, winners)) return {node};
    return winners;
}

std::shared_ptr<BundleTreeNode> SeparatorByName::applicationWithGluedSuffix(std::string_view name) const {
    // Fewer than two glued words leaves nothing to split off as a suffix.
    const std::vector<std::string> glued = gluedWords(name);
    if (glued.size() < 2) return nullptr;
    // The leading words spell an application's whole name, and every word
    // glued after it is a known suffix: "ArcGIS", "BearSSL" and
    // "NotionEnhancer" name other products. A short name (three characters
    // or fewer) is taken only exactly, never with anything glued on.
    std::string head;
    // The head grows one word per split, so the shortest head that passes every test and is known
    // in the alphanumeric table is returned.
    for (size_t split = 1; split < glued.size(); ++split) {
        head += glued[split - 1];
        const bool suffixes = std::all_of(glued.begin() + std::ptrdiff_t(split), glued.end(), [](const std::string& word) {
            return NamePreparedForSeparators::isGluedSuffixWord(word);
        });
        std::string tail;
        for (size_t i = split; i < glued.size(); ++i) tail += glued[i];
        // The tail passes when each of its words is a suffix word or when the words joined
        // together are one.
        if (!suffixes && !NamePreparedForSeparators::isGluedSuffixWord(tail)) continue;
        // The length is counted in UTF-16 units, so a non-ASCII character counts as one unit and
        // not as its UTF-8 bytes.
        if (!NamePreparedForSeparators::isReliableComponent(head) || UnicodeText::toUTF16(head).size() <= 3) continue;
        const auto* set = m_arrAppNamesOnlyLettersAndNumbers.setOfObjectsWithSeparatorKey(head);
        if (!set || set->empty()) continue;
        // Several nodes for the head are resolved the same way as in the partial search: only a
        // single common ancestor is accepted.
        if (set->size() == 1) return set->front();
        return tryGetTopBundleTreeFromSet(*set);
    }
    return nullptr;
}

std::vector<std::string> SeparatorByName::gluedWords(std::string_view name) {
    // Words also end where a capital follows a small letter, where a capital
    // begins a word after capitals ("GUIInstaller") and between letters and
    // digits; only letters and digits of ASCII are told apart.
    auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::vector<std::string> words;
    std::string current;
    auto flush = [&] {
        if (!current.empty()) words.push_back(NamePreparedForSeparators::composedLowercase(current));
        current.clear();
    };
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool ascii = static_cast<unsigned char>(c) < 0x80;
        // Any ASCII character that is neither a letter nor a digit ends the word and is dropped;
        // bytes outside ASCII are always kept and never start a new word.
        if (ascii && !isUpper(c) && !isLower(c) && !isDigit(c)) {
            flush();
            continue;
        }
        if (!current.empty() && ascii) {
            const char previous = current.back();
            const bool next_lower = i + 1 < name.size() && isLower(name[i + 1]);
            // A change between digit and letter splits only when the previous character is an
            // ASCII letter or digit, so a non-ASCII letter stays joined to the digits after it.
            if ((isUpper(c) && isLower(previous)) || (isUpper(c) && isUpper(previous) && next_lower) ||
                (isDigit(c) != isDigit(previous) && (isUpper(previous) || isLower(previous) || isDigit(previous))))
                flush();
        }
        current += c;
    }
    flush();
    return words;
}

std::vector<const SeparatorByName::NodeSet*> SeparatorByName::findWholeNamesAmongWords(
    const std::vector<std::string>& words) const {
    // Every run of two or more consecutive words that spells a whole name,
    // written together or apart; the longest run covering a word wins.
    std::vector<const NodeSet*> covering(words.size(), nullptr);
    std::vector<size_t> coveringLength(words.size(), 0);
    for (size_t first = 0; first < words.size(); ++first) {
        std::string joined = words[first];
        // Runs start at two words; a single word is handled by the callers through the tables
        // directly.
        for (size_t last = first + 2; last <= words.size(); ++last) {
            joined += words[last - 1];
            const auto* set = m_arrAppNamesOnlyLettersAndNumbers.setOfObjectsWithSeparatorKey(joined);
            if (!set || set->empty()) continue;
            for (size_t i = first; i < last; ++i) {
                // Only a strictly longer run replaces an earlier one, so among runs of equal
                // length the one that starts first keeps the word.
                if (coveringLength[i] >= last - first) continue;
                covering[i] = set;
                coveringLength[i] = last - first;
            }
        }
    }
    return covering;
}

std::shared_ptr<BundleTreeNode> SeparatorByName::onlyApplicationNamedByWholeNames(
    const std::vector<std::string>& words, const std::vector<const NodeSet*>& wholeNames) const {
    NodeSet named;   // named by a whole name among the words
    NodeSet others;  // named by a word that is no whole name
    auto addTo = [](NodeSet& nodes, const NodeSet& set) {
        for (const auto& node : set)
            if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
    };
    for (size_t i = 0; i < words.size(); ++i) {
        if (wholeNames[i]) {
            addTo(named, *wholeNames[i]);
            continue;
        }
        const std::string& word = words[i];
        // Only reliable, non-generic words may name an application alone; a word that is a whole
        // alphanumeric name counts as named, and a mere component goes to the others.
        if (!NamePreparedForSeparators::isReliableComponent(word)) continue;
        // A generic word alone is no name ("Creative" in "Creative Cloud Libraries").
        if (_separatorNameComponent.isExcludedSeparatorData(word)) continue;
        if (const auto* set = m_arrAppNamesOnlyLettersAndNumbers.setOfObjectsWithSeparatorKey(word); set && !set->empty()) {
            addTo(named, *set);
            continue;
        }
        if (const auto* set = m_arrAppNameAndDomainComponents.setOfObjectsWithSeparatorKey(word)) addTo(others, *set);
    }
    // Zero or several named nodes leave the decision to the votes.
    if (named.size() != 1) return nullptr;
    const auto& owner = named.front();
    // Another word that names another node leaves the choice to the votes.
    const bool other = std::any_of(others.begin(), others.end(), [&](const auto& node) { return node != owner; });
    return other ? nullptr : owner;
}

std::shared_ptr<BundleTreeNode> SeparatorByName::tryGetTopBundleTreeFromSet(const NodeSet& nodes) {
    std::shared_ptr<BundleTreeNode> top;
    bool tie = false;
    for (const auto& node : nodes) {
        // The tie flag is cleared whenever a shallower node is found, so it reports a tie only at
        // the final lowest level.
        if (!top || node->getLevel() < top->getLevel()) {
            top = node;
            tie = false;
        } else if (node->getLevel() == top->getLevel()) {
            tie = true;
        }
    }
    // An empty set, two nodes at the lowest level, or a node that lies outside the top's subtree
    // all give null.
    if (!top || tie) return nullptr;
    for (const auto& node : nodes)
        if (node != top && !top->isHasChildTreeNode(node)) return nullptr;
    return top;
}

std::shared_ptr<BundleTreeNode> SeparatorByName::tryToGetOnlyOneTreeNodeForDepItemFromSet(const DepFileItem& item,
                                                                                          const NodeSet& nodes) {
    // Both names are canonically composed but not lower-cased, so the binary name must match with
    // its own capitals.
    const std::string fileName = canonicallyComposedText(item.getNameUsedToSeparateItem());
    std::shared_ptr<BundleTreeNode> found;
    for (const auto& node : nodes) {
        const auto& apps = node->getAppInfos();
        // The binary's name as whole words of the file's name, never glued
        // to another word.
        const bool qualifies = std::any_of(apps.begin(), apps.end(), [&](const auto& app) {
            const std::string binary = canonicallyComposedText(app->getBinaryName());
            if (binary.empty()) return false;
            // Every occurrence is tried, so an occurrence glued inside a longer word does not hide
            // a later one that stands on its own.
            for (size_t at = fileName.find(binary); at != std::string::npos; at = fileName.find(binary, at + 1)) {
                const size_t end = at + binary.size();
                const bool before = at == 0 || !isNameCharacter(fileName[at - 1]);
                const bool after = end == fileName.size() || !isNameCharacter(fileName[end]);
                if (before && after) return true;
            }
            return false;
        });
        if (!qualifies) continue;
        // A second qualifying node means the binary name does not decide, and null is returned.
        if (found) return nullptr;
        found = node;
    }
    return found;
}

SeparatorByName::NodeSet SeparatorByName::findApplicationsNamedWithEdition(std::string_view fileName) const {
    std::vector<std::string> words;
    const NamePreparedForSeparators prepared(fileName);
    for (const auto& component : prepared.nameComponents())
        if (!component.empty()) words.push_back(component);
    size_t editions = 0;  // the edition words that end the name
    while (editions < words.size() && NamePreparedForSeparators::isEditionWord(words[words.size() - 1 - editions])) ++editions;
    // A name with no edition words, or made of nothing but them, names no edition.
    if (editions == 0 || editions == words.size()) return {};
    const std::vector<std::string> base(words.begin(), words.end() - std::ptrdiff_t(editions));
    // The base needs at least one reliable word, so an edition appended to a trivial base matches
    // nothing.
    if (std::none_of(base.begin(), base.end(), [](const std::string& w) { return NamePreparedForSeparators::isReliableComponent(w); }))
        return {};

    auto installed = [](const BundleTreeNode& node) {
        const auto& apps = node.getAppInfos();
        return std::any_of(apps.begin(), apps.end(), [](const auto& app) { return app->isVisibleByUser(); });
    };
    auto join = [](auto first, auto last) {
        std::string text;
        for (auto it = first; it != last; ++it) text += *it;
        return text;
    };
    const std::string baseAlphanumeric = join(base.begin(), base.end());
    const std::string editionAlphanumeric = join(words.end() - std::ptrdiff_t(editions), words.end());
    // Nodes whose whole alphanumeric name equals the base, for example the plain product without
    // its edition; null when none is registered.
    const NodeSet* products = m_arrAppNamesOnlyLettersAndNumbers.setOfObjectsWithSeparatorKey(baseAlphanumeric);

    NodeSet found;
    auto add = [&found](const std::shared_ptr<BundleTreeNode>& node) {
        if (std::find(found.begin(), found.end(), node) == found.end()) found.push_back(node);
    };
    for (const auto& [key, nodes] : m_arrAppNamesLowerCase.entries()) {
        std::vector<std::string> keyWords;
        const NamePreparedForSeparators preparedKey(key);
        for (const auto& component : preparedKey.nameComponents())
            if (!component.empty()) keyWords.push_back(component);
        // Checking the length here keeps both reverse comparisons below within the key's words.
        if (keyWords.size() < words.size()) continue;
        // The end of the application's whole name.
        const bool tail = std::equal(words.rbegin(), words.rend(), keyWords.rbegin());
        // Or its product's short name with the same edition words: the
        // product is named by the application's name without them, or its
        // identifier's last level is the product's and the edition glued.
        const bool sameEdition = std::equal(words.end() - std::ptrdiff_t(editions), words.end(),
                                            keyWords.end() - std::ptrdiff_t(editions));
        for (const auto& node : nodes) {
            // Only nodes with an application visible to the user are returned.
            if (!installed(*node)) continue;
            if (tail) {
                add(node);
                continue;
            }
            if (!sameEdition || !products) continue;
            const std::string applicationBase = join(keyWords.begin(), keyWords.end() - std::ptrdiff_t(editions));
            const NodeSet* named = m_arrAppNamesOnlyLettersAndNumbers.setOfObjectsWithSeparatorKey(applicationBase);
            const std::string level = NamePreparedForSeparators::alphanumericOnly(node->getLevelName());
            for (const auto& product : *products) {
                // The product must be a different node with no visible application, such as what
                // remains of the plain edition beside an installed one.
                if (product == node || installed(*product)) continue;
                const bool namedSo = named && std::find(named->begin(), named->end(), product) != named->end();
                const bool levelSo =
                    level == NamePreparedForSeparators::alphanumericOnly(product->getLevelName()) + editionAlphanumeric;
                if (namedSo || levelSo) add(node);
            }
        }
    }
    return found;
}

// The tables in the fixed order original, lower-cased, alphanumeric, components; the pointers are
// valid only while this separator exists.
std::array<const SeparatorByName::Dictionary*, 4> SeparatorByName::getInnerData() const {
    return {&m_arrAppNamesWithoutChanges, &m_arrAppNamesLowerCase, &m_arrAppNamesOnlyLettersAndNumbers,
            &m_arrAppNameAndDomainComponents};
}
