#pragma once

#include <string>
#include <string_view>

// Script fragments are kept Base64-encoded and decoded where they are used.
class ASText {
public:
    ASText() = delete;
    // The UTF-8 text of a Base64 fragment (standard alphabet, "=" padding);
    // the empty text when it does not decode.
    static std::string decode(std::string_view base64);
};
