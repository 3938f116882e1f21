#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KBXMLScript;
class KBXMLScriptsContainer;

// One knowledge-base script to run before or after a removal.
class CustomRemovalScript {
public:
    explicit CustomRemovalScript(const KBXMLScript& script);
    const std::string& content() const { return m_content; }
    // A regular expression the application's version must match; none: any version.
    const std::optional<std::string>& version() const { return m_version; }
    bool usesPrivileges() const { return m_usesPrivileges; }

private:
    std::string m_content;
    std::optional<std::string> m_version;
    bool m_usesPrivileges = false;
};

// The pre-removal or post-removal scripts of one domain, in document order.
class KnowledgeRecordRemovalScripts {
public:
    explicit KnowledgeRecordRemovalScripts(const KBXMLScriptsContainer& container);
    const std::vector<CustomRemovalScript>& scripts() const { return m_scripts; }

    // The script that applies to the version: with a version, the first whose
    // expression matches somewhere in it (unanchored, case-sensitive, bounded
    // in cost; an invalid expression matches nothing), else the last script
    // without an expression; without a version, the first script without an
    // expression. Null when none applies.
    const CustomRemovalScript* scriptForVersion(std::optional<std::string_view> version) const;

private:
    std::vector<CustomRemovalScript> m_scripts;
};
