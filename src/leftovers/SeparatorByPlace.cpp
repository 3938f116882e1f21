#include "leftovers/SeparatorByPlace.h"

#include <algorithm>

#include "foundation/PathsGenerator.h"
#include "leftovers/AppDependencyGroupName.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/NamePreparedForSeparators.h"
#include "leftovers/RootTreeNode.h"
#include "leftovers/SeparatorByName.h"
#include "platform/Root.h"

namespace {

// Identifiers of web runtimes under which an application that kept the
// runtime's default writes its files, followed by its product name.
constexpr std::string_view kRuntimePrefixes[] = {"com.electron.", "com.github.electron."};

bool holdsApplicationItself(const BundleTreeNode& node) {
    const auto& apps = node.getAppInfos();
    return std::any_of(apps.begin(), apps.end(), [](const auto& app) { return app->isVisibleByUser(); });
}

void collectApplicationNodes(const std::shared_ptr<BundleTreeNode>& node, std::vector<std::shared_ptr<BundleTreeNode>>& out) {
    if (holdsApplicationItself(*node)) {
        out.push_back(node);
        return;  // an application's own sub-domains are its helpers, not more applications
    }
    for (const auto& [name, child] : node->getSubTrees()) collectApplicationNodes(child, out);
}

void addUnique(std::vector<std::shared_ptr<BundleTreeNode>>& nodes, const std::shared_ptr<BundleTreeNode>& node) {
    if (node && std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
}

// Of several nodes, those of applications on the Mac when there are any: an
// installed application's name outweighs the same word known for a removed one.
std::vector<std::shared_ptr<BundleTreeNode>> preferInstalled(std::vector<std::shared_ptr<BundleTreeNode>> nodes) {
    std::vector<std::shared_ptr<BundleTreeNode>> installed;
    for (const auto& node : nodes)
        if (holdsApplicationItself(*node)) installed.push_back(node);
    return installed.empty() ? nodes : installed;
}

}  // namespace

SeparatorByPlace::SeparatorByPlace(std::shared_ptr<RootTreeNode> rootTree, const SeparatorByName& names)
    : m_pRootTree(std::move(rootTree)), m_names(names) {}

bool SeparatorByPlace::isInExactNamePlace(const DepFileItem& item) {
    const std::string library =
        platform::appendPathComponent(PathsGenerator::GetInstance().getHomeDirectory(), "Library");
    const std::string folder = platform::deletingLastPathComponent(item.getPath());
    return folder == library || folder == "/Users/Shared";
}

std::string SeparatorByPlace::runtimeProductName(std::string_view name) {
    const std::string lower = NamePreparedForSeparators::composedLowercase(name);
    for (const std::string_view prefix : kRuntimePrefixes) {
        if (lower.size() <= prefix.size() || lower.compare(0, prefix.size(), prefix) != 0) continue;
        const size_t end = lower.find('.', prefix.size());
        return lower.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
    }
    return {};
}

std::string SeparatorByPlace::withoutTeamPrefix(std::string_view name) {
    constexpr std::string_view group = "group.";
    if (name.size() > group.size() && name.compare(0, group.size(), group) == 0)
        return std::string(name.substr(group.size()));
    // A developer team prefix: ten capital letters or digits, then a dot.
    if (name.size() <= 11 || name[10] != '.') return {};
    for (size_t i = 0; i < 10; ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
    }
    return std::string(name.substr(11));
}

SeparatorByPlace::NodeSet SeparatorByPlace::applicationsNamed(std::string_view name) const {
    const auto dictionaries = m_names.getInnerData();
    const NamePreparedForSeparators prepared(name);
    NodeSet nodes;
    const std::string* keys[] = {&prepared.originalName(), &prepared.lowercaseName(), &prepared.alphanumericName()};
    for (size_t i = 0; i < 3; ++i) {
        if (keys[i]->empty()) continue;
        if (const auto* set = dictionaries[i]->setOfObjectsWithSeparatorKey(*keys[i]))
            for (const auto& node : *set) addUnique(nodes, node);
    }
    return preferInstalled(std::move(nodes));
}

void SeparatorByPlace::placeOnAll(const std::shared_ptr<DepFileItem>& item, const NodeSet& nodes, SEPARATOR_TYPE type) {
    const bool skipped = item->isInSkipList();
    for (const auto& node : nodes) {
        // The file itself goes to the first node that takes it, copies to the
        // others: every application it may belong to lists it.
        std::shared_ptr<DepFileItem> target = item;
        if (item->getCurrentSeparatorType() >= type && item->getCurrentBundleTree() != nullptr) {
            target = item->createCopyOfDepFileItem();
            target->setIsInSkipList(skipped);
        }
        target->addToBundleTreeNodeWithSeparatorType(node, type);
    }
}

bool SeparatorByPlace::separateRuntimeIdentifier(const std::shared_ptr<DepFileItem>& item) {
    if (!item || item->getCurrentSeparatorType() != SEPARATOR_NOT_SEPARATED) return false;
    const std::string product = runtimeProductName(item->getNameUsedToSeparateItem());
    if (product.empty()) return false;
    const NodeSet nodes = applicationsNamed(product);
    if (nodes.empty()) return false;
    placeOnAll(item, nodes, SEPARATOR_FULL_NAME);
    return item->getCurrentSeparatorType() != SEPARATOR_NOT_SEPARATED;
}

bool SeparatorByPlace::separateByEditionName(const std::shared_ptr<DepFileItem>& item) {
    if (!item || item->getCurrentSeparatorType() != SEPARATOR_NOT_SEPARATED) return false;
    const NodeSet nodes = m_names.findApplicationsNamedWithEdition(item->getNameUsedToSeparateItem());
    if (nodes.empty()) return false;
    placeOnAll(item, nodes, SEPARATOR_FULL_NAME);
    return item->getCurrentSeparatorType() != SEPARATOR_NOT_SEPARATED;
}

void SeparatorByPlace::separateByExactName(const std::shared_ptr<DepFileItem>& item) {
    if (!item || item->getCurrentSeparatorType() != SEPARATOR_NOT_SEPARATED) return;
    const std::string& name = item->getNameUsedToSeparateItem();
    if (name.empty()) return;
    NodeSet nodes = applicationsNamed(name);
    if (nodes.empty()) {
        // A whole level of an identifier below its vendor: the product's own
        // word (com.vendor.softwave for a folder "Softwave").
        const std::string alphanumeric = NamePreparedForSeparators(name).alphanumericName();
        if (NamePreparedForSeparators::isReliableComponent(alphanumeric))
            if (const auto* set = m_names.getInnerData()[3]->setOfObjectsWithSeparatorKey(alphanumeric))
                for (const auto& node : *set)
                    if (node->getLevel() >= 3 &&
                        NamePreparedForSeparators::alphanumericOnly(
                            NamePreparedForSeparators::composedLowercase(node->getLevelName())) == alphanumeric)
                        addUnique(nodes, node);
        nodes = preferInstalled(std::move(nodes));
    }
    if (!nodes.empty()) placeOnAll(item, nodes, SEPARATOR_FULL_NAME);
}

void SeparatorByPlace::separateVendorPrefixedItem(const std::shared_ptr<DepFileItem>& item) {
    if (!item || item->getCurrentSeparatorType() >= SEPARATOR_FULL_DOMAIN) return;
    const auto node = item->getCurrentBundleTree();
    if (!node || node->getLevel() < 2 || holdsApplicationItself(*node) || node->isSystemBundleID()) return;
    const std::string rest = NamePreparedForSeparators::composedLowercase(withoutTeamPrefix(item->getNameUsedToSeparateItem()));
    if (rest.empty()) return;
    // The vendor prefix itself begins the name, not a domain found further in.
    const std::string& vendor = node->getFullName();
    if (rest.compare(0, vendor.size(), vendor) != 0 || (rest.size() > vendor.size() && rest[vendor.size()] != '.'))
        return;
    if (rest.size() > vendor.size() + 1) {
        // The next level names a product of the vendor that is no installed
        // application (an installed one holds its own node): its remains,
        // never the vendor's installed applications' files. Only a level
        // that names no product, a folder the vendor's applications share
        // ("shared", "group"), stays theirs.
        const size_t end = rest.find('.', vendor.size() + 1);
        const std::string level =
            rest.substr(vendor.size() + 1, end == std::string::npos ? std::string::npos : end - vendor.size() - 1);
        const std::string word = NamePreparedForSeparators::alphanumericOnly(level);
        static constexpr std::string_view kSharedLevels[] = {"shared", "group", "common", "share", "suite", "family"};
        bool shared = std::find(std::begin(kSharedLevels), std::end(kSharedLevels), word) != std::end(kSharedLevels) ||
                      NamePreparedForSeparators::isGluedSuffixWord(word);
        // A level made from an installed application's name of the vendor
        // ("vpn" of "vpnclient") is no other product.
        NodeSet installedBelow;
        for (const auto& [childName, child] : node->getSubTrees()) collectApplicationNodes(child, installedBelow);
        for (const auto& application : installedBelow) {
            std::vector<std::string> names{NamePreparedForSeparators::alphanumericOnly(application->getLevelName())};
            for (const auto& app : application->getAppInfos())
                names.push_back(NamePreparedForSeparators(app->getDisplayName()).alphanumericName());
            for (const auto& name : names)
                if (word.size() >= 3 && name.size() >= 3 &&
                    (word.find(name) != std::string::npos || name.find(word) != std::string::npos))
                    shared = true;
        }
        if (!shared) {
            if (word.empty()) return;
            auto product = node->getSubLevelWithNameCreateIfNotExist(level, true);
            if (!product || product == node) return;
            // A container is made for an application of its own.
            if (item->getGroupType() == APP_DEP_GROUP_CONTAINERS) product->markAsTreeWithStrongAppReference();
            item->addToBundleTreeNodeWithSeparatorType(product, SEPARATOR_FULL_DOMAIN);
            return;
        }
    }
    NodeSet applications;
    for (const auto& [childName, child] : node->getSubTrees()) collectApplicationNodes(child, applications);
    if (applications.empty()) return;
    placeOnAll(item, applications, SEPARATOR_FULL_DOMAIN);
}

void SeparatorByPlace::separateByProductLevel(const std::shared_ptr<DepFileItem>& item) {
    if (!item || item->getCurrentSeparatorType() > SEPARATOR_FULL_DOMAIN) return;
    const auto node = item->getCurrentBundleTree();
    if (!node || node->getLevel() < 3 || !node->getSubTrees().empty() || !node->getAppInfos().empty()) return;
    if (node->isSystemBundleID()) return;  // Apple's own files stay Apple's
    // The identifier's own last level is exactly an installed application's
    // name, under another vendor's prefix: com.othervendor.MenuMeters for an
    // installed MenuMeters whose identifier differs.
    const std::string& product = node->getLevelName();
    if (!NamePreparedForSeparators::isReliableComponent(product)) return;
    NodeSet applications;
    for (const auto& candidate : applicationsNamed(product))
        if (candidate != node && holdsApplicationItself(*candidate)) applications.push_back(candidate);
    if (!applications.empty()) placeOnAll(item, applications, SEPARATOR_FULL_NAME);
}
