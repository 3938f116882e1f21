#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Clock.h"

// Text helpers shared by every subsystem: case folding, comparison as Finder
// sorts names, and the system's formatters for sizes and dates.
namespace platform {

std::string toLowerAscii(std::string_view s);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool hasPrefixIgnoringCase(std::string_view s, std::string_view prefix);
bool hasSuffixIgnoringCase(std::string_view s, std::string_view suffix);
// Compared in place, without lowered copies (an empty part is in any text).
bool containsIgnoringCase(std::string_view s, std::string_view part);

// Runs of digits compare as numbers ("10.10" > "10.9", "10.8.4.9" > "10.8.4");
// everything else bytewise. Answers -1, 0 or 1.
int compareNumeric(std::string_view a, std::string_view b);

// Linux lets a file name hold any bytes, so a path is not always UTF-8.
// True when the text is well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool isValidUtf8(std::string_view s);
// The text for showing, printing or writing into a format that must be
// UTF-8 (JSON, logs, reports): each byte that is not part of a well-formed
// sequence becomes U+FFFD, the rest is unchanged. Never use the result as a
// path: it no longer names the file.
std::string replacingInvalidUtf8(std::string_view s);
// The text for one line of a terminal (standard error, the system log):
// every control character escaped so that a name can neither drive the
// terminal (ESC sequences, BEL) nor break the line, and every byte that is
// not part of a well-formed UTF-8 sequence shown by its value, so that two
// different names never print the same line. A backslash becomes "\\", a
// newline "\n", a carriage return "\r", a tab "\t"; every other C0 control
// and DEL (U+0000-U+001F, U+007F) "\x" with the two lower-case hex digits of
// its byte ("\x1b", "\x07"); a C1 control (U+0080-U+009F) its two UTF-8
// bytes so ("\xc2\x9b"); and an invalid byte the same way ("\xff"). A
// backslash in the result always starts an escape, and each "\xHH" stands
// for one byte of the text, so the line reads back to exactly one text.
// Give it the raw name, not replacingInvalidUtf8's result: U+FFFD stands for
// any invalid byte.
std::string escapedForTerminal(std::string_view s);

// Sizes in the file style of the system's byte-count formatter (decimal
// units): "Zero KB", "1 byte", "999 bytes", "12 KB", "1.5 MB", "1.23 GB".
std::string formatByteCount(uint64_t bytes);

// A date in the medium style without time, in local time: "Dec 12, 2026".
std::string formatMediumDate(TimePoint date);

}  // namespace platform
