/*
 * Reads the `customScripts` section into removal scripts for each domain. KBXMLCustomScripts keeps
 * only its element and builds a KBXMLBundleScripts for each child on every iteration. Each bundle
 * reads its `preremoval` and `postremoval` children into KBXMLScriptsContainer objects. Each
 * container copies its KBXMLScript entries, whose text and attributes are stored as strings at
 * construction. The parser leaves references undecoded in script text, so the ampersand entity is
 * turned back here.
 */
#include "knowledge/KBXMLCustomScripts.h"

#include "knowledge/KBXMLCommon.h"

namespace {
// Makes one left-to-right pass and moves the cursor past each match, so an "&" it produces is
// never scanned again: "x&amp;y" gives "x&y", and "&amp;amp;" gives "&amp;".
std::string replacingAmpersandEntity(std::string_view text) {
    static constexpr std::string_view kEntity = "&amp;";
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (true) {
        const size_t at = text.find(kEntity, start);
        if (at == std::string_view::npos) break;
        out.append(text.substr(start, at - start)).push_back('&');
        start = at + kEntity.size();
    }
    // Copies the text after the last match, or the whole text when there is no match.
    out.append(text.substr(start));
    return out;
}
}  // namespace

std::optional<KBXMLScript> KBXMLScript::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "script")) return std::nullopt;
    KBXMLScript script;
    script.m_scriptContent = replacingAmpersandEntity(KBXMLCommon::text(element));
    script.m_versionRegexp = KBXMLCommon::attribute(element, "version");
    // An absent attribute or any other spelling, such as "True", leaves the flag false.
    script.m_usesAdminPrivileges = KBXMLCommon::attribute(element, "useAdminPrivileges") == "true";
    return script;
}

std::string KBXMLScript::getScriptContent() const { return replacingAmpersandEntity(m_scriptContent); }

std::optional<KBXMLScriptsContainer> KBXMLScriptsContainer::initWithElement(const pugi::xml_node& element) {
    const bool pre = KBXMLCommon::hasTag(element, "preremoval");
    if (!pre && !KBXMLCommon::hasTag(element, "postremoval")) return std::nullopt;
    KBXMLScriptsContainer container;
    container.m_isPreremove = pre;
    KBXMLCommon::iterateChildren<KBXMLScript>(
        element, [&](const KBXMLScript& script) { container.m_scripts.push_back(script); });
    return container;
}

void KBXMLScriptsContainer::iterateScripts(const std::function<void(const KBXMLScript&)>& action) const {
    if (!action) return;
    for (const auto& script : m_scripts) action(script);
}

std::optional<KBXMLBundleScripts> KBXMLBundleScripts::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "scripts")) return std::nullopt;
    KBXMLBundleScripts scripts;
    scripts.m_domainIdentifier = KBXMLCommon::getDomainIdentifierFromElement(element, "vId");
    if (!scripts.m_domainIdentifier) return std::nullopt;
    scripts.m_preremovalScripts = KBXMLScriptsContainer::initWithElement(KBXMLCommon::firstChild(element, "preremoval"));
    scripts.m_postremovalScripts = KBXMLScriptsContainer::initWithElement(KBXMLCommon::firstChild(element, "postremoval"));
    // Either container may be missing, but a `scripts` element that has neither is refused whole.
    if (!scripts.m_preremovalScripts && !scripts.m_postremovalScripts) return std::nullopt;
    return scripts;
}

std::optional<KBXMLCustomScripts> KBXMLCustomScripts::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "customScripts")) return std::nullopt;
    return KBXMLCustomScripts(element);
}

void KBXMLCustomScripts::iterateBundleScripts(const std::function<void(const KBXMLBundleScripts&)>& action) const {
    // The children are read again on each call, and nothing is cached between calls.
    KBXMLCommon::iterateChildren(m_element, action);
}
