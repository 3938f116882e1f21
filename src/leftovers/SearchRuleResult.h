#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "knowledge/DomainIdentifier.h"
#include "leftovers/SearchRuleFilter.h"

class FileItem;

// The outcome of a search rule's filters for one entry: whether it is handed
// to the separation, whether the walk goes into it, and the domain, group and
// system flag it is handed over with. One object per rule, reused for every
// entry of its walk.
class SearchRuleResult {
public:
    using Filters = std::vector<SearchRuleFilter>;

    // initWithFilters: — the rule's filters, shared with it; cleared.
    explicit SearchRuleResult(std::shared_ptr<const Filters> filters);

    // Back to: hand over, walk into it, no domain, no group, not system.
    void clearResult();
    // Clears, then applies every filter in order to the entry at that depth.
    void updateForFileItemWithDeep(const std::shared_ptr<FileItem>& fileItem, int64_t deep);

    bool separate() const { return m_separate; }
    bool goDeeper() const { return m_goDeeper; }
    const DomainIdentifierPtr& domainIdentifier() const { return m_domainIdentifier; }
    APP_DEPENDENCY_GROUP_TYPE group() const { return m_group; }
    bool isSystemItem() const { return m_isSystemItem; }

private:
    void applyFilters();
    void applyFilter(const SearchRuleFilter& filter);

    std::shared_ptr<const Filters> m_filters;
    std::string m_name;
    bool m_isDir = false;
    bool m_isPackage = false;
    int64_t m_deep = 0;
    bool m_separate = true;
    bool m_goDeeper = true;
    DomainIdentifierPtr m_domainIdentifier;
    APP_DEPENDENCY_GROUP_TYPE m_group = APP_DEP_GROUP_NOT_DEFINED;
    bool m_isSystemItem = false;
};
