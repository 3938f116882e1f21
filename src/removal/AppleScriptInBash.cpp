/*
 * Assembles a bash text into a shared string, one line at a time. Each structural line is a Base64
 * fragment decoded as it is appended. The block helpers (try, tell) write the opener, run the
 * caller's body against the same builder, then write the closer, so nesting follows call order.
 * The static entry points wrap a body in a here-document. The argument form also opens a run
 * handler, and a flag that endHereDocument reads records this so the handler is closed.
 */
#include "removal/AppleScriptInBash.h"

#include "removal/ASText.h"

namespace {

// The fragments, Base64-encoded.
constexpr std::string_view kHereDocumentOpen = "b3Nhc2NyaXB0IDw8ICdFT0Yn";  // osascript << 'EOF'
constexpr std::string_view kHereDocumentClose = "RU9G";
constexpr std::string_view kTry = "dHJ5";
constexpr std::string_view kTrapFirst = "b24gZXJyb3IgZXJyb3JNZXNzYWdlIG51bWJlciBlcnJvck51bWJlcg==";
// The log line: three spaces, then a record of three lines whose two inner
// line feeds sit inside AppleScript string literals.
constexpr std::string_view kTrapLog =
    "ICAgbG9nICgiUVZFUlJPUjsxOyIgJiBlcnJvck51bWJlciAmICIKIiAmIGVycm9yTWVzc2FnZSAmICIKUVZFUlJPUkVORCIp";
constexpr std::string_view kEndTry = "ZW5kIHRyeQ==";
constexpr std::string_view kTellFinder = "dGVsbCBhcHBsaWNhdGlvbiAiRmluZGVyIg==";
constexpr std::string_view kTellSystemPreferences = "dGVsbCBhcHBsaWNhdGlvbiAiU3lzdGVtIFByZWZlcmVuY2VzIg==";
constexpr std::string_view kTellSystemEvents = "dGVsbCBhcHBsaWNhdGlvbiAiU3lzdGVtIEV2ZW50cyI=";
constexpr std::string_view kEndTell = "ZW5kIHRlbGw=";
constexpr std::string_view kActivate = "YWN0aXZhdGU=";
constexpr std::string_view kRunHandler = "b24gcnVuIGFyZ3Y=";  // on run argv
constexpr std::string_view kEndRun = "ZW5kIHJ1bg==";

}  // namespace

// A null pointer is replaced by a fresh empty string, so m_str is never null.
AppleScriptInBash::AppleScriptInBash(std::shared_ptr<std::string> text)
    : m_str(text ? std::move(text) : std::make_shared<std::string>()) {}

std::string AppleScriptInBash::hereDocumentWithBody(const Body& body) {
    AppleScriptInBash builder(std::make_shared<std::string>());
    builder.beginHereDocument();
    // A null body leaves just the opening and closing lines.
    if (body) body(builder);
    builder.endHereDocument();
    return builder.str();
}

std::string AppleScriptInBash::hereDocumentWithArguments(std::string_view shellArguments, const Body& body) {
    AppleScriptInBash builder(std::make_shared<std::string>());
    builder.beginHereDocumentWithArguments(shellArguments);
    if (body) body(builder);
    builder.endHereDocument();
    return builder.str();
}

std::string AppleScriptInBash::argumentSlice(size_t first, size_t count) {
    // For example, argumentSlice(2, 3) gives "${brisqo_args[@]:2:3}" in double quotes: three array
    // items from index 2, each as its own word.
    return "\"${brisqo_args[@]:" + std::to_string(first) + ":" + std::to_string(count) + "}\"";
}

// A fragment that does not decode appends an empty line rather than failing.
void AppleScriptInBash::appendFragment(std::string_view base64) { addLine(ASText::decode(base64)); }

void AppleScriptInBash::addLine(std::string_view line) {
    m_str->append(line);
    m_str->push_back('\n');
}

void AppleScriptInBash::tryBlock(const Body& body) {
    beginTry();
    if (body) body(*this);
    // The trap follows the body, so the body's statements sit between the try line and the error
    // handler.
    endTryWithErrorTrap();
}

void AppleScriptInBash::tellFinder(const Body& body) {
    beginTellFinder();
    if (body) body(*this);
    endTell();
}

void AppleScriptInBash::tellSystemPreferences(const Body& body) {
    appendFragment(kTellSystemPreferences);
    if (body) body(*this);
    endTell();
}

void AppleScriptInBash::tellSystemEvents(const Body& body) {
    appendFragment(kTellSystemEvents);
    if (body) body(*this);
    endTell();
}

void AppleScriptInBash::activate() { appendFragment(kActivate); }

void AppleScriptInBash::beginHereDocument() {
    appendFragment(kHereDocumentOpen);
    // Clearing the flag keeps a plain here-document from emitting an end-run line, even after an
    // earlier argument document on the same builder.
    m_runHandlerOpen = false;
}

void AppleScriptInBash::beginHereDocumentWithArguments(std::string_view shellArguments) {
    std::string open = ASText::decode(kHereDocumentOpen);  // osascript << 'EOF'
    const std::string_view command = "osascript";
    // The arguments are spliced in right after the command word, so with shellArguments X the
    // opener becomes "osascript - X" plus the rest of the decoded line. An opener that does not
    // start with osascript is written unchanged.
    if (open.compare(0, command.size(), command) == 0)
        open = std::string(command) + " - " + std::string(shellArguments) + open.substr(command.size());
    addLine(open);
    appendFragment(kRunHandler);
    m_runHandlerOpen = true;
}

void AppleScriptInBash::endHereDocument() {
    // The end-run line must come before the closing line so that it lands inside the
    // here-document.
    if (m_runHandlerOpen) appendFragment(kEndRun);
    m_runHandlerOpen = false;
    appendFragment(kHereDocumentClose);
}

void AppleScriptInBash::beginTry() { appendFragment(kTry); }
void AppleScriptInBash::beginTellFinder() { appendFragment(kTellFinder); }
void AppleScriptInBash::endTell() { appendFragment(kEndTell); }

void AppleScriptInBash::endTryWithErrorTrap() {
    // Three fragments close the try: the trap header, the log line and the end of the block.
    appendFragment(kTrapFirst);
    appendFragment(kTrapLog);
    appendFragment(kEndTry);
}
