#include "leftovers/SeparatorByDomain.h"

#include <algorithm>

#include "knowledge/UnicodeText.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleTreeNode.h"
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

void SeparatorByDomain::separateUsingPartDomain(const std::shared_ptr<DepFileItem>& item) {
    if (!m_pRootTree) return;
    const auto candidates = m_pRootTree->findSubBundleTreesThatInString(item->getNameUsedToSeparateItem());
    if (candidates.empty()) return;

    // Several installed applications named in one file name: the file is
    // theirs together, never silently one of theirs.
    std::vector<std::shared_ptr<BundleTreeNode>> claimants;
    if (candidates.size() >= 2)
        for (const auto& node : candidates)
            if (holdsVisibleApplication(*node)) claimants.push_back(node);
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
