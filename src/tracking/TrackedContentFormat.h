#pragma once

#include <cstdint>
#include <string_view>

// The files in which the program remembers, from one launch to the next,
// which remains and which extensions the user has already seen.
//
// They live in the folder "ContentInfo" of the program's data folder
// (Application Support/<bundle identifier>/ContentInfo), one file per
// tracker, named after it: "remains.dat" and "extensions.dat". Each file is a
// binary property list whose root is a dictionary with exactly one key:
//
//     "content": an array with one data blob per tracked item, in no
//                particular order.
//
// The blob of one item:
//
//     remains.dat     the UTF-8 bytes of the remains entry's unique
//                     identifier (such as "bi:com.example.Editor"), without
//                     terminator;
//     extensions.dat  a binary property list of the dictionary
//                     {"g": group identifier, "i": extension identifier},
//                     where "g" is the skip list's identifier of the item's
//                     group ("1la" launch agents, "2li" login items, "3ip"
//                     internet plug-ins, "4w" widgets, "5ss" screen savers,
//                     "6pp" preference panes, "9bp" browser extensions,
//                     "inst" installation files) and "i" the item's
//                     skip-list identifier.
//
// Reading is forgiving: a missing, empty, oversized or unreadable file, or
// one whose root is no dictionary, is no content at all (a first start); an
// element of "content" that is no data blob, or a blob that gives no item
// (text that is not UTF-8, a dictionary without text "g" and "i"), is
// skipped. A file is only ever replaced whole (written beside it, then
// renamed over it).
namespace tracked_content {

inline constexpr std::string_view kFolderName = "ContentInfo";
inline constexpr std::string_view kFileExtension = "dat";
inline constexpr std::string_view kRemainsTrackerName = "remains";
inline constexpr std::string_view kExtensionsTrackerName = "extensions";

inline constexpr std::string_view kContentKey = "content";
inline constexpr std::string_view kExtensionGroupKey = "g";
inline constexpr std::string_view kExtensionIdentifierKey = "i";

// Far above what thousands of entries take; a bigger file is not read.
inline constexpr uint64_t kMaxFileSize = 16u * 1024u * 1024u;
// The same for one extension's blob.
inline constexpr uint64_t kMaxBlobSize = 64u * 1024u;

}  // namespace tracked_content
