#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "knowledge/DomainIdentifier.h"

// One removal script, a `script` element. Read once at construction.
class KBXMLScript {
public:
    static std::optional<KBXMLScript> initWithElement(const pugi::xml_node& element);

    // The script text with every "&amp;" made "&"; every other reference stays as written.
    const std::string& scriptContent() const { return m_scriptContent; }
    // The stored text with "&amp;" replaced once more.
    std::string getScriptContent() const;
    const std::optional<std::string>& versionRegexp() const { return m_versionRegexp; }  // attribute `version`
    bool usesAdminPrivileges() const { return m_usesAdminPrivileges; }  // `useAdminPrivileges` is "true"

private:
    KBXMLScript() = default;
    std::string m_scriptContent;
    std::optional<std::string> m_versionRegexp;
    bool m_usesAdminPrivileges = false;
};

// The scripts run before (`preremoval`) or after (`postremoval`) a removal.
// Read once at construction.
class KBXMLScriptsContainer {
public:
    static std::optional<KBXMLScriptsContainer> initWithElement(const pugi::xml_node& element);
    bool isPreremove() const { return m_isPreremove; }
    void iterateScripts(const std::function<void(const KBXMLScript&)>& action) const;

private:
    KBXMLScriptsContainer() = default;
    bool m_isPreremove = false;
    std::vector<KBXMLScript> m_scripts;
};

// The scripts of one domain, a `scripts` element. Read once at construction.
class KBXMLBundleScripts {
public:
    // Nothing unless `vId` names a domain and a `preremoval` or `postremoval` child exists.
    static std::optional<KBXMLBundleScripts> initWithElement(const pugi::xml_node& element);
    const DomainIdentifierPtr& domainIdentifier() const { return m_domainIdentifier; }
    const std::optional<KBXMLScriptsContainer>& preremovalScripts() const { return m_preremovalScripts; }
    const std::optional<KBXMLScriptsContainer>& postremovalScripts() const { return m_postremovalScripts; }

private:
    KBXMLBundleScripts() = default;
    DomainIdentifierPtr m_domainIdentifier;
    std::optional<KBXMLScriptsContainer> m_preremovalScripts;
    std::optional<KBXMLScriptsContainer> m_postremovalScripts;
};

// The `customScripts` section.
class KBXMLCustomScripts {
public:
    static std::optional<KBXMLCustomScripts> initWithElement(const pugi::xml_node& element);
    void iterateBundleScripts(const std::function<void(const KBXMLBundleScripts&)>& action) const;

private:
    explicit KBXMLCustomScripts(pugi::xml_node element) : m_element(element) {}
    pugi::xml_node m_element;
};
