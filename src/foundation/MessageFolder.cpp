/*
 * Provides the message folder and both ends of its traffic. writeNewFile stages a message under a
 * private name, then renames it onto a fresh name without replacing anything. readGated checks the
 * path, the folder and the opened file before reading, and records device and inode so that
 * removeGated deletes only that same file. Writer and gate both require the folder to be a
 * directory owned by the effective user.
 */
#include "foundation/MessageFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "foundation/AppGroupManager.h"
#include "foundation/WatcherSettings.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

namespace message_folder {

namespace {

// Private names for files being written: unique within the process, so two
// threads writing messages at once never share one.
std::atomic<uint64_t> g_stagingCounter{0};

// Seconds between 1970-01-01 and 2001-01-01 (UTC).
constexpr double kReferenceDateOffset = 978307200.0;

// The owner is compared with the effective user, the same identity the gate checks on each message
// file.
bool isOwnFolder(const platform::FileInfo& info) {
    return info.isDirectory() && info.uid == ::geteuid();
}

}  // namespace

std::string path() {
    return platform::appendPathComponent(AppGroupManager::GetInstance().getTemporaryDirectory(),
                                         WatcherSettings::GetInstance().getHelperAppBundleID());
}

platform::Result<void> prepare() {
    const std::string folder = path();
    if (!platform::fileInfo(folder, false)) {
        if (auto made = platform::createDirectory(folder, true, 0700); !made.ok()) return made.error();
    }
    auto info = platform::fileInfo(folder, false);
    // Checked again after creating, so a non-folder or another user's folder at the path stops
    // every write.
    if (!info || !isOwnFolder(*info))
        return platform::Error::posix(ENOTDIR, "not a folder of this user: " + folder);
    return {};
}

std::optional<std::string> writeNewFile(std::atomic<uint64_t>& counter, std::string_view extension,
                                        std::string_view data) {
    if (!prepare().ok()) return std::nullopt;
    const std::string folder = path();
    // Unix seconds minus the 2001 offset, floored. A clock at 978307260.5 gives 60.
    const auto seconds =
        static_cast<int64_t>(std::floor(platform::toUnixSeconds(platform::now()) - kReferenceDateOffset));
    // The content is complete under a private name before it gets its final
    // name, so a reader never sees half a message.
    const std::string staging = platform::appendPathComponent(
        folder, ".staging-" + std::to_string(::getpid()) + "-" + std::to_string(++g_stagingCounter) + "." +
                    std::string(extension) + ".tmp");
    if (!platform::writeFileAtomically(staging, data, 0600).ok()) return std::nullopt;
    // On EEXIST the next counter value is tried, up to 100000 times. Any other rename error ends
    // the loop at once.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        const uint64_t n = ++counter;
        const std::string name =
            "random_" + std::to_string(n) + "-" + std::to_string(seconds) + "." + std::string(extension);
        const std::string target = platform::appendPathComponent(folder, name);
        auto renamed = platform::renameItem(staging, target, platform::RenameMode::NoReplace);
        if (renamed.ok()) return target;
        if (renamed.error().code != EEXIST) break;
    }
    // Reached only on failure, so no staging file is left behind.
    platform::removeItem(staging);
    return std::nullopt;
}

platform::Result<GatedFile> readGated(std::string_view messagePath, std::string_view extension) {
    auto fail = [&](int code, const char* why) {
        return platform::Error::posix(code, std::string(messagePath) + ": " + why);
    };
    auto logical = platform::logicalPathFromOutside(messagePath);
    // Rejecting any path the conversion would change means the parent check below sees exactly the
    // path that is opened.
    if (!logical || *logical != messagePath) return fail(EINVAL, "not an absolute, normalised path");
    if (platform::deletingLastPathComponent(*logical) != path()) return fail(EACCES, "not in the message folder");
    if (platform::pathExtension(*logical) != extension) return fail(EINVAL, "not a message of this kind");
    auto folderInfo = platform::fileInfo(path(), false);
    if (!folderInfo || !isOwnFolder(*folderInfo)) return fail(EACCES, "message folder is not this user's");

    // O_NOFOLLOW fails on a final link, and O_NONBLOCK keeps a FIFO from blocking the open. The
    // checks below run on the descriptor, so they apply to what was opened, whatever the path
    // names later.
    auto fd = platform::openItem(*logical, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, false);
    if (!fd.ok()) return fail(fd.error().code ? int(fd.error().code) : EIO, "cannot be opened as a file");
    struct stat st {};
    if (::fstat(fd->get(), &st) != 0) return fail(errno, "cannot be examined");
    if (!S_ISREG(st.st_mode)) return fail(EINVAL, "not a regular file");
    if (st.st_uid != ::geteuid()) return fail(EACCES, "owned by another user");
    if (static_cast<uint64_t>(st.st_size) > kMaxMessageBytes) return fail(EFBIG, "too large");

    GatedFile file;
    file.device = st.st_dev;
    file.inode = st.st_ino;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd->get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(errno, "cannot be read");
        }
        if (got == 0) break;
        file.bytes.append(buffer, static_cast<size_t>(got));
        // Checked again while reading, since the file can grow after fstat.
        if (file.bytes.size() > kMaxMessageBytes) return fail(EFBIG, "too large");
    }
    return file;
}

bool removeGated(std::string_view messagePath, const GatedFile& file) {
    auto parent = platform::openParentFolder(messagePath);
    if (!parent.ok()) return false;
    struct stat st {};
    if (::fstatat(parent->folder.get(), parent->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // A different file now at the name is left alone and answers false.
    if (st.st_dev != file.device || st.st_ino != file.inode) return false;
    // Unlinking relative to the open parent keeps the name checked and the name removed in one
    // folder.
    return ::unlinkat(parent->folder.get(), parent->name.c_str(), 0) == 0;
}

}  // namespace message_folder
