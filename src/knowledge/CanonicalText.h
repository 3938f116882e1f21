#pragma once

#include <string>
#include <string_view>

// The composed (NFC) form of a UTF-8 text, so that canonically equivalent
// spellings of one name (a precomposed accented letter, or the letter followed
// by the combining accent) compare equal. Case is kept. Pure ASCII text is
// answered unchanged without a round trip through ICU.
std::string canonicallyComposedText(std::string_view text);
