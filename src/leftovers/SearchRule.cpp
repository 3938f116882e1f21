/*
 * Walks a folder tree for one knowledge-base rule and hands the entries its filters select to a
 * DepItemsSeparator. loadFromElement reads the path, depth, nested rules and filters. A walk loads
 * the folder tree, lets the separator keep it, and visits each child. For every entry the shared
 * SearchRuleResult runs the filters; the entry may become a DepFileItem the separator places, the
 * walk may descend into it, and each nested rule whose name and depth match runs its own walk with
 * the same separator. m_separator is set only while a walk runs.
 */
#include "leftovers/SearchRule.h"

#include <algorithm>
#include <limits>

#include "foundation/FileItem.h"
#include "foundation/PathsGenerator.h"
#include "knowledge/KBXMLRules.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/SearchSubRule.h"
#include "platform/Dispatch.h"

std::shared_ptr<SearchRule> SearchRule::initWithKBXMLRule(const KBXMLRule& element) {
    auto rule = std::make_shared<SearchRule>(Private{});
    // Top-level rules read their path here; sub-rules pass false and get theirs through setPath
    // when started.
    rule->loadFromElement(element, true);
    return rule;
}

void SearchRule::loadFromElement(const KBXMLRule& element, bool withPath) {
    m_sDeep = element.deep();
    if (withPath) {
        const std::string path = element.path().value_or("");
        // An empty path also counts as a root path; "~/Library" becomes the home directory
        // followed by "/Library".
        m_isRootPath = path.empty() || path.front() != '~';
        m_sPath = m_isRootPath ? path : PathsGenerator::GetInstance().getHomeDirectory() + path.substr(1);
    }
    element.iterateSubItemsWithSubRulesActionFilterAction(
        [this](const KBXMLRule& nested) {
            // A nested element that SearchSubRule rejects gives null and is dropped.
            if (auto subRule = SearchSubRule::initWithKBXMLRule(nested)) m_subRules.push_back(std::move(subRule));
        },
        [this](const KBXMLRuleFilter& filter) { m_filters->push_back(SearchRuleFilter::initWithKBXMLRuleFilter(&filter)); });
    // Built after the loop, the result shares m_filters and so sees every filter read above.
    m_result = std::make_unique<SearchRuleResult>(m_filters);
}

void SearchRule::findDependenciesForSeparator(DepItemsSeparator& separator) {
    findDependenciesForSeparatorWithParentDepItem(separator, nullptr);
}

void SearchRule::findDependenciesForSeparatorWithParentDepItem(DepItemsSeparator& separator,
                                                              const std::shared_ptr<DepFileItem>& parent) {
    m_separator = &separator;
    // Clamped before narrowing to 32 bits: a stored -5 becomes -1, no limit, and a value past the
    // 32-bit range becomes its maximum.
    const int64_t deep = std::clamp<int64_t>(m_sDeep, -1, std::numeric_limits<int32_t>::max());
    if (auto root = FileItem::createTreeForPathWithDeep(path(), int32_t(deep))) {
        separator.saveFileItemsTree(root);
        // The root is depth 0, so its own children are judged at depth 1, as filter depths expect.
        enumerateFolderWithDeepWithParentDepItem(root, 0, parent);
    }
    m_separator = nullptr;
}

void SearchRule::enumerateFolderWithDeepWithParentDepItem(const std::shared_ptr<FileItem>& folder, int64_t deep,
                                                         const std::shared_ptr<DepFileItem>& parent) {
    const FileItem::Children* children = folder ? folder->getChildren() : nullptr;
    if (!children) return;
    for (const auto& [name, child] : *children) {
        // Once the application is quitting, the remaining entries of this folder are skipped.
        if (platform::isQuitting()) return;
        processFileItemAtDeepWithParentDepItem(child, deep + 1, parent);
    }
}

void SearchRule::processFileItemAtDeepWithParentDepItem(const std::shared_ptr<FileItem>& fileItem, int64_t deep,
                                                       const std::shared_ptr<DepFileItem>& parent) {
    // The result object is reused below: read everything first.
    m_result->updateForFileItemWithDeep(fileItem, deep);
    const bool separate = m_result->separate();
    const bool goDeeper = m_result->goDeeper();
    const DomainIdentifierPtr domain = m_result->domainIdentifier();
    const APP_DEPENDENCY_GROUP_TYPE group = m_result->group();
    const bool isSystem = m_result->isSystemItem();

    std::shared_ptr<DepFileItem> parentBelow = parent;
    // Only entries the filters both separate and give a group are handed over: system items first,
    // then items with a domain, otherwise under parent.
    if (separate && group != APP_DEP_GROUP_NOT_DEFINED && m_separator) {
        auto item = DepFileItem::initWithFileItemWithGroup(fileItem, group);
        bool placed = false;
        if (isSystem)
            placed = m_separator->addSystemDepItem(item);
        else if (domain)
            placed = m_separator->addDepItemToDomainIdentifier(item, domain);
        else
            placed = m_separator->addDepItemWithParentDepItem(item, parent);
        // Only an accepted item becomes the parent of what is found below it; otherwise children
        // keep the current parent.
        if (placed) parentBelow = item;
    }
    if (goDeeper && fileItem->isDir()) enumerateFolderWithDeepWithParentDepItem(fileItem, deep, parentBelow);
    // Nested rules are tried for every entry, after its children are walked, whether or not the
    // walk went into it.
    tryStartSubSearchForFileItemAtDeepWithParentDepItem(fileItem, deep, parent);
}

void SearchRule::tryStartSubSearchForFileItemAtDeepWithParentDepItem(const std::shared_ptr<FileItem>& fileItem,
                                                                    int64_t deep,
                                                                    const std::shared_ptr<DepFileItem>&) {
    if (!m_separator) return;
    for (const auto& subRule : m_subRules) {
        if (!subRule->canStartSubSearchForFileItemAtDeep(fileItem, deep)) continue;
        subRule->setPath(fileItem->buildFullPath());
        subRule->findDependenciesForSeparator(*m_separator);
    }
}
