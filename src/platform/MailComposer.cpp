#include "platform/MailComposer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/FileManager.h"

extern char** environ;

namespace platform {

namespace {

std::mutex g_composerMutex;
std::shared_ptr<MailComposer> g_composer;

// Starts xdg-email and lets it run on its own; its exit is collected in the
// background so that no zombie stays.
class DesktopMailComposer final : public MailComposer {
public:
    Result<void> compose(const MailDraft& draft) override {
        std::vector<std::string> hostAttachments;
        for (const auto& path : draft.attachments) {
            auto physical = resolvedPhysicalPath(path, true);
            if (!physical) return Error::posix(ENOENT, "no attachment at " + path);
            hostAttachments.push_back(*physical);
        }
        for (const auto& recipient : draft.recipients)
            if (recipient.empty() || recipient[0] == '-') return Error::posix(EINVAL, "not an address: " + recipient);
        std::vector<std::string> arguments = desktopMailComposerArguments(draft, hostAttachments);
        std::vector<char*> argv;
        std::string program = "xdg-email";
        argv.push_back(program.data());
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        pid_t pid = 0;
        const int err = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (err != 0) return Error::posix(err, "cannot start " + program);
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return {};
    }
};

}  // namespace

std::vector<std::string> desktopMailComposerArguments(const MailDraft& draft,
                                                      const std::vector<std::string>& hostAttachments) {
    std::vector<std::string> arguments{"--utf8", "--subject", draft.subject, "--body", draft.body};
    for (const auto& path : hostAttachments) {
        arguments.push_back("--attach");
        arguments.push_back(path);
    }
    for (const auto& recipient : draft.recipients) arguments.push_back(recipient);
    return arguments;
}

std::shared_ptr<MailComposer> MailComposer::shared() {
    std::lock_guard lock(g_composerMutex);
    if (!g_composer) g_composer = std::make_shared<DesktopMailComposer>();
    return g_composer;
}

void MailComposer::setSharedForTesting(std::shared_ptr<MailComposer> composer) {
    std::lock_guard lock(g_composerMutex);
    g_composer = std::move(composer);
}

}  // namespace platform
