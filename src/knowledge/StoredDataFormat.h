#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The layout of protected resource data: the knowledge base ("auth.cer",
// embedded or downloaded) and any other resource kept in protected form. The
// decoder (DataDecompressor) and the packer tool (tools/kb-packer) both read
// these values; changing any of them makes every stored file unreadable, so
// they are chosen once.
//
// Layers, outside in:
//  1. Scramble: a ZIP archive without its 4-byte local-file-header signature,
//     its bytes dealt round-robin into K streams (archive byte i, counted
//     after the signature, goes to stream i mod K); the streams are stored as
//     K consecutive pieces in kPieceOrder, the streams of kReversedStreams
//     byte-reversed; every archive byte whose index is a multiple of M has its
//     8 bits reversed.
//  2. Outer archive: one member "_", stored (method 0). The member is
//     ciphertext, so compression would gain nothing, and with a stored member
//     the CRC covers every data bit.
//  3. Encrypted layer: the first H + 16 bytes are the header region; the 16
//     password bytes sit at kPasswordPositions (in password order) and its
//     other H bytes, in order, followed by every later byte, form the sealed
//     payload. A layer shorter than H + 16 bytes holds the 16 password bytes
//     first instead. The password text is the upper-case hex of the password
//     bytes; the payload is
//         salt (16) | nonce (12) | AES-256-GCM ciphertext | tag (16)
//     with the key PBKDF2-HMAC-SHA256(passphrase + password text, salt,
//     kPbkdf2Iterations, 32 bytes). The passphrase is a setting whose default
//     is kDefaultPassphrase.
//  4. Inner scramble, as layer 1, of an archive with one deflated member "_".
//  5. The member's bytes: the plain data.
//
// Both archives have exactly one canonical shape, checked before they are read:
// local header, name, data, one central-directory entry, end record; version
// 20, no flags, DOS date 1980-01-01 00:00, no extra fields, no comments, local
// and central fields equal. Together with the CRC and the authenticated
// cipher, any change to a stored file is refused.
struct StoredDataFormat {
    // Layers 1 and 4.
    static constexpr size_t kStreamCount = 5;                                     // K
    static constexpr std::array<uint8_t, kStreamCount> kPieceOrder = {3, 0, 4, 1, 2};
    static constexpr std::array<bool, kStreamCount> kReversedStreams = {true, false, false, true, false};
    static constexpr size_t kBitReversalPeriod = 7;                               // M
    static constexpr std::array<uint8_t, 4> kZipSignature = {'P', 'K', 3, 4};

    // Layer 3.
    static constexpr size_t kHeaderSize = 48;                                     // H
    static constexpr size_t kPasswordSize = 16;
    static constexpr std::array<uint8_t, kPasswordSize> kPasswordPositions = {
        41, 7, 58, 22, 13, 50, 2, 33, 63, 18, 45, 9, 27, 54, 36, 0};
    static constexpr size_t kSaltSize = 16;
    static constexpr size_t kNonceSize = 12;
    static constexpr size_t kTagSize = 16;
    static constexpr size_t kKeySize = 32;
    static constexpr int kPbkdf2Iterations = 20000;
    static constexpr std::string_view kDefaultPassphrase = "Brisqo Pro knowledge base / quorvel";

    // Archives.
    static constexpr std::string_view kInnerFileName = "_";
    static constexpr uint64_t kMaximumMemberSize = 64ull * 1024 * 1024;
    static constexpr uint16_t kZipVersion = 20;
    static constexpr uint16_t kZipDosTime = 0;
    static constexpr uint16_t kZipDosDate = 0x21;  // 1980-01-01
    static constexpr uint16_t kMethodStored = 0;
    static constexpr uint16_t kMethodDeflated = 8;
    static constexpr size_t kLocalHeaderSize = 30;
    static constexpr size_t kCentralHeaderSize = 46;
    static constexpr size_t kEndRecordSize = 22;
};
