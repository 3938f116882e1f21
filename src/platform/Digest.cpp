/*
 * Hashes the bytes with OpenSSL's EVP_Digest and spells the digest in lower-case hex, high nibble
 * first; a failed digest returns an empty string.
 */
#include "platform/Digest.h"

#include <openssl/evp.h>

namespace platform {

std::string sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // Byte 0xa5 gives "a" from its high nibble, then "5".
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

}  // namespace platform
