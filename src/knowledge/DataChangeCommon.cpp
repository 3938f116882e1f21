/*
 * Implements the byte helpers of the stored-data readers: hex encoding, byte-order and bit-order
 * reversal, clipped range copies, and wiping buffers with OPENSSL_cleanse before they are emptied.
 */
#include "knowledge/DataChangeCommon.h"

#include <algorithm>

#include <openssl/crypto.h>

#include "knowledge/StoredDataFormat.h"

std::string_view DataChangeCommon::innerFileName() { return StoredDataFormat::kInnerFileName; }

std::string DataChangeCommon::hexStringFromData(std::string_view data) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 2);
    for (unsigned char c : data) {
        // The high nibble comes first: byte 0x3A gives "3" then "A".
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 0x0F]);
    }
    return out;
}

void DataChangeCommon::revertData(std::string& data) { std::reverse(data.begin(), data.end()); }

// Bit b of the input sets bit 7 - b of the output, so 0x01 becomes 0x80 and 0x06 becomes 0x60.
uint8_t DataChangeCommon::reverseChar(uint8_t byte) {
    uint8_t out = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (byte & (1u << bit)) out |= uint8_t(0x80u >> bit);
    return out;
}

void DataChangeCommon::appendToDataRangeOfData(std::string& target, size_t start, size_t length, std::string_view source) {
    // A start at or past the end appends nothing. substr clips an oversized length to the end of
    // the source.
    if (start >= source.size()) return;
    target.append(source.substr(start, length));
}

void DataChangeCommon::wipe(std::string& data) {
    // clear() alone would leave the bytes in the buffer's storage, so they are overwritten first.
    if (!data.empty()) OPENSSL_cleanse(data.data(), data.size());
    data.clear();
}
