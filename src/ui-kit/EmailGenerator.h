#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/QuorvelFallManager.h"

// The crash report: its text, and a mail draft of it in the user's mail
// program. Nothing is sent by the program; the user sends the draft or not.
class EmailGenerator {
public:
    static constexpr std::string_view kCrashReportRecipient = "crashes@quorvel.com";

    // Keeps the crash, builds the report and opens it as a draft.
    void generateEmailWithOr(const std::optional<FallRecord>& record);
    std::string getErrorRecordString() const;
    // Opens "mailto:<recipient>?SUBJECT=...&BODY=..." through the workspace;
    // false when the workspace refused it.
    bool createEmailOfTypeWithBody(std::optional<std::string_view> type, std::optional<std::string_view> body) const;
    // Percent-encoding of UTF-8 in which only letters, digits and "-._~"
    // stay as they are.
    static std::string encodedString(std::string_view text);

    const std::optional<FallRecord>& record() const { return m_record; }

private:
    std::optional<FallRecord> m_record;
};
