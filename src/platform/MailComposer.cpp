/*
 * Hands a mail draft to xdg-email as a detached child process, and keeps one process-wide composer
 * behind a mutex, which tests may replace. composeReportingFailure wraps the caller's callback so
 * that each failure reaches it on the main queue, whether returned at once or found later from the
 * child's exit code.
 */
#include "platform/MailComposer.h"

#include <cerrno>
#include <mutex>

#include "platform/ChildProcess.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"

namespace platform {

namespace {

std::mutex g_composerMutex;
std::shared_ptr<MailComposer> g_composer;

// Starts xdg-email and lets it run on its own; its exit is collected in the
// background so that no zombie stays.
class DesktopMailComposer final : public MailComposer {
public:
    Result<void> compose(const MailDraft& draft) override { return composeWatched(draft, {}); }

    // xdg-email ends with a failure when no mail program takes the draft.
    Result<void> composeWatched(const MailDraft& draft, LateFailure failed) override {
        std::vector<std::string> hostAttachments;
        for (const auto& path : draft.attachments) {
            // Attachments are turned from logical into host paths; a missing one fails before
            // anything starts.
            auto physical = resolvedPhysicalPath(path, true);
            if (!physical) return Error::posix(ENOENT, "no attachment at " + path);
            hostAttachments.push_back(*physical);
        }
        for (const auto& recipient : draft.recipients)
            if (recipient.empty() || recipient[0] == '-') return Error::posix(EINVAL, "not an address: " + recipient);
        std::vector<std::string> arguments = desktopMailComposerArguments(draft, hostAttachments);
        arguments.insert(arguments.begin(), "xdg-email");
        ChildExit exited;
        // Without a callback no exit handler is given, and the exit code goes unheard.
        if (failed)
            exited = [failed = std::move(failed)](int code) {
                // Only a nonzero exit is reported, with domain "MailComposer" and the exit code as
                // the error's code.
                if (code != 0)
                    failed(Error{"MailComposer", code, "xdg-email could not hand the draft over (exit code " +
                                                           std::to_string(code) + ")", nullptr});
            };
        return startDetached(arguments, std::move(exited));
    }
};

}  // namespace

std::vector<std::string> desktopMailComposerArguments(const MailDraft& draft,
                                                      const std::vector<std::string>& hostAttachments) {
    // Options come first, then one "--attach" pair per file, and recipients last as plain
    // arguments.
    std::vector<std::string> arguments{"--utf8", "--subject", draft.subject, "--body", draft.body};
    for (const auto& path : hostAttachments) {
        arguments.push_back("--attach");
        arguments.push_back(path);
    }
    for (const auto& recipient : draft.recipients) arguments.push_back(recipient);
    return arguments;
}

Result<void> MailComposer::composeReportingFailure(const MailDraft& draft, std::function<void(const Error&)> failed) {
    LateFailure onMain;
    // The late failure is posted to the main queue rather than called on the thread that saw the
    // exit.
    if (failed) onMain = [failed](const Error& error) { mainQueue().async([failed, error] { failed(error); }); };
    Result<void> result = shared()->composeWatched(draft, onMain);
    // An immediate failure goes through the same callback as well as being returned.
    if (!result && onMain) onMain(result.error());
    return result;
}

std::shared_ptr<MailComposer> MailComposer::shared() {
    std::lock_guard lock(g_composerMutex);
    // Made on first use; after setSharedForTesting(nullptr) the next call makes a desktop composer
    // again.
    if (!g_composer) g_composer = std::make_shared<DesktopMailComposer>();
    return g_composer;
}

void MailComposer::setSharedForTesting(std::shared_ptr<MailComposer> composer) {
    std::lock_guard lock(g_composerMutex);
    g_composer = std::move(composer);
}

}  // namespace platform
