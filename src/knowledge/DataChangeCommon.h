#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Byte and text helpers of the protected-data layers. Byte buffers are std::string.
class DataChangeCommon {
public:
    static std::string_view innerFileName();  // "_"
    // Upper-case hexadecimal, two characters per byte.
    static std::string hexStringFromData(std::string_view data);
    // Reverses the order of the bytes in place.
    static void revertData(std::string& data);
    // The byte with the order of its 8 bits reversed (bit 0 becomes bit 7).
    static uint8_t reverseChar(uint8_t byte);
    // Appends source[start, start + length) to target (clipped to the source).
    static void appendToDataRangeOfData(std::string& target, size_t start, size_t length, std::string_view source);
    // Overwrites the bytes with zeros (not optimised away) and empties the buffer.
    static void wipe(std::string& data);
};
