/*
 * Packs plain knowledge-base text into its stored form in four steps. The text is deflated into a
 * one-member ZIP archive, and that archive loses its leading signature and is dealt into byte
 * streams that are rejoined in a fixed order. The result is then sealed with AES-256-GCM under a
 * PBKDF2 key, and the sealed bytes go through a stored ZIP and the same shuffle once more. Every
 * step answers nullopt on failure, compressData stops at the first one, and buffers holding
 * readable data are wiped once the next step has its copy.
 */
#include "DataCompressor.h"

#include <array>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include "knowledge/DataChangeCommon.h"

using F = StoredDataFormat;

namespace {
// Fields are little-endian, low byte first, as ZIP requires; put32 writes its low half first, so
// 0x04034b50 goes out as 50 4b 03 04.
void put16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
void put32(std::string& out, uint32_t v) {
    put16(out, uint16_t(v & 0xFFFF));
    put16(out, uint16_t(v >> 16));
}

// Negative window bits make zlib write raw deflate with no zlib header or checksum, as a ZIP
// member body needs. The output is sized by deflateBound, so one Z_FINISH call must end the
// stream.
std::optional<std::string> rawDeflate(std::string_view data) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::string out(deflateBound(&zs, uLong(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const size_t produced = zs.total_out;
    deflateEnd(&zs);
    // deflateEnd has already run, so the stream is freed on the failure path too; only
    // Z_STREAM_END means all input was consumed and flushed.
    if (rc != Z_STREAM_END) return std::nullopt;
    out.resize(produced);
    return out;
}

// Lets encodeData free its cipher context on every return path.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
}  // namespace

// Writes a local header, the body, one central directory entry and the end record. The size cap
// keeps the 32-bit size fields valid, and the name cap fits the 16-bit name length. A method other
// than deflated or stored leaves body empty, so the call answers nullopt.
std::optional<std::string> DataCompressor::zipSingleMember(std::string_view memberName, std::string_view data,
                                                           uint16_t method) {
    if (data.size() > F::kMaximumMemberSize || memberName.size() > 0xFFFF) return std::nullopt;
    std::optional<std::string> body;
    if (method == F::kMethodDeflated) body = rawDeflate(data);
    else if (method == F::kMethodStored) body = std::string(data);
    if (!body) return std::nullopt;
    // The CRC is taken over the uncompressed data, as ZIP requires, and is written into both
    // headers.
    const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    const auto nameLength = uint16_t(memberName.size());
    const auto compressedSize = uint32_t(body->size());

    std::string zip;
    // The name appears twice, once in the local header and once in the central entry; 100 covers
    // the fixed fields.
    zip.reserve(body->size() + 2 * memberName.size() + 100);
    put32(zip, 0x04034b50);
    put16(zip, F::kZipVersion);
    put16(zip, 0);
    put16(zip, method);
    put16(zip, F::kZipDosTime);
    put16(zip, F::kZipDosDate);
    put32(zip, crc);
    put32(zip, compressedSize);
    put32(zip, uint32_t(data.size()));
    put16(zip, nameLength);
    put16(zip, 0);
    zip.append(memberName);
    zip.append(*body);
    // The body now lives inside zip; for the inner archive it holds compressed plain text, so the
    // separate copy is wiped.
    DataChangeCommon::wipe(*body);

    // This is the central directory's offset, written into the end record; the local header starts
    // at offset 0, hence the zero offset below.
    const auto central = uint32_t(zip.size());
    put32(zip, 0x02014b50);
    put16(zip, F::kZipVersion);
    put16(zip, F::kZipVersion);
    put16(zip, 0);
    put16(zip, method);
    put16(zip, F::kZipDosTime);
    put16(zip, F::kZipDosDate);
    put32(zip, crc);
    put32(zip, compressedSize);
    put32(zip, uint32_t(data.size()));
    put16(zip, nameLength);
    put16(zip, 0);  // extra
    put16(zip, 0);  // comment
    put16(zip, 0);  // disk
    put16(zip, 0);  // internal attributes
    put32(zip, 0);  // external attributes
    put32(zip, 0);  // local header offset
    zip.append(memberName);
    const auto centralSize = uint32_t(zip.size() - central);

    // The end record gives disk numbers 0, one entry on this disk and in total, the central size
    // and offset, and no comment.
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, centralSize);
    put32(zip, central);
    put16(zip, 0);
    return zip;
}

// Fails unless the archive begins with kZipSignature, and those bytes are dropped. Byte i of the
// rest goes to stream i % kStreamCount. For example, with three streams, bytes 0, 3 and 6 go to
// stream 0.
std::optional<std::string> DataCompressor::shakeZipData(std::string_view archive) {
    const size_t signature = F::kZipSignature.size();
    if (archive.size() < signature) return std::nullopt;
    for (size_t i = 0; i < signature; ++i)
        if (uint8_t(archive[i]) != F::kZipSignature[i]) return std::nullopt;
    const std::string_view body = archive.substr(signature);
    const size_t n = body.size();
    std::array<std::string, F::kStreamCount> stream;
    for (auto& s : stream) s.reserve(n / F::kStreamCount + 1);
    for (size_t i = 0; i < n; ++i) {
        uint8_t byte = uint8_t(body[i]);
        // Only bytes whose position is a multiple of kBitReversalPeriod pass through reverseChar.
        if (i % F::kBitReversalPeriod == 0) byte = DataChangeCommon::reverseChar(byte);
        stream[i % F::kStreamCount].push_back(char(byte));
    }
    std::string out;
    out.reserve(n);
    for (uint8_t s : F::kPieceOrder) {
        if (F::kReversedStreams[s]) DataChangeCommon::revertData(stream[s]);
        out.append(stream[s]);
        DataChangeCommon::wipe(stream[s]);
    }
    return out;
}

// Draws a random password, salt and nonce, then derives the key with PBKDF2-HMAC-SHA256 from the
// passphrase followed by the password's hex text. The raw password bytes are written into the
// output, so the passphrase alone lets a reader rebuild the key.
std::optional<std::string> DataCompressor::encodeData(std::string_view plain, std::string_view passphrase) {
    unsigned char passwordBytes[F::kPasswordSize];
    unsigned char salt[F::kSaltSize];
    unsigned char nonce[F::kNonceSize];
    if (RAND_bytes(passwordBytes, sizeof(passwordBytes)) != 1 || RAND_bytes(salt, sizeof(salt)) != 1 ||
        RAND_bytes(nonce, sizeof(nonce)) != 1)
        return std::nullopt;
    std::string secret(passphrase);
    std::string password =
        DataChangeCommon::hexStringFromData(std::string_view(reinterpret_cast<const char*>(passwordBytes), sizeof(passwordBytes)));
    secret.append(password);
    DataChangeCommon::wipe(password);
    unsigned char key[F::kKeySize];
    const int derived = PKCS5_PBKDF2_HMAC(secret.data(), int(secret.size()), salt, int(sizeof(salt)),
                                          F::kPbkdf2Iterations, EVP_sha256(), int(sizeof(key)), key);
    DataChangeCommon::wipe(secret);
    if (derived != 1) return std::nullopt;

    // salt | nonce | ciphertext | tag
    std::string payload;
    payload.reserve(F::kSaltSize + F::kNonceSize + plain.size() + F::kTagSize);
    payload.append(reinterpret_cast<const char*>(salt), sizeof(salt));
    payload.append(reinterpret_cast<const char*>(nonce), sizeof(nonce));
    // Makes room for the ciphertext right after salt and nonce; GCM output matches the input
    // length, which the chain below checks.
    payload.resize(F::kSaltSize + F::kNonceSize + plain.size());
    unsigned char tag[F::kTagSize];
    bool ok = false;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    if (ctx) {
        int length = 0;
        int finalLength = 0;
        auto* out = reinterpret_cast<unsigned char*>(payload.data()) + F::kSaltSize + F::kNonceSize;
        ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
             EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(sizeof(nonce)), nullptr) == 1 &&
             EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key, nonce) == 1 &&
             EVP_EncryptUpdate(ctx.get(), out, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                               int(plain.size())) == 1 &&
             EVP_EncryptFinal_ex(ctx.get(), out + length, &finalLength) == 1 &&
             size_t(length + finalLength) == plain.size() &&
             EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(sizeof(tag)), tag) == 1;
    }
    // The key is cleansed before ok is tested, so it is wiped when encryption fails too.
    OPENSSL_cleanse(key, sizeof(key));
    if (!ok) return std::nullopt;
    payload.append(reinterpret_cast<const char*>(tag), sizeof(tag));

    // Interleave the password bytes into the header region.
    std::string layer;
    layer.reserve(payload.size() + F::kPasswordSize);
    const size_t region = F::kHeaderSize + F::kPasswordSize;
    // A payload shorter than the header cannot fill the slots, so the password simply precedes it.
    if (payload.size() < F::kHeaderSize) {
        layer.append(reinterpret_cast<const char*>(passwordBytes), sizeof(passwordBytes));
        layer.append(payload);
    } else {
        layer.assign(region, '\0');
        std::array<bool, F::kHeaderSize + F::kPasswordSize> isPassword{};
        for (size_t i = 0; i < F::kPasswordSize; ++i) {
            layer[F::kPasswordPositions[i]] = char(passwordBytes[i]);
            isPassword[F::kPasswordPositions[i]] = true;
        }
        size_t next = 0;
        for (size_t i = 0; i < region; ++i)
            if (!isPassword[i]) layer[i] = payload[next++];
        layer.append(std::string_view(payload).substr(next));
    }
    OPENSSL_cleanse(passwordBytes, sizeof(passwordBytes));
    DataChangeCommon::wipe(payload);
    return layer;
}

// The final shuffle's output is the stored form.
std::optional<std::string> DataCompressor::compressData(std::string_view plain, std::string_view passphrase) {
    std::optional<std::string> inner = zipSingleMember(F::kInnerFileName, plain, F::kMethodDeflated);
    if (!inner) return std::nullopt;
    std::optional<std::string> innerScrambled = shakeZipData(*inner);
    DataChangeCommon::wipe(*inner);
    if (!innerScrambled) return std::nullopt;
    std::optional<std::string> sealed = encodeData(*innerScrambled, passphrase);
    DataChangeCommon::wipe(*innerScrambled);
    if (!sealed) return std::nullopt;
    std::optional<std::string> outer = zipSingleMember(F::kInnerFileName, *sealed, F::kMethodStored);
    if (!outer) return std::nullopt;
    return shakeZipData(*outer);
}
