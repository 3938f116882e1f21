/*
 * Decodes standard-alphabet Base64 into bytes. The empty string is returned for any malformed
 * input: a length that is not a multiple of four, a character outside the alphabet, or "="
 * anywhere but the last two places of the final group.
 */
#include "removal/ASText.h"

#include <cstdint>

std::string ASText::decode(std::string_view base64) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    if (base64.size() % 4 != 0) return {};
    std::string out;
    out.reserve(base64.size() / 4 * 3);
    for (size_t i = 0; i < base64.size(); i += 4) {
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            char c = base64[i + k];
            // "=" counts as padding only in the third or fourth slot of the final group. For
            // example, "TQ==" gives v = {19, 16, 0, 0} with padding 2, so only the top byte, 77,
            // is emitted.
            if (c == '=' && i + 4 == base64.size() && k >= 2) {
                v[k] = 0;
                ++padding;
                continue;
            }
            // A real character after "=" in the same group, as in "QQ=A", fails.
            if (padding) return {};  // data after padding
            v[k] = value(c);
            if (v[k] < 0) return {};
        }
        // Four 6-bit values pack into 24 bits, which split into three bytes from the top.
        uint32_t triple = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        out += static_cast<char>((triple >> 16) & 0xFF);
        if (padding < 2) out += static_cast<char>((triple >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(triple & 0xFF);
    }
    return out;
}
