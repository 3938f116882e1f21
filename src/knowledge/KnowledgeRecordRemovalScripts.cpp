#include "knowledge/KnowledgeRecordRemovalScripts.h"

#include "knowledge/KBXMLCustomScripts.h"

CustomRemovalScript::CustomRemovalScript(const KBXMLScript& script)
    : m_content(script.scriptContent()), m_version(script.versionRegexp()), m_usesPrivileges(script.usesAdminPrivileges()) {}

KnowledgeRecordRemovalScripts::KnowledgeRecordRemovalScripts(const KBXMLScriptsContainer& container) {
    container.iterateScripts([this](const KBXMLScript& script) { m_scripts.emplace_back(script); });
}
