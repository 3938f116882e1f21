#pragma once

#include <string>
#include <utility>
#include <vector>

// Property lists built to hurt a reader: deep, self-expanding or written in
// widths no writer uses. Generated rather than stored, so that a test or a
// benchmark holds only the few bytes that describe each shape.
namespace hostile {

// A binary plist of the given encoded objects (object 0 is the top);
// containers refer to others with refSize-byte indexes, the offset table
// uses offsetSize-byte entries.
std::string binaryPlist(const std::vector<std::string>& objects, int refSize, int offsetSize = 4);

// n arrays, each holding the next one `width` times, then a false.
// countWidthLog2 > -1 writes each count as a separate integer of
// 2^countWidthLog2 bytes instead of in the marker.
std::string nestedArrays(int n, int width, int refSize = 2, int countWidthLog2 = -1);

// XML with n arrays nested, each holding `inner` before the next level.
std::string nestedXmlArrays(int n, const std::string& inner, const std::string& open = "<array>");

// Every shape a reader must refuse, by name.
std::vector<std::pair<std::string, std::string>> refusedShapes();

}  // namespace hostile
