#pragma once

#include <string>
#include <string_view>

// A filter on names in the Trash: a name is excluded when it begins with the
// prefix. An empty prefix excludes nothing.
class NameExcluder {
public:
    explicit NameExcluder(std::string prefix) : m_prefix(std::move(prefix)) {}
    const std::string& prefix() const { return m_prefix; }
    void setPrefix(std::string prefix) { m_prefix = std::move(prefix); }
    bool isExcludedName(std::string_view name) const {
        return !m_prefix.empty() && name.substr(0, m_prefix.size()) == m_prefix;
    }

private:
    std::string m_prefix;
};
