#include "foundation/JSONEscape.h"

#include "platform/Text.h"

std::string escapeForJSON(std::string_view original) {
    static constexpr char kHex[] = "0123456789abcdef";
    // A path may hold bytes that are not UTF-8; JSON must be.
    std::string replaced;
    std::string_view text = original;
    if (!platform::isValidUtf8(original)) {
        replaced = platform::replacingInvalidUtf8(original);
        text = replaced;
    }
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 2);
    // One pass gives what replacing backslashes first and then each other
    // character in turn gives: no replacement creates a character that a
    // later one would touch.
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '/': out += "\\/"; break;
            case '\n': out += "\\n"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                auto u = static_cast<unsigned char>(c);
                if (u < 0x20) {
                    out += "\\u00";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
                } else {
                    out += c;
                }
            }
        }
    }
    return out;
}
