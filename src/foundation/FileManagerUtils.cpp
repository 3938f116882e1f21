/*
 * Answers small file-system questions on paths: existence that counts a link itself, random and
 * collision-free temporary names, Finder metadata names, permission errors, copy names, and
 * whether a path lies in the user's Trash. The temp-path and copy-name searches both use the
 * link-inclusive existence test to decide that a name is free.
 */
#include "foundation/FileManagerUtils.h"

#include <cerrno>
#include <random>

#include "foundation/PathsGenerator.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

bool fileExistsWithoutTraversingSymbolicLinkAtPath(std::optional<std::string_view> path) {
    if (!path || path->empty()) return false;
    return platform::fileExists(*path) || platform::isSymbolicLink(*path);
}

bool fileExistsWithoutTraversingSymbolicLinkAtPath(std::optional<std::string_view> path, bool* isDirectory) {
    if (!isDirectory) return fileExistsWithoutTraversingSymbolicLinkAtPath(path);
    *isDirectory = false;
    if (!path || path->empty()) return false;
    if (platform::fileExists(*path, isDirectory)) return true;
    *isDirectory = false;
    return platform::isSymbolicLink(*path);
}

bool isFileAtPathSymbolicLink(std::string_view path) { return platform::isSymbolicLink(path); }

std::string randomStringWithLengthWithAlfabet(int64_t length, std::string_view alphabet) {
    if (length <= 0 || alphabet.empty()) return {};
    // One engine per thread, seeded once from random_device, so threads never share generator
    // state. With the 62-character default alphabet, each position picks an index from 0 to 61.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (int64_t i = 0; i < length; ++i) out += alphabet[pick(engine)];
    return out;
}

std::string randomStringWithLength(int64_t length) {
    return randomStringWithLengthWithAlfabet(length, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

std::string getTempFilePathWithExt(std::optional<std::string_view> extension) {
    std::string folder = platform::temporaryDirectory();
    if (folder.empty()) folder = "/tmp";
    // Names start at 10 characters and grow by one per collision, and the loop only ends on a free
    // path. For extension "txt" a result looks like "k3P9aZq0Lm.txt".
    for (int64_t n = 10;; ++n) {
        std::string name = randomStringWithLength(n);
        if (extension && !extension->empty()) name += "." + std::string(*extension);
        std::string path = platform::appendPathComponent(folder, name);
        if (!fileExistsWithoutTraversingSymbolicLinkAtPath(path)) return path;
    }
}

std::string getTempFilePathWithFileName(std::string_view fileName) {
    std::string folder = getTempFilePathWithExt(std::nullopt);
    (void)platform::createDirectory(folder, true, 0700);
    return platform::appendPathComponent(folder, fileName);
}

bool isIconFileName(std::string_view name) { return name == "Icon\r" || name == "Icon?"; }

bool isDSStoreFileName(std::string_view name) { return name == ".DS_Store"; }

bool isPermissionError(const platform::Error& error) {
    auto isPermission = [](const platform::Error& e) {
        return e.domain == platform::kPosixErrorDomain && (e.code == EACCES || e.code == EPERM);
    };
    return isPermission(error) || (error.underlying && isPermission(*error.underlying));
}

std::string getNameForCopiedFileToFolder(std::string_view name, std::string_view folder) {
    if (!fileExistsWithoutTraversingSymbolicLinkAtPath(platform::appendPathComponent(folder, name)))
        return std::string(name);
    std::string stem = platform::deletingPathExtension(name);
    std::string ext = platform::pathExtension(name);
    // For "photo.jpg" this tries "photo 2.jpg", then "photo 3.jpg", and so on. A name without an
    // extension gets no dot, as in "Notes 2".
    for (long n = 2;; ++n) {
        std::string candidate = stem + " " + std::to_string(n) + (ext.empty() ? "" : "." + ext);
        if (!fileExistsWithoutTraversingSymbolicLinkAtPath(platform::appendPathComponent(folder, candidate)))
            return candidate;
    }
}

const std::string& getTrashPath() {
    // Built once on first use. The trailing slash makes the prefix test in isFileInTrash match
    // only entries inside the Trash, not the folder's own path.
    static const std::string trash = PathsGenerator::GetInstance().buildTrashDirectory() + "/";
    return trash;
}

bool isFileLocked(std::string_view path) {
    auto info = platform::fileInfo(path, false);
    return info && info->immutable;
}

// rfind from position 0 is a starts-with test against the Trash prefix.
bool isFileInTrash(std::string_view path) { return path.rfind(getTrashPath(), 0) == 0; }
