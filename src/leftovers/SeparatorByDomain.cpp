#include "leftovers/SeparatorByDomain.h"

#include <algorithm>

#include "knowledge/UnicodeText.h"
#include "leftovers/BundleDepFileItem.h"
#include "foundation/PathsGenerator.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/NamePreparedForSeparators.h"
#include "leftovers/RootTreeNode.h"

namespace {

std::vector<std::string> splitAtDots(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = name.find('.', start);
        if (dot == std::string::npos) {
            parts.push_back(name.substr(start));
            return parts;
        }
        parts.push_back(name.substr(start, dot - start));
        start = dot + 1;
    }
}

std::string withoutSpacesAndHyphens(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '-') out += c;
    return out;
}

size_t utf16Length(const std::string& text) { return UnicodeText::toUTF16(text).size(); }

// An application shown to the user lies on the node or anywhere below it.
bool holdsVisibleApplication(const BundleTreeNode& node) {
    for (const auto& app : node.getAppInfos())
        if (app->isVisibleByUser()) return true;
    for (const auto& [name, child] : node.getSubTrees())
        if (holdsVisibleApplication(*child)) return true;
    return false;
}

// An application still on the Mac has its bundle on the node itself: shown in
// the list, or kept out of it by the user's skip list. A bundle lying in the
// Trash is no longer installed.
bool holdsInstalledApplicationItself(const BundleTreeNode& node) {
    for (const auto& app : node.getAppInfos()) {
        if (app->isVisibleByUser()) return true;
        if (app->isInSkipList() && !PathsGenerator::GetInstance().pathInTrash(app->getPath())) return true;
    }
    return false;
}

// Where the first character that is no letter, mark or number begins in the
// text; the text's size when there is none.
size_t firstSeparator(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const size_t length = std::min<size_t>(lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2, text.size() - at);
        if (NamePreparedForSeparators::alphanumericOnly(text.substr(at, length)).empty()) return at;
        at += length;
    }
    return at;
}

bool isNameCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// The full name occurs in the lower-cased name with a boundary on both sides.
bool occursBounded(const std::string& lower, const std::string& fullName) {
    if (fullName.empty()) return false;
    for (size_t at = lower.find(fullName); at != std::string::npos; at = lower.find(fullName, at + 1)) {
        const size_t end = at + fullName.size();
        if ((at == 0 || !isNameCharacter(lower[at - 1])) && (end == lower.size() || !isNameCharacter(lower[end])))
            return true;
    }
    return false;
}

// Every domain of two or more levels the name names, at any level, that no
// deeper domain named there continues: "com.beta.x.com.alpha.app" names
// com.beta and com.alpha.app alike, whichever comes first.
void collectNamedDomains(const std::shared_ptr<BundleTreeNode>& node, const std::string& lower,
                         std::vector<std::shared_ptr<BundleTreeNode>>& found) {
    bool deeper = false;
    for (const auto& [name, child] : node->getSubTrees()) {
        if (child->getLevelName().empty()) continue;
        if (child->getLevel() < 2 ? lower.find(child->getFullName()) != std::string::npos
                                  : occursBounded(lower, child->getFullName())) {
            collectNamedDomains(child, lower, found);
            deeper = true;
        }
    }
    if (!deeper && node->getLevel() >= 2) found.push_back(node);
}

}  // namespace

SeparatorByDomain::SeparatorByDomain(std::shared_ptr<RootTreeNode> rootTree) : m_pRootTree(std::move(rootTree)) {}

void SeparatorByDomain::separateItemUsingType(const std::shared_ptr<DepFileItem>& item, SEPARATOR_TYPE type) {
    if (!item || item->getCurrentSeparatorType() != SEPARATOR_NOT_SEPARATED) return;
    if (type == SEPARATOR_FULL_DOMAIN) {
        if (auto node = findTreeNodeUsingFullDomainSearchForItem(item)) item->addToBundleTreeNodeWithSeparatorType(node, type);
    } else if (type == SEPARATOR_PARTIAL_DOMAIN) {
        separateUsingPartDomain(item);
    }
}

