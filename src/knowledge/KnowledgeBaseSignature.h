#pragma once

#include <optional>
#include <string>
#include <string_view>

// The downloaded knowledge base carries scripts that run with administrator
// rights, so a downloaded file is used only with a valid detached Ed25519
// signature made by the publisher's key. The signature covers the file's
// bytes exactly as stored ("auth.cer"); it travels base64-encoded in the info
// document and is kept beside the file as raw bytes ("auth.cer.sig").
//
// The publisher signs a packed file with its private key, which never enters
// the repository:
//     openssl pkeyutl -sign -rawin -inkey private.pem -in auth.cer | base64 -w0
class KnowledgeBaseSignature {
public:
    // The public half of the publisher's key, base64 of its 32 raw bytes.
    static constexpr std::string_view kDefaultPublicKey = "NoqzMkO8fq83mq8CDvjUdaI/SOPSUm+1cDIS6Zmmo9M=";
    // Trusted setting (foundation/TrustedSettings.h) that replaces the key
    // (text, base64 of 32 raw bytes).
    static constexpr std::string_view kPublicKeySettingKey = "KnowledgeBase:PublicKey";
    static constexpr size_t kPublicKeySize = 32;
    static constexpr size_t kSignatureSize = 64;

    // The raw key in use: the trusted setting when it holds text, else the
    // built-in default; never the user's preferences. A text that is not a valid key gives nothing, so that every
    // file is refused rather than trusted.
    static std::optional<std::string> publisherPublicKey();

    // True only for a 64-byte Ed25519 signature of `data` by the 32-byte key.
    static bool verifyData(std::string_view data, std::string_view signature, std::string_view publicKey);
    // verifyData with the publisher's key.
    static bool verifyDataWithPublisherKey(std::string_view data, std::string_view signature);

    // Strict base64 (standard alphabet, "=" padding, white space ignored).
    static std::optional<std::string> decodeBase64(std::string_view text);
};
