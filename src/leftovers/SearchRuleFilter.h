#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "knowledge/DomainIdentifier.h"
#include "leftovers/AppDependencyGroupName.h"

class KBXMLRuleFilter;

// One filter of a knowledge-base search rule: which entries it applies to
// (depth, kind, name) and the outcome values it states for them. A value it
// does not state leaves the outcome as earlier filters set it.
class SearchRuleFilter {
public:
    // Entry kinds a filter can ask for.
    enum : uint64_t { kAnyEntry = 0, kFileEntry = 1, kFolderEntry = 2, kPackageEntry = 3 };

    // init: applies to every entry and states nothing.
    SearchRuleFilter() = default;
    // initWithKBXMLRuleFilter: — every attribute of the element; nothing
    // gives a new filter.
    static SearchRuleFilter initWithKBXMLRuleFilter(const KBXMLRuleFilter* element);

    // Whether the filter applies to an entry of that name, kind and depth (1
    // for the rule folder's own entries). Names compare with case.
    bool appliesTo(const std::string& name, bool isDir, bool isPackage, int64_t deep) const;

    // The filter's value when it states one, else the one given.
    bool overrideSeparate(bool value) const { return m_separate.value_or(value); }
    bool overrideGoDeeper(bool value) const { return m_goDeeper.value_or(value); }
    bool overrideIsSystemItem(bool value) const { return m_isSystemItem.value_or(value); }
    DomainIdentifierPtr overrideDomainIdentifier(const DomainIdentifierPtr& value) const {
        return m_domainIdentifier ? m_domainIdentifier : value;
    }
    APP_DEPENDENCY_GROUP_TYPE overrideGroup(APP_DEPENDENCY_GROUP_TYPE value) const {
        return m_group != APP_DEP_GROUP_NOT_DEFINED ? m_group : value;
    }

    int64_t deep() const { return m_deep; }
    void setDeep(int64_t deep) { m_deep = deep; }
    uint64_t type() const { return m_type; }
    void setType(uint64_t type) { m_type = type; }
    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> name) { m_name = std::move(name); }
    const std::optional<std::string>& namePrefix() const { return m_namePrefix; }
    void setNamePrefix(std::optional<std::string> prefix) { m_namePrefix = std::move(prefix); }
    const std::optional<std::string>& nameSuffix() const { return m_nameSuffix; }
    void setNameSuffix(std::optional<std::string> suffix) { m_nameSuffix = std::move(suffix); }
    void setSeparate(std::optional<bool> value) { m_separate = value; }
    void setGoDeeper(std::optional<bool> value) { m_goDeeper = value; }
    void setDomainIdentifier(DomainIdentifierPtr value) { m_domainIdentifier = std::move(value); }
    void setGroup(APP_DEPENDENCY_GROUP_TYPE value) { m_group = value; }
    void setIsSystemItem(std::optional<bool> value) { m_isSystemItem = value; }

private:
    int64_t m_deep = -1;  // negative: any depth
    uint64_t m_type = kAnyEntry;
    std::optional<std::string> m_name;
    std::optional<std::string> m_namePrefix;
    std::optional<std::string> m_nameSuffix;
    std::optional<bool> m_separate;
    std::optional<bool> m_goDeeper;
    DomainIdentifierPtr m_domainIdentifier;
    APP_DEPENDENCY_GROUP_TYPE m_group = APP_DEP_GROUP_NOT_DEFINED;
    std::optional<bool> m_isSystemItem;
};
