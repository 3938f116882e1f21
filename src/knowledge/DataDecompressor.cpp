/*
 * Recovers the plaintext of a stored blob by undoing its layers in a fixed order. unshakeZipData
 * regroups interleaved streams, undoes byte and bit reversal and prepends the ZIP signature.
 * unzippedData accepts only the one single-member archive shape and reads member "_" through
 * minizip from memory. decodeData separates a scattered password from the payload and opens the
 * payload with PBKDF2-SHA256 and AES-256-GCM. decompressData chains unshake, unzip, decrypt,
 * unshake and unzip, wiping each intermediate buffer once the next layer is built, and gives
 * nullopt on any failure.
 */
#include "knowledge/DataDecompressor.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <minizip/unzip.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "knowledge/DataChangeCommon.h"
#include "foundation/TrustedSettings.h"

using F = StoredDataFormat;

namespace {

// ---- The canonical archive shape ----------------------------------------

uint16_t le16(std::string_view d, size_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); }
// Reads ZIP's little-endian integers; the caller must keep at + 4 (or at + 2 for le16) within the
// text.
uint32_t le32(std::string_view d, size_t at) { return uint32_t(le16(d, at)) | uint32_t(le16(d, at + 2)) << 16; }

// True when the archive has exactly the one shape the packer writes (see
// StoredDataFormat.h). The member name is checked separately.
bool hasCanonicalShape(std::string_view zip) {
    // The archive must be large enough for a local header, a central header and the end record
    // before any offset is read.
    constexpr size_t kMinimum = F::kLocalHeaderSize + F::kCentralHeaderSize + F::kEndRecordSize;
    if (zip.size() < kMinimum) return false;
    const size_t end = zip.size() - F::kEndRecordSize;
    // The end record must fill the archive's last bytes, so trailing data or a comment is refused.
    // The checks require disk numbers of 0, both entry counts of 1 and a comment length (offset
    // 20) of 0.
    if (le32(zip, end) != 0x06054b50 || le16(zip, end + 4) != 0 || le16(zip, end + 6) != 0 || le16(zip, end + 8) != 1 ||
        le16(zip, end + 10) != 1 || le16(zip, end + 20) != 0)
        return false;
    // The central directory must end exactly where the end record begins. The 64-bit sum cannot
    // wrap on two 32-bit fields.
    const uint64_t centralSize = le32(zip, end + 12);
    const uint64_t central = le32(zip, end + 16);
    if (central + centralSize != end || centralSize < F::kCentralHeaderSize) return false;

    // The flag word (offset 8) must be zero, which excludes encryption and data descriptors; both
    // version fields must equal kZipVersion.
    if (le32(zip, central) != 0x02014b50 || le16(zip, central + 4) != F::kZipVersion ||
        le16(zip, central + 6) != F::kZipVersion || le16(zip, central + 8) != 0)
        return false;
    const uint16_t method = le16(zip, central + 10);
    if (method != F::kMethodStored && method != F::kMethodDeflated) return false;
    if (le16(zip, central + 12) != F::kZipDosTime || le16(zip, central + 14) != F::kZipDosDate) return false;
    const uint32_t crc = le32(zip, central + 16);
    const uint64_t compressedSize = le32(zip, central + 20);
    const uint64_t uncompressedSize = le32(zip, central + 24);
    const uint16_t nameLength = le16(zip, central + 28);
    // The extra field, comment, disk start, internal and external attributes and the local-header
    // offset must all be zero. The zero offset places the only local header at the start of the
    // archive.
    if (le16(zip, central + 30) != 0 || le16(zip, central + 32) != 0 || le16(zip, central + 34) != 0 ||
        le16(zip, central + 36) != 0 || le32(zip, central + 38) != 0 || le32(zip, central + 42) != 0)
        return false;
    // This also bounds nameLength, so the name comparison at the end stays inside the central
    // directory.
    if (centralSize != F::kCentralHeaderSize + nameLength) return false;
    if (uncompressedSize > F::kMaximumMemberSize) return false;
    // A stored member is not compressed, so its two sizes must agree.
    if (method == F::kMethodStored && compressedSize != uncompressedSize) return false;

    // Every local-header field must repeat its central counterpart, so the two headers cannot
    // describe different members.
    if (le32(zip, 0) != 0x04034b50 || le16(zip, 4) != F::kZipVersion || le16(zip, 6) != 0 || le16(zip, 8) != method ||
        le16(zip, 10) != F::kZipDosTime || le16(zip, 12) != F::kZipDosDate || le32(zip, 14) != crc ||
        le32(zip, 18) != compressedSize || le32(zip, 22) != uncompressedSize || le16(zip, 26) != nameLength ||
        le16(zip, 28) != 0)
        return false;
    // The local header, the name and the data must reach the central directory exactly. For
    // example, a 30-byte header, a 1-byte name and 100 data bytes put the directory at 131.
    if (F::kLocalHeaderSize + nameLength + compressedSize != central) return false;
    // The name bytes must be identical in both headers; the name's value is checked by
    // readOnlyMember.
    return zip.substr(F::kLocalHeaderSize, nameLength) == zip.substr(central + F::kCentralHeaderSize, nameLength);
}

