#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "leftovers/SearchRule.h"

class FileItem;
class KBXMLRule;

// A rule nested in another: it starts inside its parent's walk at each entry
// of a given name and depth, and walks that entry's folder with its own
// depth, filters and nested rules.
class SearchSubRule final : public SearchRule {
public:
    // initWithKBXMLRule: — nothing unless `fdeep` is above 0 and `fname` is given.
    static std::shared_ptr<SearchSubRule> initWithKBXMLRule(const KBXMLRule& element);

    // The depth equals fDeep and the entry's name equals fName without regard to case.
    bool canStartSubSearchForFileItemAtDeep(const std::shared_ptr<FileItem>& fileItem, int64_t deep) const;

    // The folder it walks: the entry it was last started at.
    const std::string& path() const override { return m_rulePath; }
    void setPath(std::string path) { m_rulePath = std::move(path); }
    int64_t fDeep() const { return m_fDeep; }
    const std::string& fName() const { return m_fName; }

    explicit SearchSubRule(Private tag) : SearchRule(tag) {}

private:
    int64_t m_fDeep = 0;
    std::string m_fName;
    std::string m_rulePath;
};
