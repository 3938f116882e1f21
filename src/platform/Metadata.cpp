/*
 * Reads and writes an item's last-used date as a 16-byte extended attribute on the item itself,
 * reached through its parent folder without following a final link, and builds two folder paths
 * under the home folder.
 */
#include "platform/Metadata.h"

#include <sys/xattr.h>

#include <cstring>

#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/UserDatabase.h"

namespace platform {

namespace {
// Linux keeps user attributes in the "user." namespace.
constexpr const char* kLastUsedAttribute = "user.com.apple.lastuseddate#PS";
}  // namespace

std::optional<TimePoint> lastUsedDate(std::string_view path) {
    // Links on the way resolve inside the root; the item itself is not followed.
    auto parent = openParentFolder(path);
    if (!parent) return std::nullopt;
    unsigned char buf[16];
    ssize_t n = ::lgetxattr(descriptorPath(parent->folder.get(), parent->name).c_str(), kLastUsedAttribute, buf,
                            sizeof buf);
    // Any other length, including -1 for an error, means no usable record.
    if (n != 16) return std::nullopt;
    int64_t sec = 0, nsec = 0;
    // Bytes 0 to 7 hold the seconds and 8 to 15 the nanoseconds, lowest byte first; each loop
    // starts at the highest byte and shifts left.
    for (int i = 7; i >= 0; --i) sec = (sec << 8) | buf[i];
    for (int i = 15; i >= 8; --i) nsec = (nsec << 8) | buf[i];
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(sec) +
                                                                    std::chrono::nanoseconds(nsec)));
}

bool setLastUsedDate(std::string_view path, TimePoint date) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(date.time_since_epoch()).count();
    // Division truncates toward zero, so for a date before 1970 both parts are negative: -1.5 s
    // gives sec -1 and nsec -500000000, which reading adds back to -1.5 s.
    int64_t sec = ns / 1000000000, nsec = ns % 1000000000;
    unsigned char buf[16];
    for (int i = 0; i < 8; ++i) buf[i] = static_cast<unsigned char>(uint64_t(sec) >> (8 * i));
    for (int i = 0; i < 8; ++i) buf[8 + i] = static_cast<unsigned char>(uint64_t(nsec) >> (8 * i));
    auto parent = openParentFolder(path);
    // False when the parent folder cannot be opened or lsetxattr fails; flags 0 create or replace
    // the attribute.
    return parent && ::lsetxattr(descriptorPath(parent->folder.get(), parent->name).c_str(), kLastUsedAttribute, buf,
                                 sizeof buf, 0) == 0;
}

std::optional<std::string> containerForApplicationGroup(std::string_view groupIdentifier) {
    // The path is built without checking that the container exists.
    if (groupIdentifier.empty()) return std::nullopt;
    return appendPathComponent(appendPathComponent(homeDirectory(), "Library/Group Containers"), groupIdentifier);
}

std::string userApplicationSupportDirectory() {
    return appendPathComponent(homeDirectory(), "Library/Application Support");
}

}  // namespace platform