std::vector<std::string> SeparatorByDomain::joinedIdentifiers(std::string_view text) const {
    static constexpr std::string_view kFirstLevels[] = {"com", "org", "net", "io",  "de", "co", "uk",  "fr", "jp",
                                                        "me",  "us",  "ru",  "cn",  "nl", "ch", "at",  "it", "se",
                                                        "info", "edu", "app", "dev", "ai", "tv", "eu", "ca", "au"};
    const std::vector<std::string> parts = splitAtDots(std::string(text));
    const std::string lower = NamePreparedForSeparators::composedLowercase(text);
    const std::vector<std::string> lowerParts = splitAtDots(lower);
    std::vector<std::string> identifiers;
    if (parts.size() != lowerParts.size()) return {std::string(text)};
    const auto identifiersRoot = m_pRootTree ? m_pRootTree->rootTreeWithBundleIdentifier() : nullptr;
    size_t start = 0;
    for (size_t i = 2; i + 1 < lowerParts.size(); ++i) {
        if (i - start < 2) continue;
        const std::string& first = lowerParts[i];
        if (std::find(std::begin(kFirstLevels), std::end(kFirstLevels), first) == std::end(kFirstLevels)) continue;
        const std::string& second = lowerParts[i + 1];
        bool known = second == lowerParts[start + 1] && first == lowerParts[start];
        if (!known && identifiersRoot)
            if (auto top = identifiersRoot->getSubLevelWithName(first)) known = top->getSubLevelWithName(second) != nullptr;
        if (!known) continue;
        std::string identifier;
        for (size_t j = start; j < i; ++j) identifier += (j > start ? "." : "") + parts[j];
        identifiers.push_back(std::move(identifier));
        start = i;
    }
    std::string last;
    for (size_t j = start; j < parts.size(); ++j) last += (j > start ? "." : "") + parts[j];
    identifiers.push_back(std::move(last));
    return identifiers;
}

void SeparatorByDomain::separateUsingPartDomain(const std::shared_ptr<DepFileItem>& item) {
    if (!m_pRootTree) return;
    // Several identifiers joined in one name, each beginning with an
    // installed application's identifier: the file is theirs together.
    if (const auto identifiers = joinedIdentifiers(item->getNameUsedToSeparateItem()); identifiers.size() >= 2) {
        std::vector<std::shared_ptr<BundleTreeNode>> owners;
        for (const auto& identifier : identifiers)
            if (auto owner = installedApplicationBeginningName(identifier))
                if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
        if (owners.size() >= 2) {
            // A skip-listed application among them keeps the file out of
            // every list: removing it would remove that application's file.
            if (std::any_of(owners.begin(), owners.end(), [](const auto& owner) { return !holdsVisibleApplication(*owner); }))
                item->setIsInSkipList(true);
            const bool skipped = item->isInSkipList();
            for (const auto& owner : owners) {
                std::shared_ptr<DepFileItem> target = item;
                if (item->getCurrentSeparatorType() != SEPARATOR_NOT_SEPARATED) {
                    target = item->createCopyOfDepFileItem();
                    target->setIsInSkipList(skipped);
                }
                target->addToBundleTreeNodeWithSeparatorType(owner, SEPARATOR_PARTIAL_DOMAIN);
            }
            return;
        }
    }
    const auto candidates = m_pRootTree->findSubBundleTreesThatInString(item->getNameUsedToSeparateItem());
    if (candidates.empty()) return;

    // A name that begins with an installed application's identifier is that
    // application's file, whatever other domain it names further on.
    const auto owner = installedApplicationBeginningName(item->getNameUsedToSeparateItem());
    auto atOrBelowOwner = [&owner](const std::shared_ptr<BundleTreeNode>& node) {
        return node == owner || owner->isHasChildTreeNode(node);
    };

    // Several installed applications named in one file name: the file is
    // theirs together, never silently one of theirs. Every named domain
    // counts, at whatever level and in whatever order the name holds it.
    std::vector<std::shared_ptr<BundleTreeNode>> named;
    if (auto identifiers = m_pRootTree->rootTreeWithBundleIdentifier())
        collectNamedDomains(identifiers, NamePreparedForSeparators::composedLowercase(item->getNameUsedToSeparateItem()),
                            named);
    std::vector<std::shared_ptr<BundleTreeNode>> claimants;
    auto claim = [&](const std::vector<std::shared_ptr<BundleTreeNode>>& nodes) {
        for (const auto& node : nodes)
            if (holdsVisibleApplication(*node) && std::find(claimants.begin(), claimants.end(), node) == claimants.end())
                claimants.push_back(node);
    };
    if (candidates.size() >= 2 || owner) claim(candidates);
    if (named.size() >= 2) claim(named);
    // A domain and one below it are one lineage: the deeper one speaks for it.
    std::erase_if(claimants, [&](const std::shared_ptr<BundleTreeNode>& node) {
        return std::any_of(claimants.begin(), claimants.end(),
                           [&](const std::shared_ptr<BundleTreeNode>& other) { return node->isHasChildTreeNode(other); });
    });
    if (owner && !claimants.empty() && std::none_of(claimants.begin(), claimants.end(), atOrBelowOwner))
        claimants.push_back(owner);
    if (claimants.size() < 2 && owner) {
        // Its own deepest domain that the name holds, or the application's:
        // never the remains of a removed application named after it.
        std::vector<std::shared_ptr<BundleTreeNode>> own;
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(own), atOrBelowOwner);
        item->addToBundleTreeNodeWithSeparatorType(own.empty() ? owner : longestFullName(own), SEPARATOR_PARTIAL_DOMAIN);
        return;
    }
    if (claimants.size() >= 2) {
        const bool skipped = item->isInSkipList();
        for (const auto& claimant : claimants) {
            // The file itself goes to the first claimant that takes it (a
            // claimant outside the file's placed folder refuses it), copies to
            // the others; so a file that is placed is never also recorded as
            // unplaced.
            std::shared_ptr<DepFileItem> target = item;
            if (item->getCurrentSeparatorType() != SEPARATOR_NOT_SEPARATED) {
                target = item->createCopyOfDepFileItem();
                target->setIsInSkipList(skipped);
            }
            target->addToBundleTreeNodeWithSeparatorType(claimant, SEPARATOR_PARTIAL_DOMAIN);
        }
        return;
    }
    if (auto node = longestFullName(candidates)) item->addToBundleTreeNodeWithSeparatorType(node, SEPARATOR_PARTIAL_DOMAIN);
}

