/*
 * Reads one named member out of a ZIP archive held in memory. It gives minizip a set of I/O
 * callbacks that treat a string_view as a read-only file. `MemoryFile` is the state those
 * callbacks share: open resets its position, read, seek and tell move within the view, and write
 * stores nothing. `zipArchiveMember` locates the member, checks its declared size against the
 * limit, reads it in 16 KiB chunks and lets `unzCloseCurrentFile` check the CRC. Any failure gives
 * nullopt.
 */
#include "knowledge/ZipArchiveMember.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Read and seek both keep `position` at most `data.size()`, so the subtraction in `memoryRead`
// cannot wrap.
struct MemoryFile {
    std::string_view data;
    uint64_t position = 0;
};

voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int mode) {
    // A request to open for writing gets no handle.
    if (mode & ZLIB_FILEFUNC_MODE_WRITE) return nullptr;
    auto* file = static_cast<MemoryFile*>(opaque);
    // The opaque pointer doubles as the stream handle, so every open starts again at offset 0.
    file->position = 0;
    return file;
}

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    // Copies only what remains. Example: a 100-byte view at position 90 with 16 bytes asked gives
    // 10, and at the end gives 0.
    const uint64_t count = std::min<uint64_t>(size, file->data.size() - file->position);
    std::memcpy(buffer, file->data.data() + file->position, size_t(count));
    file->position += count;
    return uLong(count);
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->position; }

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<MemoryFile*>(stream);
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = file->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = file->data.size(); break;
    default: return -1;
    }
    // The first test stops `base + offset` from wrapping around. A target past the end is refused
    // and the position stays where it was. SEEK_END with offset 0 lands exactly on the end.
    if (offset > file->data.size() || base + offset > file->data.size()) return -1;
    file->position = base + offset;
    return 0;
}

// Nothing to release: the view belongs to the caller.
int ZCALLBACK memoryClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

// Lets every early return below close the archive through the `unique_ptr`.
struct UnzipCloser {
    void operator()(unzFile file) const { unzClose(file); }
};

}  // namespace

std::optional<std::string> zipArchiveMember(std::string_view archive, std::string_view memberName, uint64_t maxBytes) {
    if (memberName.empty()) return std::nullopt;
    MemoryFile file{archive, 0};
    zlib_filefunc64_def io{};
    io.zopen64_file = memoryOpen;
    io.zread_file = memoryRead;
    io.zwrite_file = memoryWrite;
    io.ztell64_file = memoryTell;
    io.zseek64_file = memorySeek;
    io.zclose_file = memoryClose;
    io.zerror_file = memoryError;
    io.opaque = &file;
    // The name passed here reaches only `memoryOpen`, which ignores it.
    std::unique_ptr<void, UnzipCloser> zip(unzOpen2_64("memory", &io));
    if (!zip) return std::nullopt;
    // Names are compared exactly, byte for byte.
    const std::string name(memberName);
    if (unzLocateFile(zip.get(), name.c_str(), 1) != UNZ_OK) return std::nullopt;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return std::nullopt;
    // The declared size is checked before anything is inflated, so an oversized member is refused
    // without reading its data.
    if (info.uncompressed_size > maxBytes) return std::nullopt;
    if (unzOpenCurrentFile(zip.get()) != UNZ_OK) return std::nullopt;
    std::string out;
    unsigned char chunk[16384];
    bool failed = false;
    while (true) {
        const int read = unzReadCurrentFile(zip.get(), chunk, sizeof(chunk));
        // Data beyond the declared size counts as damage and stops the loop before `out` grows
        // past it. `std::max` keeps a negative `read` out of the size arithmetic.
        if (read < 0 || out.size() + size_t(std::max(read, 0)) > info.uncompressed_size) {
            failed = true;
            break;
        }
        if (read == 0) break;
        out.append(reinterpret_cast<const char*>(chunk), size_t(read));
    }
    // This runs on every path, including after a failed read, so the member is closed before the
    // archive.
    const int closed = unzCloseCurrentFile(zip.get());  // checks the CRC once all was read
    // A short read, with fewer bytes than declared, is refused here as well.
    if (failed || closed != UNZ_OK || out.size() != info.uncompressed_size) return std::nullopt;
    return out;
}