// ---- minizip reading from memory ----------------------------------------

struct MemoryFile {
    std::string_view data;
    // memorySeek never moves this past data.size(), and memoryRead relies on that to compute what
    // remains.
    uint64_t position = 0;
};

// Write mode is refused. The file name is ignored, and opening rewinds to the start of the same
// MemoryFile.
voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int mode) {
    if (mode & ZLIB_FILEFUNC_MODE_WRITE) return nullptr;
    auto* file = static_cast<MemoryFile*>(opaque);
    file->position = 0;
    return file;
}

// Copies at most what remains after the current position and advances by that count; at the end it
// returns 0.
uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    const uint64_t available = file->data.size() - file->position;
    const uint64_t count = std::min<uint64_t>(size, available);
    std::memcpy(buffer, file->data.data() + file->position, size_t(count));
    file->position += count;
    return uLong(count);
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->position; }

// Offsets are unsigned, so a seek moves only forward from its base, and any target past the end
// gives -1. Testing offset alone first keeps base + offset from wrapping, since base never exceeds
// the size.
long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<MemoryFile*>(stream);
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = file->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = file->data.size(); break;
    default: return -1;
    }
    if (offset > file->data.size() || base + offset > file->data.size()) return -1;
    file->position = base + offset;
    return 0;
}

// There is nothing to release: the MemoryFile belongs to readOnlyMember's stack frame, and reads
// from memory report no errors.
int ZCALLBACK memoryClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

// Makes unzClose run on every early return in readOnlyMember.
struct UnzipCloser {
    void operator()(unzFile file) const { unzClose(file); }
};

