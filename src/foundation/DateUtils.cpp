#include "foundation/DateUtils.h"

#include "platform/FileManager.h"
#include "platform/Metadata.h"
#include "platform/Text.h"

namespace {

// "file:///a/b" -> "/a/b"; a plain absolute path stays; other schemes: nothing.
std::optional<std::string> filePathOfURL(std::string_view url) {
    constexpr std::string_view kScheme = "file://";
    if (!url.empty() && url[0] == '/') return std::string(url);
    if (url.size() < kScheme.size() || !platform::equalsIgnoringCase(url.substr(0, kScheme.size()), kScheme))
        return std::nullopt;
    std::string_view rest = url.substr(kScheme.size());
    if (rest.rfind("localhost", 0) == 0) rest.remove_prefix(9);
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if (rest[i] == '%' && i + 2 < rest.size() + 0 && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
            out += static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
            i += 2;
        } else {
            out += rest[i];
        }
    }
    if (out.empty() || out[0] != '/') return std::nullopt;
    return out;
}

}  // namespace

std::optional<platform::TimePoint> filesLastAccessDate(std::string_view url) {
    auto path = filePathOfURL(url);
    if (!path) return std::nullopt;
    // Only the system's own record of use counts. The status-change time is
    // no evidence of use here: copying, unpacking, a permission or attribute
    // change all set it to now, so an item never opened would read as used
    // today and every "unused" and "old" test would pass it over.
    return platform::lastUsedDate(*path);
}

std::optional<platform::TimePoint> filesCreationDate(std::string_view url) {
    auto path = filePathOfURL(url);
    if (!path) return std::nullopt;
    auto info = platform::fileInfoWithoutFlags(*path, true);
    if (!info) return std::nullopt;
    // An item cannot have been changed before it existed: a modification date
    // earlier than the recorded birth means the item was copied or unpacked
    // with its dates kept, and the earlier date is the better evidence of when
    // it came to the Mac. Without a birth time the modification date is all
    // there is.
    if (!info->creationDate || info->modificationDate < *info->creationDate) return info->modificationDate;
    return info->creationDate;
}

std::string localizedShortStringDate(platform::TimePoint date) {
    if (date.time_since_epoch().count() == 0) return {};
    return platform::formatMediumDate(date);
}
