#include "platform/MailComposer.h"

#include <cerrno>
#include <mutex>

#include "platform/ChildProcess.h"
#include "platform/FileManager.h"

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
        arguments.insert(arguments.begin(), "xdg-email");
        return startDetached(arguments);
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
