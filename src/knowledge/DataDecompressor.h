#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "knowledge/StoredDataFormat.h"

// Turns protected resource data (see StoredDataFormat.h) back into plain
// bytes: unshuffle, unzip, decrypt, unshuffle, unzip. Everything happens in
// memory; nothing is written to disk. Every failure is "nothing". Each
// intermediate buffer is overwritten with zeros as soon as the next step has
// it; the caller wipes the plain bytes when done with them.
class DataDecompressor {
public:
    // The key of the passphrase among the bundle's trusted settings (never
    // the user's preferences, which any program of the user can write);
    // without a text there, StoredDataFormat::kDefaultPassphrase.
    static constexpr std::string_view kPassphraseKey = "KnowledgeBase:Password";
    static std::string passphraseSetting();

    // With the passphrase setting, or with the given passphrase.
    static std::optional<std::string> decompressData(std::string_view stored);
    static std::optional<std::string> decompressData(std::string_view stored, std::string_view passphrase);

    // The restored archive: the ZIP signature followed by the unshuffled bytes.
    static std::string unshakeZipData(std::string_view data);
    // The bytes of the archive's only member "_", or nothing: a different
    // member name, a second member, an archive of another shape, a member
    // over 64 MiB, a damaged stream or a CRC mismatch are all refused.
    static std::optional<std::string> unzippedData(std::string_view archive);
    // The decrypted bytes of the encrypted layer, or nothing (fewer than 16
    // bytes, a wrong password, damaged data, or an empty result).
    static std::optional<std::string> decodeData(std::string_view data, std::string_view passphrase);
    // A new buffer holding data[start, start + length), clipped to the data.
    static std::string dataFromDataWithRange(std::string_view data, size_t start, size_t length);
};
