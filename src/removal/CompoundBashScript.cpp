#include "removal/CompoundBashScript.h"

#include "platform/Dispatch.h"

void CompoundBashScript::append(std::shared_ptr<BashScript> script) {
    if (!script) return;
    m_requireAdminPrivileges = m_requireAdminPrivileges || script->requireAdminPrivileges();
    m_confineToRoot = m_confineToRoot || script->confineToRoot();
    m_scripts.push_back(std::move(script));
}

BashScriptText CompoundBashScript::buildScript() {
    BashScriptText result;
    int n = 1;
    for (const auto& child : m_scripts) {
        BashScriptText childText;
        // A child that must build on the main queue is built inline when the
        // compound itself is being built there; waiting would never end.
        if (!child->allowBackgroundBuild() && platform::isMainThread()) {
            childText = child->buildScript();
        } else {
            platform::DispatchGroup group;
            group.enter();
            // The completion holds its own handle on the group: the wait may
            // return, and this frame end, while leave() is still finishing.
            child->buildScriptWithCompletion([&childText, group](BashScriptText text) mutable {
                childText = std::move(text);
                group.leave();
            });
            group.wait();
        }
        if (m_argumentFileFolder) {
            if (auto r = moveLongArgumentsToFile(childText, *m_argumentFileFolder); !r) {
                // The child cannot get its list: it runs as a comment of the failure.
                childText = {"echo 'brisqo: the argument list could not be written' >&2\nfalse", {}};
            }
        }
        const std::string number = std::to_string(n);
        const std::string function = "brisqo_script_" + number;
        result.text += "# script " + number + " \n";
        result.text += function + "() {\n:\n" + childText.text + "\n}\n";
        result.text += function;
        if (!childText.arguments.empty())
            result.text += " \"${@:" + std::to_string(result.arguments.size() + 1) + ":" +
                           std::to_string(childText.arguments.size()) + "}\"";
        result.text += "\n";
        result.arguments.insert(result.arguments.end(), childText.arguments.begin(), childText.arguments.end());
        ++n;
    }
    return result;
}

std::vector<RootStep> CompoundBashScript::buildRootSteps() {
    std::vector<RootStep> steps;
    for (const auto& child : m_scripts) {
        if (!child->requireAdminPrivileges()) {
            // Needs no rights: the user runs it himself, in its turn.
            steps.push_back({std::nullopt, child});
            continue;
        }
        std::vector<RootStep> childSteps;
        if (!child->allowBackgroundBuild() && platform::isMainThread()) {
            childSteps = child->buildRootSteps();
        } else {
            platform::DispatchGroup group;
            group.enter();
            child->buildRootStepsWithCompletion([&childSteps, group](std::vector<RootStep> built) mutable {
                childSteps = std::move(built);
                group.leave();
            });
            group.wait();
        }
        steps.insert(steps.end(), std::make_move_iterator(childSteps.begin()), std::make_move_iterator(childSteps.end()));
    }
    return steps;
}
