#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "knowledge/DomainIdentifier.h"
#include "leftovers/SearchRuleFilter.h"
#include "leftovers/SearchRuleResult.h"

class DepFileItem;
class FileItem;
class KBXMLRule;
class SearchSubRule;

// What a search rule hands its files to: the separation engine's adding
// operations. Each answers whether the file was placed (on a domain or as a
// system file).
class DepItemsSeparator {
public:
    virtual ~DepItemsSeparator() = default;
    // Keeps a folder tree a rule loaded for the rest of the run.
    virtual void saveFileItemsTree(const std::shared_ptr<FileItem>& root) = 0;
    virtual bool addSystemDepItem(const std::shared_ptr<DepFileItem>& item) = 0;
    virtual bool addDepItemToDomainIdentifier(const std::shared_ptr<DepFileItem>& item,
                                              const DomainIdentifierPtr& domainIdentifier) = 0;
    virtual bool addDepItemWithParentDepItem(const std::shared_ptr<DepFileItem>& item,
                                             const std::shared_ptr<DepFileItem>& parent) = 0;
};

// One search rule of the knowledge base: walk a folder to a depth, decide
// for each entry through the rule's filters whether it goes to the
// separation (with which group, domain or as a system file) and whether the
// walk goes into it, and start the nested rules at the entries they name.
//
// A rule runs one walk at a time, on the separation's work queue.
class SearchRule {
public:
    // initWithKBXMLRule: — path ("~" at its start stands for the user's home
    // folder), depth, the nested rules that make a valid sub-rule and the
    // filters, in document order.
    static std::shared_ptr<SearchRule> initWithKBXMLRule(const KBXMLRule& element);
    virtual ~SearchRule() = default;
    SearchRule(const SearchRule&) = delete;
    SearchRule& operator=(const SearchRule&) = delete;

    virtual const std::string& path() const { return m_sPath; }
    // -1 without limit, 0 the folder alone, n that many levels below it.
    int64_t deep() const { return m_sDeep; }
    // NO for a rule on the user's home folder ("~"), YES otherwise.
    bool isRootPath() const { return m_isRootPath; }
    const std::vector<std::shared_ptr<SearchSubRule>>& subRules() const { return m_subRules; }
    const std::vector<SearchRuleFilter>& filters() const { return *m_filters; }

    // The walk, with no parent file. Synchronous.
    void findDependenciesForSeparator(DepItemsSeparator& separator);
    void findDependenciesForSeparatorWithParentDepItem(DepItemsSeparator& separator,
                                                       const std::shared_ptr<DepFileItem>& parent);

protected:
    struct Private {};

public:
    explicit SearchRule(Private) {}

protected:
    void loadFromElement(const KBXMLRule& element, bool withPath);

private:
    void enumerateFolderWithDeepWithParentDepItem(const std::shared_ptr<FileItem>& folder, int64_t deep,
                                                  const std::shared_ptr<DepFileItem>& parent);
    void processFileItemAtDeepWithParentDepItem(const std::shared_ptr<FileItem>& fileItem, int64_t deep,
                                                const std::shared_ptr<DepFileItem>& parent);
    void tryStartSubSearchForFileItemAtDeepWithParentDepItem(const std::shared_ptr<FileItem>& fileItem, int64_t deep,
                                                             const std::shared_ptr<DepFileItem>& parent);

    std::string m_sPath;
    int64_t m_sDeep = -1;
    bool m_isRootPath = true;
    std::vector<std::shared_ptr<SearchSubRule>> m_subRules;
    std::shared_ptr<SearchRuleResult::Filters> m_filters = std::make_shared<SearchRuleResult::Filters>();
    std::unique_ptr<SearchRuleResult> m_result;
    DepItemsSeparator* m_separator = nullptr;  // only while a walk runs
};
