/*
 * Finds the current user's name and home folder, either by parsing the passwd file inside the
 * virtual root or through getpwuid_r. When the lookup gives no name or no home, it falls back to
 * the environment and to a home under /Users.
 */
#include "platform/UserDatabase.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/FileManager.h"
#include "platform/Root.h"

namespace platform {

namespace {

// One line of a passwd-format file: name:password:uid:gid:gecos:home:shell.
std::optional<UserEntry> findInPasswdText(const std::string& text, uid_t uid) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;) {
            size_t colon = line.find(':', start);
            fields.push_back(line.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        // Comment and blank lines are skipped, and so is any line with fewer than six fields; the
        // shell field may be missing.
        if (fields.size() < 6) continue;
        char* end = nullptr;
        unsigned long id = std::strtoul(fields[2].c_str(), &end, 10);
        // The uid field must be all digits, so "1000x" or an empty field does not match; the first
        // matching line with a name wins.
        if (end == fields[2].c_str() || *end != '\0' || id != uid) continue;
        if (fields[0].empty()) continue;
        // The home folder names where the user's files are read and written:
        // a relative or unusable one is no home at all.
        auto home = logicalPathFromOutside(fields[5]);
        return UserEntry{fields[0], home ? *home : std::string()};
    }
    return std::nullopt;
}

}  // namespace

std::optional<UserEntry> currentUserEntry() {
    uid_t uid = ::getuid();
    if (hasVirtualRoot()) {
        auto text = readFile("/etc/passwd", 16 * 1024 * 1024);
        if (!text) return std::nullopt;
        return findInPasswdText(*text, uid);
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may report no limit (-1), and 16 KiB is used then; a buffer too small makes
    // getpwuid_r fail, which gives no entry.
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &result) != 0 || !result) return std::nullopt;
    if (!pw.pw_name || !*pw.pw_name) return std::nullopt;
    return UserEntry{pw.pw_name, pw.pw_dir ? pw.pw_dir : ""};
}

std::string platformUserName() {
    const char* user = std::getenv("USER");
    if (user && *user) return user;
    return std::to_string(::getuid());
}

std::string homeDirectory() {
    auto entry = currentUserEntry();
    if (entry && !entry->home.empty()) return entry->home;
    // A missing entry and an empty home both land here; under a virtual root, an empty home
    // includes a relative or unusable one.
    return appendPathComponent("/Users", entry ? entry->name : platformUserName());
}

}  // namespace platform
