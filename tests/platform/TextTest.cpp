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
        {"csi\xc2\x9b" "2J|\xc2\x80|\xc2\xa0", "csi\\x9b2J|\\x80|\xc2\xa0"},  // C1 controls; U+00A0 is none
        {"C:\\x1b", "C:\\\\x1b"},                      // a backslash never reads as an escape
        {"bad\xff\xc3", "bad\xEF\xBF\xBD\xEF\xBF\xBD"},  // invalid UTF-8, as replacingInvalidUtf8
        {"\xc3\xa9t\xc3\xa9 \xe2\x80\x9cQ\xe2\x80\x9d \xf0\x9f\x8e\xa8", "\xc3\xa9t\xc3\xa9 \xe2\x80\x9cQ\xe2\x80\x9d \xf0\x9f\x8e\xa8"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::escapedForTerminal(c.text), c.shown) << c.text;
}

}  // namespace
