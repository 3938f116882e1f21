#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "removal/BashScript.h"

// Several scripts run as one task, one after the other in one shell. Each
// child keeps its own arguments: its text becomes a function that is called
// with its own slice of the compound's argument list. A comment line
// "# script N " stands before each child, numbered from 1 on every build.
class CompoundBashScript : public BashScript {
public:
    CompoundBashScript() = default;

    void append(std::shared_ptr<BashScript> script);
    bool isEmpty() const { return m_scripts.empty(); }
    const std::vector<std::shared_ptr<BashScript>>& scripts() const { return m_scripts; }

    bool requireAdminPrivileges() const override { return m_requireAdminPrivileges; }
    bool allowBackgroundBuild() const override { return true; }
    // Confined as a whole when any child is: it runs as one shell.
    bool confineToRoot() const override { return m_confineToRoot; }
    // Builds each child in turn (waiting for it) and joins their texts.
    BashScriptText buildScript() override;
    // With a child that needs administrator rights: the children in order,
    // each privileged one as its typed requests, each other one as a script
    // the user runs himself.
    std::vector<RootStep> buildRootSteps() override;

    // A private folder (logical) for argument files of children whose lists
    // are too long for a command line; none keeps every list inline.
    void setArgumentFileFolder(std::optional<std::string> folder) { m_argumentFileFolder = std::move(folder); }

private:
    std::vector<std::shared_ptr<BashScript>> m_scripts;
    bool m_requireAdminPrivileges = false;
    bool m_confineToRoot = false;
    std::optional<std::string> m_argumentFileFolder;
};
