#include "platform/UserAppleScriptTask.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/Dispatch.h"
#include "platform/Process.h"
#include "platform/Root.h"

namespace platform {

Result<std::shared_ptr<UserAppleScriptTask>> UserAppleScriptTask::make(std::string_view path) {
    const std::string host = toPhysical(path);
    struct stat st {};
    if (host.empty() || ::lstat(host.c_str(), &st) != 0) return Error::posix(host.empty() ? EINVAL : errno, std::string(path));
    if (!S_ISREG(st.st_mode)) return Error::posix(EINVAL, std::string(path));
    return std::shared_ptr<UserAppleScriptTask>(new UserAppleScriptTask(host));
}

void UserAppleScriptTask::executeAction(std::vector<std::string> arguments,
                                        std::function<void(Result<std::string>)> completion) {
    globalBackgroundQueue()->async([host = m_hostPath, arguments = std::move(arguments), completion = std::move(completion)] {
        ProcessRequest request;
        request.program = "/bin/bash";
        request.arguments.push_back("--");
        request.arguments.push_back(host);
        request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
        request.environment = scriptEnvironment();
        Result<ProcessOutcome> outcome = runProcess(request);
        if (!outcome) {
            if (completion) completion(outcome.error());
            return;
        }
        if (outcome->exitStatus != 0) {
            if (completion)
                completion(Error{"NSOSAScriptErrorDomain", outcome->exitStatus, outcome->standardError, nullptr});
            return;
        }
        std::string answer = outcome->standardOutput;
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == ' ')) answer.pop_back();
        if (completion) completion(std::move(answer));
    });
}

}  // namespace platform
