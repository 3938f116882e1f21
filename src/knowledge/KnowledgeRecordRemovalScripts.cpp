#include "knowledge/KnowledgeRecordRemovalScripts.h"

#include "knowledge/KBXMLCustomScripts.h"
#include "knowledge/RegexSearch.h"

CustomRemovalScript::CustomRemovalScript(const KBXMLScript& script)
    : m_content(script.scriptContent()), m_version(script.versionRegexp()), m_usesPrivileges(script.usesAdminPrivileges()) {}

KnowledgeRecordRemovalScripts::KnowledgeRecordRemovalScripts(const KBXMLScriptsContainer& container) {
    container.iterateScripts([this](const KBXMLScript& script) { m_scripts.emplace_back(script); });
}

const CustomRemovalScript* KnowledgeRecordRemovalScripts::scriptForVersion(std::optional<std::string_view> version) const {
    const CustomRemovalScript* fallback = nullptr;
    for (const auto& script : m_scripts) {
        if (!script.version()) {
            if (!version) return &script;
            fallback = &script;
        } else if (version && RegexSearch::matchesSomewhere(*script.version(), *version)) {
            return &script;
        }
    }
    return fallback;
}