std::shared_ptr<BundleTreeNode> SeparatorByDomain::installedApplicationBeginningName(std::string_view name) const {
    if (!m_pRootTree || name.empty()) return nullptr;
    const std::string lower = NamePreparedForSeparators::composedLowercase(name);
    std::shared_ptr<BundleTreeNode> node = m_pRootTree->rootTreeWithBundleIdentifier();
    std::shared_ptr<BundleTreeNode> owner;
    size_t start = 0;
    while (node) {
        const size_t dot = lower.find('.', start);
        const std::string component = lower.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        size_t end = dot;  // where the level found ends in the name
        auto next = node->getSubLevelWithName(component);
        if (!next) {
            // The last level may end at another separator: org.vendor.app-helper.
            const size_t cut = firstSeparator(component);
            if (cut == 0 || cut == component.size()) break;
            next = node->getSubLevelWithName(component.substr(0, cut));
            end = start + cut;
        }
        if (!next) break;
        if (next->getLevel() >= 2 && holdsInstalledApplicationItself(*next)) owner = next;
        if (end == std::string::npos || lower[end] != '.') break;
        node = std::move(next);
        start = end + 1;
    }
    return owner;
}

std::shared_ptr<BundleTreeNode> SeparatorByDomain::findTreeNodeUsingFullDomainSearchForItem(
    const std::shared_ptr<DepFileItem>& item) const {
    if (!item || !m_pRootTree) return nullptr;
    const std::string& name = item->getNameUsedToSeparateItem();
    if (name.empty()) return nullptr;
    std::shared_ptr<BundleTreeNode> node = m_pRootTree->rootTreeWithBundleIdentifier();
    for (const auto& component : splitAtDots(name)) {
        if (!node) return nullptr;
        auto next = node->getSubLevelWithName(component);
        if (!next) next = node->getSubLevelWithName(withoutSpacesAndHyphens(component));
        node = std::move(next);
    }
    return node;
}

std::shared_ptr<BundleTreeNode> SeparatorByDomain::findTreeNodeUsingPartDomainSearchForItem(
    const std::shared_ptr<DepFileItem>& item) const {
    if (!item) return nullptr;
    return findTreeNodeUsingPartDomainSearchForItemWithName(item->getNameUsedToSeparateItem());
}

std::shared_ptr<BundleTreeNode> SeparatorByDomain::findTreeNodeUsingPartDomainSearchForItemWithName(
    const std::optional<std::string>& name) const {
    if (!name || !m_pRootTree) return nullptr;
    return longestFullName(m_pRootTree->findSubBundleTreesThatInString(name));
}

std::shared_ptr<BundleTreeNode> SeparatorByDomain::longestFullName(
    const std::vector<std::shared_ptr<BundleTreeNode>>& nodes) {
    std::shared_ptr<BundleTreeNode> best;
    size_t bestLength = 0;
    for (const auto& node : nodes) {
        const size_t length = utf16Length(node->getFullName());
        if (!best || length > bestLength) {
            best = node;
            bestLength = length;
        }
    }
    return best;
}
