// The text of a terminal line: names from the tree can neither drive the
// terminal nor break the line, and every escape reads back one way.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace {

struct TerminalCase {
    std::string text, shown;
};

TEST(EscapedForTerminalTest, ShowsEveryControlCharacterEscapedAndKeepsTheRest) {
    const TerminalCase cases[] = {
        {"Odd\x1b[2JName", "Odd\\x1b[2JName"},      // clear screen
        {"ring\a", "ring\\x07"},                      // bell
        {"two\nlines", "two\\nlines"},
        {"a\tb\rc", "a\\tb\\rc"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\x1f|\x7f", "\\x1f|\\x7f"},                 // the last C0 control, DEL
        {"csi\xc2\x9b" "2J|\xc2\x80|\xc2\xa0", "csi\\xc2\\x9b2J|\\xc2\\x80|\xc2\xa0"},  // C1 controls; U+00A0 is none
        {"C:\\x1b", "C:\\\\x1b"},                      // a backslash never reads as an escape
        // Each byte that is not well-formed UTF-8 shows as itself, never as
        // U+FFFD, which would print different names alike.
        {"bad\xff|\xfe", "bad\\xff|\\xfe"},
        {"lone\x9b" "2J", "lone\\x9b2J"},             // a continuation byte alone, not the C1 control above
        {"cut\xe2\x80|\xc3", "cut\\xe2\\x80|\\xc3"},    // sequences cut short
        {"over\xc0\xaf|\xe0\x80\xaf", "over\\xc0\\xaf|\\xe0\\x80\\xaf"},  // overlong forms of "/"
        {"sur\xed\xa0\x80", "sur\\xed\\xa0\\x80"},        // a surrogate, U+D800
        {"big\xf4\x90\x80\x80", "big\\xf4\\x90\\x80\\x80"},  // above U+10FFFF
        {"\xc3\xa9t\xc3\xa9 \xe2\x80\x9cQ\xe2\x80\x9d \xf0\x9f\x8e\xa8", "\xc3\xa9t\xc3\xa9 \xe2\x80\x9cQ\xe2\x80\x9d \xf0\x9f\x8e\xa8"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::escapedForTerminal(c.text), c.shown) << c.text;
}

// What a reader of the line does: each escape back to its byte.
std::string readBack(const std::string& line) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        const char kind = line.at(++i);
        if (kind == 'x') {
            text += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            text += kind == 'n' ? '\n' : kind == 'r' ? '\r' : kind == 't' ? '\t' : kind;
        }
    }
    return text;
}

TEST(EscapedForTerminalTest, EveryLineReadsBackToTheOneNameItShows) {
    // Names that printed alike while invalid bytes showed as U+FFFD and C1
    // controls by their code point.
    const std::string names[] = {
        "a\x9b" "b", "a\xc2\x9b" "b", "a\xff" "b", "a\xfe" "b", "a\xef\xbf\xbd" "b",
        "a\\x9b" "b", "a\x1b" "b", "a\xc2" "b", "a\xe2\x80" "b", "\xf0\x9f\x8e", std::string("\0\\n\n", 4),
    };
    for (const auto& name : names) EXPECT_EQ(readBack(platform::escapedForTerminal(name)), name) << name;
}

}  // namespace