// A second, independent read through minizip. It needs exactly one entry, named exactly
// innerFileName(), no larger than kMaximumMemberSize, and read to exactly its declared size.
std::optional<std::string> readOnlyMember(std::string_view zip) {
    MemoryFile file{zip, 0};
    zlib_filefunc64_def io{};
    io.zopen64_file = memoryOpen;
    io.zread_file = memoryRead;
    io.zwrite_file = memoryWrite;
    io.ztell64_file = memoryTell;
    io.zseek64_file = memorySeek;
    io.zclose_file = memoryClose;
    io.zerror_file = memoryError;
    io.opaque = &file;
    // The name is only a label that memoryOpen ignores. The MemoryFile passed through opaque must
    // outlive the archive handle.
    std::unique_ptr<void, UnzipCloser> archive(unzOpen2_64("memory", &io));
    if (!archive) return std::nullopt;

    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK || global.number_entry != 1) return std::nullopt;
    if (unzGoToFirstFile(archive.get()) != UNZ_OK) return std::nullopt;
    unz_file_info64 info{};
    // A longer name is cut to fit the buffer but still fails the length check below.
    char name[256] = {};
    if (unzGetCurrentFileInfo64(archive.get(), &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::nullopt;
    // Only the member named exactly "_" is ever read; any other name (with a
    // "/" or ".." or not) refuses the archive.
    if (info.size_filename != DataChangeCommon::innerFileName().size() ||
        std::string_view(name, info.size_filename) != DataChangeCommon::innerFileName())
        return std::nullopt;
    // This checks the size minizip reports again before that many bytes are reserved.
    if (info.uncompressed_size > F::kMaximumMemberSize) return std::nullopt;
    if (unzOpenCurrentFile(archive.get()) != UNZ_OK) return std::nullopt;

    std::string out;
    out.reserve(size_t(info.uncompressed_size));
    // The chunk holds plaintext on the stack, so it is wiped after the loop.
    unsigned char chunk[16384];
    bool failed = false;
    while (true) {
        const int read = unzReadCurrentFile(archive.get(), chunk, sizeof(chunk));
        if (read < 0) {
            failed = true;
            break;
        }
        if (read == 0) break;
        // Output beyond the declared size is refused before it is appended, so the buffer never
        // grows past kMaximumMemberSize.
        if (out.size() + size_t(read) > info.uncompressed_size) {  // more than declared
            failed = true;
            break;
        }
        out.append(reinterpret_cast<const char*>(chunk), size_t(read));
    }
    OPENSSL_cleanse(chunk, sizeof(chunk));
    // The CRC is checked on close once the whole member was read.
    const int closed = unzCloseCurrentFile(archive.get());
    // A member shorter than declared also fails here. On any failure the partial plaintext is
    // wiped before returning.
    if (failed || closed != UNZ_OK || out.size() != info.uncompressed_size) {
        DataChangeCommon::wipe(out);
        return std::nullopt;
    }
    return out;
}

// ---- Decryption ----------------------------------------------------------

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// The payload layout is salt, nonce, ciphertext, tag. The minimum length allows an empty
// ciphertext, which the plain.empty() test below then refuses.
std::optional<std::string> openSealedPayload(std::string_view payload, std::string_view password,
                                             std::string_view passphrase) {
    if (payload.size() < F::kSaltSize + F::kNonceSize + F::kTagSize) return std::nullopt;
    const std::string_view salt = payload.substr(0, F::kSaltSize);
    const std::string_view nonce = payload.substr(F::kSaltSize, F::kNonceSize);
    const std::string_view body =
        payload.substr(F::kSaltSize + F::kNonceSize, payload.size() - F::kSaltSize - F::kNonceSize - F::kTagSize);
    // The tag is copied into a mutable string because EVP_CIPHER_CTX_ctrl takes a non-const
    // pointer.
    std::string tag(payload.substr(payload.size() - F::kTagSize));

    std::string secret;
    secret.reserve(passphrase.size() + password.size());
    // The key is derived from the passphrase followed by the password text. The other order
    // derives a different key, and the tag check then fails.
    secret.append(passphrase).append(password);
    unsigned char key[F::kKeySize];
    const int derived = PKCS5_PBKDF2_HMAC(secret.data(), int(secret.size()),
                                          reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()),
                                          F::kPbkdf2Iterations, EVP_sha256(), int(sizeof(key)), key);
    DataChangeCommon::wipe(secret);
    if (derived != 1) {
        OPENSSL_cleanse(key, sizeof(key));
        return std::nullopt;
    }

    std::string plain(body.size(), '\0');
    bool ok = false;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    if (ctx) {
        int length = 0;
        int finalLength = 0;
        // GCM needs the nonce length set before the key and nonce are loaded. The tag must be set
        // before EVP_DecryptFinal_ex, which is where a wrong key or altered data fails.
        ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
             EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) == 1 &&
             EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key,
                                reinterpret_cast<const unsigned char*>(nonce.data())) == 1 &&
             EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length,
                               reinterpret_cast<const unsigned char*>(body.data()), int(body.size())) == 1 &&
             EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(tag.size()), tag.data()) == 1 &&
             EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + length, &finalLength) == 1;
        if (ok) plain.resize(size_t(length + finalLength));
    }
    OPENSSL_cleanse(key, sizeof(key));  // the context wipes its own key schedule when freed
    // An empty plaintext is refused too, so an empty sealed member never passes.
    if (!ok || plain.empty()) {
        DataChangeCommon::wipe(plain);
        return std::nullopt;
    }
    return plain;
}

}  // namespace

// The n stored bytes are kStreamCount streams placed one after another in kPieceOrder, some of
// them byte-reversed. Output byte i comes from stream i % k at index i / k. Each byte whose
// position is a multiple of kBitReversalPeriod is bit-reversed, and kZipSignature goes in front.
std::string DataDecompressor::unshakeZipData(std::string_view data) {
    const size_t n = data.size();
    const size_t k = F::kStreamCount;
    // Stream lengths, then the pieces in stored order.
    std::array<size_t, F::kStreamCount> length{};
    // The streams split n as evenly as possible, with the first n % k streams taking one extra
    // byte. For n = 10 and k = 3 the lengths are 4, 3, 3, matching the indices 0,3,6,9, then
    // 1,4,7, then 2,5,8.
    for (size_t s = 0; s < k; ++s) length[s] = n / k + (s < n % k ? 1 : 0);
    std::array<std::string, F::kStreamCount> stream;
    size_t offset = 0;
    for (uint8_t s : F::kPieceOrder) {
        // Pieces are read in stored order but filed by stream number, so each stream lands in its
        // own slot wherever it sits in the data.
        stream[s] = dataFromDataWithRange(data, offset, length[s]);
        offset += length[s];
        if (F::kReversedStreams[s]) DataChangeCommon::revertData(stream[s]);
    }
    std::string out;
    out.reserve(n + F::kZipSignature.size());
    for (uint8_t c : F::kZipSignature) out.push_back(char(c));
    for (size_t i = 0; i < n; ++i) {
        uint8_t byte = uint8_t(stream[i % k][i / k]);
        // The position i counts from the first shuffled byte, not from the signature, so byte 0 is
        // always bit-reversed.
        if (i % F::kBitReversalPeriod == 0) byte = DataChangeCommon::reverseChar(byte);
        out.push_back(char(byte));
    }
    // The streams hold the shuffled data, so each one is wiped before returning.
    for (auto& piece : stream) DataChangeCommon::wipe(piece);
    return out;
}

