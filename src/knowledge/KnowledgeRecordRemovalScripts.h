#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KBXMLDocument;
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
    // The list of the domain whose unique identifier is `domain`.
    KnowledgeRecordRemovalScripts(const KBXMLScriptsContainer& container, std::string domain);
    const std::vector<CustomRemovalScript>& scripts() const { return m_scripts; }
    const std::string& domain() const { return m_domain; }
    bool isPreremoval() const { return m_isPreremoval; }
    // The index of one of this list's scripts, by which the privileged
    // helper finds it again in the signed knowledge base.
    std::optional<uint32_t> indexOf(const CustomRemovalScript* script) const;

    // The list the knowledge base keeps for the domain (its last `scripts`
    // element), read from a document as the knowledge base reads it.
    static std::optional<KnowledgeRecordRemovalScripts> fromDocument(const KBXMLDocument& document,
                                                                     std::string_view domain, bool preremoval);

    // The script that applies to the version: with a version, the first whose
    // expression matches somewhere in it (unanchored, case-sensitive, bounded
    // in cost; an invalid expression matches nothing), else the last script
    // without an expression; without a version, the first script without an
    // expression. Null when none applies.
    const CustomRemovalScript* scriptForVersion(std::optional<std::string_view> version) const;

private:
    std::vector<CustomRemovalScript> m_scripts;
    std::string m_domain;
    bool m_isPreremoval = false;
};
