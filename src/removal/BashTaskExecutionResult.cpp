/*
 * Finds the error records that a task's script prints in its output. errorsFromBashTaskOutput
 * reads the output file up to kBashTaskOutputLimit, trims a character cut off by that limit,
 * rejects text that is not well-formed UTF-8 and passes the rest to errorsFromBashTaskOutputText.
 * That function splits the text into lines, parses the code of each record's head line with
 * recordCode and joins the lines after the head into the record's message.
 */
#include "removal/BashTaskExecutionResult.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/Root.h"

namespace {

// Splits at every line break: LF, CR, VT, FF, NEL and the Unicode line and
// paragraph separators. CR LF gives an empty line between them.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t breakLength = 0;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f') breakLength = 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) breakLength = 2;
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            breakLength = 3;
        if (breakLength) {
            lines.push_back(text.substr(start, i - start));
            i += breakLength;
            start = i;
        } else {
            ++i;
        }
    }
    // The text after the last break is always a line, so "" gives one empty line and "a\n" gives
    // "a" and "".
    lines.push_back(text.substr(start));
    return lines;
}

std::optional<int64_t> recordCode(std::string_view head) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= head.size()) {
        size_t end = head.find(';', start);
        if (end == std::string_view::npos) end = head.size();
        // Empty pieces are skipped, so the head must hold exactly three non-empty fields:
        // "QVERROR;1;-5" gives -5, and "QVERROR;2;5" gives nothing.
        if (end > start) pieces.push_back(head.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() != 3 || pieces[1] != "1") return std::nullopt;
    std::string_view code = pieces[2];
    // One leading sign is allowed, then only digits; a lone "+" or "-" is rejected.
    size_t digits = (code.front() == '+' || code.front() == '-') ? 1 : 0;
    if (digits >= code.size()) return std::nullopt;
    for (size_t i = digits; i < code.size(); ++i)
        if (code[i] < '0' || code[i] > '9') return std::nullopt;
    int64_t value = 0;
    // from_chars accepts '-' but not '+', so a plus sign is removed first; a code beyond the
    // int64_t range fails as out of range and gives nothing.
    if (code.front() == '+') code.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (ec != std::errc() || ptr != code.data() + code.size()) return std::nullopt;
    return value;
}

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUTF8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces; 9 marks a byte that
        // cannot lead, such as a stray continuation byte or 0xF8 and above.
        size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        // A sequence that would run past the end of the text is rejected.
        if (n == 9 || i + n >= s.size() + (n ? 0 : 1)) return false;
        if (n == 0) { ++i; continue; }
        uint32_t cp = c & (0x3F >> n);
        for (size_t k = 1; k <= n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 2) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // Example: C0 80 decodes to 0, which is below the two-byte minimum 0x80, so this overlong
        // form is rejected.
        if (cp < kMinimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// A text cut at the size limit may end inside a character: that tail goes.
void dropIncompleteTail(std::string& s) {
    size_t back = 0;
    while (back < 3 && back < s.size() && (static_cast<unsigned char>(s[s.size() - 1 - back]) >> 6) == 2) ++back;
    if (back < s.size()) {
        const unsigned char lead = static_cast<unsigned char>(s[s.size() - 1 - back]);
        const size_t need = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 0;
        // Example: a text ending in E2 80 has the lead E2, which needs two continuation bytes but
        // has one, so both bytes go; a complete last character stays.
        if (need > back) s.resize(s.size() - 1 - back);
    }
}

}  // namespace

std::optional<std::vector<platform::Error>> errorsFromBashTaskOutputText(std::string_view text) {
    const std::vector<std::string_view> lines = splitLines(text);
    std::vector<platform::Error> errors;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("QVERROR;")) continue;
        std::optional<int64_t> code = recordCode(lines[i]);
        if (!code) continue;
        std::string message;
        // The message runs to the next "QVERROREND" line, or to the end of the text when none
        // follows, and its lines are joined with LF.
        for (size_t j = i + 1; j < lines.size() && lines[j] != "QVERROREND"; ++j) {
            if (!message.empty()) message += '\n';
            message += lines[j];
        }
        errors.push_back(platform::Error{std::string(kBashTaskErrorDomain), *code, std::move(message), nullptr});
    }
    if (errors.empty()) return std::nullopt;
    return errors;
}

std::optional<std::vector<platform::Error>> errorsFromBashTaskOutput(const std::string& path) {
    // The output file lies in the task's private folder (a host folder).
    const std::string host = platform::toPhysical(path);
    // O_NOFOLLOW makes the open fail when the last component is a symbolic link, and O_NONBLOCK
    // keeps the open from waiting on a FIFO; a failed open gives nothing.
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    while (text.size() < kBashTaskOutputLimit) {
        // Each read asks only for what is left under the limit, so the text never grows past
        // kBashTaskOutputLimit.
        ssize_t n = ::read(fd, buffer, std::min<size_t>(sizeof buffer, kBashTaskOutputLimit - text.size()));
        // An interrupted read is retried; any other error ends reading and keeps what was read so
        // far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // Only a text that reached the limit can end inside a character.
    if (text.size() >= kBashTaskOutputLimit) dropIncompleteTail(text);
    // One invalid byte anywhere discards every record.
    if (!isValidUTF8(text)) return std::nullopt;
    return errorsFromBashTaskOutputText(text);
}