// The byte-level shape check runs first, so minizip only sees archives of the accepted shape.
// Either failure writes one line to stderr and gives nullopt.
std::optional<std::string> DataDecompressor::unzippedData(std::string_view archive) {
    std::optional<std::string> member;
    if (hasCanonicalShape(archive)) member = readOnlyMember(archive);
    if (!member) std::fputs("DataDecompressor: unzip failed\n", stderr);
    return member;
}

std::optional<std::string> DataDecompressor::decodeData(std::string_view data, std::string_view passphrase) {
    // Input shorter than the password gives nothing.
    if (data.size() < F::kPasswordSize) return std::nullopt;
    std::string passwordBytes;
    std::string payload;
    payload.reserve(data.size() - F::kPasswordSize);
    // The region is the header plus the password bytes. Within it, the password bytes sit at
    // kPasswordPositions, and the remaining bytes, in order, start the payload, followed by
    // everything after the region. Each position must lie inside the region, the size of
    // isPassword.
    const size_t region = F::kHeaderSize + F::kPasswordSize;
    // Input too short for the scattered layout takes the password from the first kPasswordSize
    // bytes and the rest as payload.
    if (data.size() < region) {
        passwordBytes = dataFromDataWithRange(data, 0, F::kPasswordSize);
        payload = dataFromDataWithRange(data, F::kPasswordSize, data.size());
    } else {
        // Reserved up front: growing the buffer byte by byte would leave
        // password bytes behind in the storage it grows out of.
        passwordBytes.reserve(F::kPasswordSize);
        std::array<bool, F::kHeaderSize + F::kPasswordSize> isPassword{};
        for (uint8_t position : F::kPasswordPositions) {
            passwordBytes.push_back(data[position]);
            isPassword[position] = true;
        }
        for (size_t i = 0; i < region; ++i)
            if (!isPassword[i]) payload.push_back(data[i]);
        DataChangeCommon::appendToDataRangeOfData(payload, region, data.size() - region, data);
    }
    // Key derivation sees the password as upper-case hex text, two characters per byte, not as the
    // raw bytes.
    std::string password = DataChangeCommon::hexStringFromData(passwordBytes);
    DataChangeCommon::wipe(passwordBytes);
    // The password and payload buffers are wiped whether or not decryption succeeds.
    std::optional<std::string> plain = openSealedPayload(payload, password, passphrase);
    DataChangeCommon::wipe(password);
    DataChangeCommon::wipe(payload);
    return plain;
}

std::string DataDecompressor::dataFromDataWithRange(std::string_view data, size_t start, size_t length) {
    if (start >= data.size()) return {};
    return std::string(data.substr(start, length));
}

// An absent or empty setting falls back to StoredDataFormat's default passphrase.
std::string DataDecompressor::passphraseSetting() {
    std::optional<std::string> setting = trustedSettingString(kPassphraseKey);
    return setting && !setting->empty() ? *setting : std::string(StoredDataFormat::kDefaultPassphrase);
}

// The setting is read on every call, and the local copy is wiped after use.
std::optional<std::string> DataDecompressor::decompressData(std::string_view stored) {
    std::string passphrase = passphraseSetting();
    std::optional<std::string> plain = decompressData(stored, passphrase);
    DataChangeCommon::wipe(passphrase);
    return plain;
}

// The layers nest: unshake and unzip the outer archive, decrypt its member, then unshake and unzip
// the decrypted bytes. Each intermediate buffer is wiped once the next layer has been built from
// it, on failure paths as well.
std::optional<std::string> DataDecompressor::decompressData(std::string_view stored, std::string_view passphrase) {
    std::string outerArchive = unshakeZipData(stored);
    std::optional<std::string> sealed = unzippedData(outerArchive);
    DataChangeCommon::wipe(outerArchive);
    if (!sealed) return std::nullopt;

    std::optional<std::string> decrypted = decodeData(*sealed, passphrase);
    DataChangeCommon::wipe(*sealed);
    if (!decrypted) return std::nullopt;

    std::string innerArchive = unshakeZipData(*decrypted);
    DataChangeCommon::wipe(*decrypted);
    std::optional<std::string> plain = unzippedData(innerArchive);
    DataChangeCommon::wipe(innerArchive);
    return plain;
}
