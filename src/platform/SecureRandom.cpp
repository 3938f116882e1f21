#include "platform/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

void fillRandom(void* buffer, size_t length) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        const ssize_t n = getrandom(bytes, length, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::abort();  // no cryptographic source: never fall back to a guessable one
        }
        bytes += n;
        length -= size_t(n);
    }
}

}  // namespace

uint32_t secureRandomUniform(uint32_t bound) {
    if (bound <= 1) return 0;
    // Draws above the largest multiple of bound are thrown back, so that no
    // value is more likely than another.
    const uint32_t limit = uint32_t(-bound) % bound;  // 2^32 mod bound
    for (;;) {
        uint32_t value = 0;
        fillRandom(&value, sizeof value);
        if (value >= limit) return value % bound;
    }
}

std::string secureRandomUUIDString() {
    unsigned char bytes[16];
    fillRandom(bytes, sizeof bytes);
    bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
    bytes[8] = (bytes[8] & 0x3F) | 0x80;  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace platform
