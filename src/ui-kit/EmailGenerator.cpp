/*
 * Builds a crash-report email and opens it as a mailto URL. generateEmailWithOr stores the crash
 * record. getErrorRecordString writes the app identity, crash count, date and uptime, then the
 * record's thread and its signal or exception details. createEmailOfTypeWithBody appends the
 * localized footer with #appname#, #appversion# and #osversion# filled in, percent-encodes subject
 * and body, and asks the workspace to open the URL.
 */
#include "ui-kit/EmailGenerator.h"

#include <sys/sysinfo.h>

#include <ctime>
#include <cstdio>

#include "foundation/CacheManager.h"
#include "foundation/MacOSVersion.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"
#include "strings/FallManagerLocalizable.h"

namespace {

// A missing key or a non-string value gives an empty string.
std::string infoValue(std::string_view key) {
    const platform::PlistValue* value = platform::Bundle::mainBundle()->objectForInfoDictionaryKey(key);
    const std::string* text = value ? value->asString() : nullptr;
    return text ? *text : std::string();
}

// Searching resumes after the inserted text, so a replacement that contains the pattern is not
// replaced again and cannot loop forever.
void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// Local time as day-month-year with 24-hour minutes; the 16-character result fits the buffer.
std::string formattedDate(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d-%m-%Y %H:%M", &local);
    return buffer;
}

}  // namespace

void EmailGenerator::generateEmailWithOr(const std::optional<FallRecord>& record) {
    // Stored first, because getErrorRecordString reads m_record.
    m_record = record;
    createEmailOfTypeWithBody(FallManagerLocalizable::crashReportEmailType(), getErrorRecordString());
}

std::string EmailGenerator::getErrorRecordString() const {
    std::string text;
    text += "Bundle Identifier: " + platform::Bundle::mainBundle()->bundleIdentifier().value_or("") + "\n";
    text += "App Version: " + infoValue("CFBundleShortVersionString") + " (" + infoValue("CFBundleVersion") + ")\n";
    text += "Crashes Count: " + std::to_string(CacheManager::crashesCount()) + "\n";
    // The date and uptime of the crash, which the marker carries; a marker
    // without them (or no crash at all) gives those of now.
    const std::time_t date = m_record && m_record->time
                                 ? std::time_t(*m_record->time)
                                 : std::chrono::system_clock::to_time_t(platform::now());
    text += "Date: " + formattedDate(date) + "\n";
    struct sysinfo info {};
    // Uses the recorded uptime if there is one, else the live system uptime in seconds, and 0 if
    // sysinfo fails.
    const int64_t uptime = m_record && m_record->uptime ? *m_record->uptime : ::sysinfo(&info) == 0 ? info.uptime : 0;
    text += "System Uptime(s): " + std::to_string(uptime) + "\n";
    text += "Class Name: ProcessInfo\n";
    if (m_record) {
        text += "Thread: " + std::to_string(m_record->thread) + (m_record->onMainThread ? " (main)" : "") + "\n\n";
        if (m_record->isSignal) {
            char line[128];
            std::snprintf(line, sizeof line, "Signal error. Code %d, errno %d, signo %d, status %d", m_record->code,
                          m_record->errnum, m_record->signo, m_record->status);
            text += line;
            // Only the crashing thread is written down: the others cannot be
            // walked safely from a signal handler.
            text += "\n\nCrashed Thread: \n\n" + m_record->frames;
        } else {
            text += "Exception Reason: " + m_record->reason + "\n\n" + m_record->frames;
        }
    }
    return text;
}

bool EmailGenerator::createEmailOfTypeWithBody(std::optional<std::string_view> type,
                                               std::optional<std::string_view> body) const {
    const std::string appName = infoValue("CFBundleName");
    // With no type, the subject is just the app name.
    std::string subject = type ? "#appname# " + std::string(*type) : std::string("#appname#");
    replaceAll(subject, "#appname#", appName);
    std::string footer = FallManagerLocalizable::emailFooterTemplate();
    replaceAll(footer, "#appname#", appName);
    replaceAll(footer, "#appversion#", infoValue("CFBundleShortVersionString"));
    replaceAll(footer, "#osversion#", MacOSVersion::GetInstance().version().value_or(""));
    // The footer always follows the body, and a missing body leaves only the footer.
    const std::string fullBody = std::string(body.value_or("")) + footer;
    const std::string url = "mailto:" + encodedString(kCrashReportRecipient) + "?SUBJECT=" + encodedString(subject) +
                            "&BODY=" + encodedString(fullBody);
    // Returns only whether the URL could be opened.
    return platform::Workspace::sharedWorkspace().openURL(url).ok();
}

// Percent-encodes every byte except letters, digits and - . _ ~, one escape per byte, so a space
// becomes %20 and a newline %0A.
std::string EmailGenerator::encodedString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            // c is unsigned, so both nibble indexes stay within 0 to 15.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
