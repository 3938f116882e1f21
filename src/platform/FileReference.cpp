#include "platform/FileReference.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <climits>

#include "platform/FileManager.h"
#include "platform/Root.h"

namespace platform {

namespace {

std::atomic<long> g_heldDescriptors{0};
std::atomic<long> g_budgetForTesting{-1};

// A quarter of the descriptor limit, so that a large removal pass never
// starves the work it is logging. The soft limit is first raised to the hard
// one: desktop sessions start programs with a soft limit of 1024, which would
// let a pass of a few hundred items lose track of the ones it moved.
long descriptorBudget() {
    if (long forTesting = g_budgetForTesting.load(); forTesting >= 0) return forTesting;
    static const long budget = [] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 256L;
        if (limit.rlim_cur != limit.rlim_max) {
            rlimit raised = limit;
            raised.rlim_cur = limit.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
        }
        if (limit.rlim_cur == RLIM_INFINITY) return 1L << 16;
        return static_cast<long>(limit.rlim_cur / 4);
    }();
    return budget;
}

bool reserveDescriptor() {
    long held = g_heldDescriptors.load();
    while (held < descriptorBudget())
        if (g_heldDescriptors.compare_exchange_weak(held, held + 1)) return true;
    return false;
}

// The physical path of a descriptor as the kernel names it now.
std::optional<std::string> descriptorTarget(int fd) {
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string buffer(PATH_MAX, '\0');
    ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n <= 0) return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

}  // namespace

void FileReference::setDescriptorBudgetForTesting(long budget) { g_budgetForTesting = budget; }

FileReference::FileReference(std::string path, uint64_t device, uint64_t inode, int fd)
    : m_path(std::move(path)), m_device(device), m_inode(inode), m_fd(fd) {}

FileReference::~FileReference() {
    if (m_fd >= 0) {
        ::close(m_fd);
        --g_heldDescriptors;
    }
}

std::shared_ptr<FileReference> FileReference::referenceForPath(std::string_view path) {
    auto info = fileInfo(path, false);
    if (!info) return nullptr;
    int fd = -1;
    if (reserveDescriptor()) {
        auto opened = openItem(path, O_PATH, false);
        fd = opened ? opened->release() : -1;
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_ino) != info->inode ||
                        ((uint64_t(major(st.st_dev)) << 32) | minor(st.st_dev)) != info->device)) {
            // Not the item the file layer sees at this path: do not follow it.
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) --g_heldDescriptors;
    }
    return std::shared_ptr<FileReference>(new FileReference(std::string(path), info->device, info->inode, fd));
}

std::shared_ptr<FileReference> FileReference::referenceWithIdentity(std::string_view path, uint64_t device,
                                                                   uint64_t inode) {
    return std::shared_ptr<FileReference>(new FileReference(std::string(path), device, inode, -1));
}

bool FileReference::isAtPath(std::string_view path) const {
    auto info = fileInfo(path, false);
    return info && info->device == m_device && info->inode == m_inode;
}

std::optional<std::string> FileReference::currentPath() const {
    // Moved to another device: the item is a copy there (another inode),
    // which the move told where it put.
    auto movedAcross = [this]() -> std::optional<std::string> {
        auto moved = crossDeviceMoveDestination(m_device, m_inode, normalizePath(m_path));
        if (moved && fileInfo(*moved, false)) return moved;
        return std::nullopt;
    };
    if (m_fd < 0) {
        // Without a descriptor the inode may have been reused by a new item
        // at the same path; that cannot be told apart here.
        if (isAtPath(m_path)) return m_path;
        return movedAcross();
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || st.st_nlink == 0) return movedAcross();
    // The descriptor keeps the inode from being reused, so an item with it at
    // the first path is this item.
    if (isAtPath(m_path)) return m_path;
    auto physical = descriptorTarget(m_fd);
    if (!physical) return std::nullopt;
    // The kernel names the path with the root's links resolved.
    std::string logical = toLogical(*physical);
    if (isAtPath(logical)) return logical;
    // The kernel marks an unlinked name; another hard link may keep the
    // inode alive, but the item is gone from where it was followed.
    static constexpr std::string_view kDeleted = " (deleted)";
    if (physical->size() > kDeleted.size() &&
        physical->compare(physical->size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        return std::nullopt;
    return logical;
}

}  // namespace platform
