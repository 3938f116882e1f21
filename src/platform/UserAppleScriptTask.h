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
    // Fails when nothing readable is at the (logical) path.
    static Result<std::shared_ptr<UserAppleScriptTask>> make(std::string_view path);

    // Returns at once; the completion runs once, on a queue of its own.
    void executeAction(std::vector<std::string> arguments, std::function<void(Result<std::string>)> completion);

private:
    explicit UserAppleScriptTask(std::string hostPath) : m_hostPath(std::move(hostPath)) {}
    std::string m_hostPath;
};

}  // namespace platform
