/*
 * Builds property lists in shapes a reader must refuse: very deep nesting, references that expand
 * to millions of objects, and integer widths no writer uses. binaryPlist lays the objects after
 * the "bplist00" header, records each one's offset, then appends the offset table and the trailer.
 * nestedArrays and nestedXmlArrays produce the chains on top of it, and refusedShapes names each
 * case.
 */
#include "support/HostilePropertyLists.h"

#include <cstdint>

namespace hostile {

namespace {

// Writes v over `bytes` bytes with the most significant first: 258 over 2 bytes gives 0x01 0x02.
// Positions 8 and above are written as zero, since shifting a 64-bit value that far is undefined;
// so 1 over 16 bytes gives fifteen zeros, then 0x01.
std::string bigEndian(uint64_t v, int bytes) {
    std::string out;
    for (int k = bytes - 1; k >= 0; --k) out += char(k >= 8 ? 0 : (v >> (8 * k)) & 0xFF);
    return out;
}

}  // namespace

std::string binaryPlist(const std::vector<std::string>& objects, int refSize, int offsetSize) {
    std::string out = "bplist00";
    std::string table;
    for (const auto& o : objects) {
        // Each offset is the size of the output so far, so the first object sits at 8, just after
        // the header.
        table += bigEndian(out.size(), offsetSize);
        out += o;
    }
    const size_t tableOffset = out.size();
    // The trailer is six zero bytes, then the offset and reference sizes, then eight-byte fields
    // for the object count, the top object 0 and the table's offset.
    return out + table + std::string(6, '\0') + char(offsetSize) + char(refSize) + bigEndian(objects.size(), 8) +
           bigEndian(0, 8) + bigEndian(tableOffset, 8);
}

std::string nestedArrays(int n, int width, int refSize, int countWidthLog2) {
    std::vector<std::string> objects;
    objects.reserve(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        std::string o;
        if (countWidthLog2 < 0) {
            // The count goes in the marker's low four bits, so this form suits only widths below
            // 15.
            o = std::string(1, char(0xA0 | width));
        } else {
            // The second byte sets the count's width to 2^countWidthLog2 bytes: 4 gives a 16-byte
            // count.
            o = std::string{char(0xAF), char(0x10 | countWidthLog2)};
            o += bigEndian(uint64_t(width), 1 << countWidthLog2);
        }
        // Each array refers `width` times to the next object, so width 2 doubles the count at
        // every level; 22 levels reach 2^22 references to the last object.
        for (int k = 0; k < width; ++k) o += bigEndian(uint64_t(i + 1), refSize);
        objects.push_back(std::move(o));
    }
    // The last object, at index n, is the leaf that ends the chain.
    objects.push_back(std::string(1, char(0x08)));
    return binaryPlist(objects, refSize, 4);
}

std::string nestedXmlArrays(int n, const std::string& inner, const std::string& open) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    xml.reserve(size_t(n) * (open.size() + inner.size() + 8) + 64);
    for (int i = 0; i < n; ++i) xml += open + inner;
    for (int i = 0; i < n; ++i) xml += "</array>";
    return xml + "</plist>";
}

std::vector<std::pair<std::string, std::string>> refusedShapes() {
    // 200000 levels, deep enough to exhaust a reader that recurses once per level.
    constexpr int kDeep = 200000;
    return {
        // Closing tags of values once lowered the count of open containers.
        {"xml arrays each holding an integer", nestedXmlArrays(kDeep, "<integer>1</integer>")},
        {"xml arrays each holding a string", nestedXmlArrays(kDeep, "<string>s</string>")},
        // A closing tag a lexical count sees but the reader takes as an attribute value.
        {"xml closing tag inside a quoted attribute", nestedXmlArrays(kDeep, "", "<array x=\"></array>\">")},
        // ... or inside a document type's internal subset.
        {"xml closing tag inside a document type", nestedXmlArrays(kDeep, "<!DOCTYPE x [ > </array> ]>")},
        {"xml plain deep arrays", nestedXmlArrays(kDeep, "")},
        // Counts written as 16-byte integers, which no writer uses.
        {"binary deep arrays with 16-byte counts", nestedArrays(kDeep, 1, 4, 4)},
        {"binary deep arrays", nestedArrays(kDeep, 1, 4)},
        // A few hundred bytes that expand to millions of objects.
        {"binary shared references", nestedArrays(22, 2)},
        {"binary shared references, smaller", nestedArrays(16, 2)},
        {"binary 16-byte references", nestedArrays(20, 2, 16)},
        {"binary 3-byte references", nestedArrays(4, 1, 3)},
        {"binary 16-byte offsets", binaryPlist({std::string(1, char(0x08))}, 1, 16)},
        {"binary count larger than the file", binaryPlist({std::string{char(0xAF), char(0x13)} + bigEndian(1ull << 40, 8)}, 1)},
        {"binary array inside itself", binaryPlist({std::string{char(0xA1), char(0)}}, 1)},
    };
}

}  // namespace hostile
