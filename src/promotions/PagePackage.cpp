/*
 * Unpacks a zip package with minizip in two passes over its entries. The first pass reads every
 * entry's header through describeCurrentEntry. It refuses the whole archive for an unsafe name,
 * encryption, a link or special file, too many entries or too large a declared total. The second
 * pass walks the entries again in the same order, makes the folders and writes each file
 * atomically, counting the bytes actually decompressed.
 */
#include "promotions/PagePackage.h"

#include <minizip/unzip.h>

#include <memory>
#include <vector>

#include "platform/FileManager.h"

namespace {

constexpr const char* kErrorDomain = "PagePackage";
// Zip entries made on a Unix host (host 3 in the high byte of "version made by") keep st_mode in
// the upper 16 bits of the external attributes; these masks pick out its file type.
constexpr uint32_t kUnixHost = 3;
constexpr uint32_t kTypeMask = 0170000;
constexpr uint32_t kRegular = 0100000;
constexpr uint32_t kDirectory = 0040000;

platform::Error makeError(int64_t code, std::string message) {
    return platform::Error{kErrorDomain, code, std::move(message), nullptr};
}

struct UnzipCloser {
    void operator()(unzFile file) const { unzClose(file); }
};

struct Entry {
    std::string name;
    bool directory = false;
    uint64_t size = 0;
};

// Reads the current entry's name and facts and checks them.
platform::Result<Entry> describeCurrentEntry(unzFile archive) {
    unz_file_info64 info{};
    char name[1024] = {};
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        return makeError(2, "unreadable entry");
    // A name that filled the buffer may have been cut short, so it is refused rather than checked
    // in its shortened form.
    if (info.size_filename >= sizeof(name) - 1) return makeError(3, "entry name too long");
    Entry entry;
    entry.name.assign(name, info.size_filename);
    // An embedded NUL would end the name early for the file system, so the checked text and the
    // written path could differ.
    if (entry.name.find('\0') != std::string::npos || !isSafePackageEntryName(entry.name))
        return makeError(4, "entry outside the package folder: " + entry.name);
    // Bit 0 of the general-purpose flag marks an encrypted entry.
    if (info.flag & 1) return makeError(5, "encrypted entry");
    const uint32_t mode = uint32_t(info.external_fa >> 16) & kTypeMask;
    entry.directory = entry.name.back() == '/';
    // Only Unix-made entries carry a file type. A zero type is accepted; any other type must match
    // the trailing slash, so a symbolic link (type 0120000) is refused.
    if ((info.version >> 8) == kUnixHost && mode != 0 &&
        mode != (entry.directory ? kDirectory : kRegular))
        return makeError(6, "entry is a link or special file: " + entry.name);
    entry.size = info.uncompressed_size;
    return entry;
}

}  // namespace

bool isSafePackageEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    // "C:..." names a drive elsewhere.
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    bool first = true;
    // The loop runs once past the last slash, so the part after it, which may be empty, is checked
    // too; for example "a/../b" gives the parts "a", "..", "b" and is refused.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return false;
        // A first part ending in a colon is refused at any length, beyond the two-character drive
        // check above.
        if (first && !part.empty() && part.back() == ':') return false;
        first = false;
        start = end + 1;
    }
    return name != "/" && name != "./";
}

platform::Result<void> unpackPagePackage(std::string_view archivePath, std::string_view folder,
                                         const PagePackageLimits& limits) {
    auto physical = platform::resolvedPhysicalPath(archivePath, true);
    if (!physical) return makeError(1, "no archive");
    std::unique_ptr<void, UnzipCloser> archive(unzOpen64(physical->c_str()));
    if (!archive) return makeError(1, "not a zip archive");

    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK) return makeError(1, "not a zip archive");
    if (global.number_entry > limits.maximumEntries) return makeError(7, "too many entries");

    // First every entry is checked, so a refused package writes nothing.
    std::vector<Entry> entries;
    uint64_t declared = 0;
    for (int status = unzGoToFirstFile(archive.get()); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(archive.get())) {
        if (status != UNZ_OK) return makeError(2, "unreadable entry");
        if (entries.size() >= limits.maximumEntries) return makeError(7, "too many entries");
        auto entry = describeCurrentEntry(archive.get());
        if (!entry) return entry.error();
        declared += entry->size;
        if (declared > limits.maximumUnpackedBytes) return makeError(8, "the package unpacks too large");
        entries.push_back(std::move(*entry));
    }

    const std::string base(folder);
    uint64_t written = 0;
    size_t index = 0;
    // The second pass matches entries to the first pass's checked list by index, so it relies on
    // the archive listing them in the same order.
    for (int status = unzGoToFirstFile(archive.get()); status == UNZ_OK && index < entries.size();
         status = unzGoToNextFile(archive.get()), ++index) {
        const Entry& entry = entries[index];
        const std::string target = base + "/" + entry.name;
        if (entry.directory) {
            if (auto made = platform::createDirectory(target); !made) return made.error();
            continue;
        }
        // Parent folders are made for a file even when the archive has no entry for them.
        if (const auto slash = entry.name.rfind('/'); slash != std::string::npos) {
            if (auto made = platform::createDirectory(base + "/" + entry.name.substr(0, slash)); !made)
                return made.error();
        }
        if (unzOpenCurrentFile(archive.get()) != UNZ_OK) return makeError(2, "unreadable entry");
        std::string content;
        char chunk[16384];
        bool failed = false;
        while (true) {
            const int read = unzReadCurrentFile(archive.get(), chunk, sizeof(chunk));
            if (read < 0) { failed = true; break; }
            if (read == 0) break;
            written += uint64_t(read);
            // The sizes an archive declares are not trusted either.
            if (written > limits.maximumUnpackedBytes || content.size() + size_t(read) > entry.size) {
                failed = true;
                break;
            }
            content.append(chunk, size_t(read));
        }
        // Closing is checked even after a complete read, because a CRC mismatch is reported there.
        const int closed = unzCloseCurrentFile(archive.get());
        if (failed || closed != UNZ_OK) return makeError(9, "damaged or oversized entry: " + entry.name);
        if (auto saved = platform::writeFileAtomically(target, content); !saved) return saved.error();
    }
    // Fewer entries in the second pass than in the first means the archive could not be walked
    // again in full.
    if (index != entries.size()) return makeError(2, "unreadable entry");
    return {};
}
