#pragma once

#include <optional>
#include <string>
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

private:
    std::vector<CustomRemovalScript> m_scripts;
};
