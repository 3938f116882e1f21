#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Error.h"

// The compose-e-mail service: hands a new draft to the user's mail program,
// which shows it for the user to send or not.
namespace platform {

struct MailDraft {
    std::string subject;
    std::vector<std::string> recipients;
    std::string body;
    std::vector<std::string> attachments;  // logical paths of files
    friend bool operator==(const MailDraft&, const MailDraft&) = default;
};

class MailComposer {
public:
    // A draft handed over may still fail afterwards, when the desktop finds
    // no mail program for it: this hears it, on any thread.
    using LateFailure = std::function<void(const Error&)>;

    virtual ~MailComposer() = default;
    virtual Result<void> compose(const MailDraft& draft) = 0;
    // The same, for a composer that learns of a failure only after it handed
    // the draft over; by default the plain request, which has none to report.
    virtual Result<void> composeWatched(const MailDraft& draft, LateFailure) { return compose(draft); }

    // Hands the draft to the shared composer; `failed` hears every failure,
    // at once or later, on the main queue, and never a success.
    static Result<void> composeReportingFailure(const MailDraft& draft, std::function<void(const Error&)> failed);

    // The desktop's mail composer (xdg-email), or the one a test installed.
    static std::shared_ptr<MailComposer> shared();
    static void setSharedForTesting(std::shared_ptr<MailComposer> composer);
};

// The argument vector given to xdg-email for a draft (attachments as host
// paths): every value a separate argument, never a command line.
std::vector<std::string> desktopMailComposerArguments(const MailDraft& draft,
                                                      const std::vector<std::string>& hostAttachments);

}  // namespace platform
