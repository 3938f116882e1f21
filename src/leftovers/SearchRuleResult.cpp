/*
 * Computes one entry's outcome by resetting to defaults. Each applying filter, in order, then
 * replaces only the values it states, so the last filter stating a value wins.
 */
#include "leftovers/SearchRuleResult.h"

#include "foundation/FileItem.h"

SearchRuleResult::SearchRuleResult(std::shared_ptr<const Filters> filters) : m_filters(std::move(filters)) {}

void SearchRuleResult::clearResult() {
    m_separate = true;
    m_goDeeper = true;
    m_domainIdentifier.reset();
    m_group = APP_DEP_GROUP_NOT_DEFINED;
    m_isSystemItem = false;
}

void SearchRuleResult::updateForFileItemWithDeep(const std::shared_ptr<FileItem>& fileItem, int64_t deep) {
    clearResult();
    // A null item keeps the defaults; name, kind and depth stay those of the previous entry.
    if (!fileItem) return;
    m_name = fileItem->getNameWithExt();
    m_isDir = fileItem->isDir();
    m_isPackage = fileItem->isPackage();
    m_deep = deep;
    applyFilters();
}

void SearchRuleResult::applyFilters() {
    if (!m_filters) return;
    for (const auto& filter : *m_filters) applyFilter(filter);
}

void SearchRuleResult::applyFilter(const SearchRuleFilter& filter) {
    if (!filter.appliesTo(m_name, m_isDir, m_isPackage, m_deep)) return;
    m_separate = filter.overrideSeparate(m_separate);
    m_goDeeper = filter.overrideGoDeeper(m_goDeeper);
    // Example: filter A sets a group and separate false, and a later filter B sets only separate
    // true; the outcome has A's group and separates.
    m_domainIdentifier = filter.overrideDomainIdentifier(m_domainIdentifier);
    m_group = filter.overrideGroup(m_group);
    m_isSystemItem = filter.overrideIsSystemItem(m_isSystemItem);
}
