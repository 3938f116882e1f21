#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "knowledge/StoredDataFormat.h"

// The packer's side of the protected-data layers (StoredDataFormat.h): the
// five steps of DataDecompressor in reverse, with the same parameters, so
// that DataDecompressor::decompressData(compressData(x)) == x byte for byte.
class DataCompressor {
public:
    // Plain bytes -> stored bytes; nothing when a step fails.
    static std::optional<std::string> compressData(std::string_view plain,
                                                   std::string_view passphrase = StoredDataFormat::kDefaultPassphrase);

    // The building blocks, public so that tests can make damaged or foreign files.
    // An archive of the canonical shape with one member, stored or deflated.
    static std::optional<std::string> zipSingleMember(std::string_view memberName, std::string_view data, uint16_t method);
    // Archive -> scrambled bytes; nothing unless it begins with the ZIP signature.
    static std::optional<std::string> shakeZipData(std::string_view archive);
    // Plain bytes -> encrypted layer, with fresh random password bytes, salt and nonce.
    static std::optional<std::string> encodeData(std::string_view plain, std::string_view passphrase);
};
