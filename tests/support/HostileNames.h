#pragma once

#include <string>
#include <vector>

// File names a Linux tree can hold and a Mac volume cannot: bytes that are
// not well-formed UTF-8. `shown` is the text with each such byte as U+FFFD.
namespace hostile {

struct Name {
    const char* what;
    std::string bytes;
    std::string shown;
};

inline const std::vector<Name>& names() {
    static const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    static const std::vector<Name> list{
        {"two bytes that never start a character", "com.example.Editor.\xFF\xFE" "bad",
         "com.example.Editor." + r + r + "bad"},
        {"a lone continuation byte", "a\x80" "b", "a" + r + "b"},
        {"a sequence cut short", "x\xE2\x82", "x" + r + r},
        {"an overlong slash", "..\xC0\xAF" "etc", ".." + r + r + "etc"},
        {"a surrogate", "s\xED\xA0\x80", "s" + r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"valid UTF-8 stays as it is", "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80"},
    };
    return list;
}

}  // namespace hostile
