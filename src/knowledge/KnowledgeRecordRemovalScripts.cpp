/*
 * Reads one domain's pre-removal or post-removal scripts from a knowledge-base document and picks
 * the script that applies to an application version. fromDocument walks every bundle-scripts
 * element and keeps a list built from the last matching element that has the requested container.
 * scriptForVersion walks that list in order and matches version expressions through RegexSearch.
 * indexOf maps a returned pointer back to its position in the vector.
 */
#include "knowledge/KnowledgeRecordRemovalScripts.h"

#include "knowledge/KBXMLCustomScripts.h"
#include "knowledge/KBXMLDocument.h"
#include "knowledge/RegexSearch.h"

CustomRemovalScript::CustomRemovalScript(const KBXMLScript& script)
    : m_content(script.scriptContent()), m_version(script.versionRegexp()), m_usesPrivileges(script.usesAdminPrivileges()) {}

KnowledgeRecordRemovalScripts::KnowledgeRecordRemovalScripts(const KBXMLScriptsContainer& container, std::string domain)
    : m_domain(std::move(domain)), m_isPreremoval(container.isPreremove()) {
    container.iterateScripts([this](const KBXMLScript& script) { m_scripts.emplace_back(script); });
}

std::optional<uint32_t> KnowledgeRecordRemovalScripts::indexOf(const CustomRemovalScript* script) const {
    for (size_t i = 0; i < m_scripts.size(); ++i)
        if (&m_scripts[i] == script) return static_cast<uint32_t>(i);
    return std::nullopt;
}

std::optional<KnowledgeRecordRemovalScripts> KnowledgeRecordRemovalScripts::fromDocument(const KBXMLDocument& document,
                                                                                         std::string_view domain,
                                                                                         bool preremoval) {
    std::optional<KnowledgeRecordRemovalScripts> found;
    if (const KBXMLCustomScripts* scripts = document.customScripts()) {
        scripts->iterateBundleScripts([&](const KBXMLBundleScripts& element) {
            // The unique identifier must equal the domain text exactly. An element of another
            // domain is skipped.
            if (element.domainIdentifier()->uniqueIdentifier() != domain) return;
            const auto& container = preremoval ? element.preremovalScripts() : element.postremovalScripts();
            // A later element of the domain replaces an earlier one, list by list.
            if (container) found.emplace(*container, std::string(domain));
        });
    }
    return found;
}

const CustomRemovalScript* KnowledgeRecordRemovalScripts::scriptForVersion(std::optional<std::string_view> version) const {
    const CustomRemovalScript* fallback = nullptr;
    for (const auto& script : m_scripts) {
        // For example, take scripts [A with no expression, B with "^2\.", C with no expression].
        // Version "2.1" returns B, version "1.0" returns C, and no version returns A.
        if (!script.version()) {
            if (!version) return &script;
            // Each later script without an expression overwrites the fallback, so the last such
            // script is returned when nothing matches.
            fallback = &script;
        } else if (version && RegexSearch::matchesSomewhere(*script.version(), *version)) {
            return &script;
        }
    }
    return fallback;
}
