#pragma once

#include <string>
#include <string_view>

// The text as it stands between the quotes of a JSON string: backslash,
// quote and "/" preceded by a backslash, line feed, backspace, form feed,
// carriage return and tab as their two-character escapes, and every other
// character below U+0020 as a six-character Unicode escape, so that the
// result is always valid JSON. Each byte that is not part of well-formed
// UTF-8 becomes U+FFFD. Other characters are written unchanged.
std::string escapeForJSON(std::string_view text);
