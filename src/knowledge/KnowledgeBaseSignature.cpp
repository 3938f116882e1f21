/*
 * Decodes base64 and checks detached Ed25519 signatures against the publisher's 32-byte key.
 * publisherPublicKey decodes the trusted setting, or the built-in default, through decodeBase64.
 * verifyDataWithPublisherKey passes that key to verifyData, which hands the raw bytes to OpenSSL's
 * one-shot verify. Every failure gives false or nothing, never a partial result.
 */
#include "knowledge/KnowledgeBaseSignature.h"

#include <openssl/evp.h>

#include <memory>

#include "foundation/TrustedSettings.h"

namespace {

// Maps a character of the standard alphabet to its 6-bit value; "=", "-", "_" and every other
// character give -1, which rejects the whole text.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<std::string> KnowledgeBaseSignature::decodeBase64(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (!isSpace(c)) digits.push_back(c);
    if (digits.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    while (padding < 2 && padding < digits.size() && digits[digits.size() - 1 - padding] == '=') ++padding;
    std::string out;
    uint32_t accumulator = 0;
    int bits = 0;
    for (size_t i = 0; i < digits.size() - padding; ++i) {
        const int value = base64Value(digits[i]);
        if (value < 0) return std::nullopt;
        // Only the low bits-plus-8 bits are ever read, so high bits shifted out of the 32-bit
        // value are harmless. For "TWE=", T (19) and W (22) make 12 bits and emit 77, then E (4)
        // makes 10 bits, emits 97 and leaves 2 zero bits.
        accumulator = (accumulator << 6) | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((accumulator >> bits) & 0xFF));
        }
    }
    // Bits left over must be the zero fill of the last group.
    if (bits > 0 && (accumulator & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

std::optional<std::string> KnowledgeBaseSignature::publisherPublicKey() {
    const std::string text = trustedSettingString(kPublicKeySettingKey).value_or(std::string(kDefaultPublicKey));
    auto key = decodeBase64(text);
    // A setting that decodes to any size other than 32 gives nothing, so every file then fails
    // verification.
    if (!key || key->size() != kPublicKeySize) return std::nullopt;
    return key;
}

bool KnowledgeBaseSignature::verifyData(std::string_view data, std::string_view signature,
                                        std::string_view publicKey) {
    if (signature.size() != kSignatureSize || publicKey.size() != kPublicKeySize) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.data()), publicKey.size()),
        &EVP_PKEY_free);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest arguments are null and the whole message
    // goes into the single EVP_DigestVerify call.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

bool KnowledgeBaseSignature::verifyDataWithPublisherKey(std::string_view data, std::string_view signature) {
    auto key = publisherPublicKey();
    return key && verifyData(data, signature, *key);
}
