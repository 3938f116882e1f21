#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Error.h"

// Our stand-in for a user AppleScript task: runs a script installed in the
// user's Application Scripts folder with the user's rights. The program's
// installed scripts are bash programs; calling their handler "action" with a
// list of texts runs the script with those texts as its arguments, and the
// handler's answer is what it prints on its standard output (trimmed). A
// script that exits non-zero ends with an error holding its standard error.
namespace platform {

class UserAppleScriptTask {
public:
    // Loads the script at the (logical) path, as a script task loads its
    // script when it is made: what runs is the script as it is now, whatever
    // becomes of the installed file meanwhile (another run of the program may
    // remove it after its own task). Fails when no regular, readable file is
    // there.
    static Result<std::shared_ptr<UserAppleScriptTask>> make(std::string_view path);

    // Returns at once; the completion runs once, on a queue of its own. The
    // loaded script runs from a file of this process's private temporary
    // folder, removed after it.
    void executeAction(std::vector<std::string> arguments, std::function<void(Result<std::string>)> completion);

private:
    explicit UserAppleScriptTask(std::string script) : m_script(std::move(script)) {}
    std::string m_script;
};

}  // namespace platform
