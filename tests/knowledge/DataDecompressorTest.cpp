/*
 * Checks the reading side of the stored-data format against the writing side in DataCompressor. A
 * packed file is built in layers. A single deflated zip member is scrambled and sealed with a
 * passphrase, then wrapped as a stored zip member and scrambled again. decompressData must undo
 * every layer or return nothing. The tests cover byte-exact round trips, where the passphrase may
 * come from, refusal of any flipped, cut or extended byte, the exact member name and the member
 * size limit, and the sealed layer and the scramble each on their own. One test replaces the main
 * bundle and the standard user defaults and resets both before it ends.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DataCompressor.h"
#include "knowledge/DataChangeCommon.h"
#include "knowledge/DataDecompressor.h"
#include "foundation/TrustedSettings.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/TempRoot.h"

using F = StoredDataFormat;

namespace {
// A small document shaped like a knowledge base, with one skip-list path, used wherever the
// content of the plain text does not matter.
const std::string kDocument =
    "<?xml version=\"1.0\"?>\n<base><skipList><f>~/Library/Calendars</f></skipList></base>\n";

// Same seed, same bytes: each output byte is the low eight bits of one mt19937 draw, so a failing
// case can be replayed exactly.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (auto& c : out) c = char(gen() & 0xFF);
    return out;
}

// A stored file whose layers are made by hand, so that one of them can be foreign.
std::string packWithMemberNames(const std::string& plain, const std::string& innerName, const std::string& outerName) {
    // Uses the same layer order as the packer but lets either zip member carry any name. The inner
    // member is deflated and sealed with the default passphrase; the outer one is only stored.
    auto inner = DataCompressor::zipSingleMember(innerName, plain, F::kMethodDeflated);
    auto sealed = DataCompressor::encodeData(*DataCompressor::shakeZipData(*inner), F::kDefaultPassphrase);
    auto outer = DataCompressor::zipSingleMember(outerName, *sealed, F::kMethodStored);
    return *DataCompressor::shakeZipData(*outer);
}
}  // namespace

TEST(DataDecompressor, PackedDataRoundTripsByteForByte) {
    // One byte, the document, a long run that compresses well, random bytes that barely compress,
    // and a string whose NUL and 0xFF bytes survive only because the length 3 is passed to the
    // constructor.
    for (const std::string& plain : {std::string("x"), kDocument, std::string(100000, 'a'), randomBytes(70000, 7),
                                     std::string("\0\x01\xff", 3)}) {
        auto packed = DataCompressor::compressData(plain);
        ASSERT_TRUE(packed);
        auto unpacked = DataDecompressor::decompressData(*packed, F::kDefaultPassphrase);
        // The size printed on failure tells which input broke.
        ASSERT_TRUE(unpacked) << plain.size();
        EXPECT_EQ(*unpacked, plain);
    }
}

// Any program of the user can write the user's preferences: a value there
// must neither choose the passphrase nor make every stored base unreadable.
TEST(DataDecompressor, ThePassphraseComesFromTheBundleOnlyWithABuiltInDefault) {
    TempRoot root;
    platform::UserDefaults::resetStandardForTesting();
    const std::string app = "/Applications/Brisqo Pro.app";
    root.write(app + "/Contents/Info.plist",
               platform::toXmlPropertyList(platform::PlistDict{{"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"}}));
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(app));
    const std::string packedWithDefault = *DataCompressor::compressData(kDocument);
    const std::string packedWithOther = *DataCompressor::compressData(kDocument, "deployment passphrase");

    // A passphrase written to the user defaults is ignored: the default still opens the file
    // packed with it, and the other passphrase does not.
    platform::UserDefaults::standard().setObject(DataDecompressor::kPassphraseKey, "deployment passphrase");
    EXPECT_EQ(DataDecompressor::decompressData(packedWithDefault), kDocument);
    EXPECT_FALSE(DataDecompressor::decompressData(packedWithOther));

    // A trusted-settings resource inside the bundle does choose the passphrase, so from here on
    // the file packed with the default no longer opens.
    root.write(app + "/Contents/Resources/" + std::string(kTrustedSettingsResourceName) + ".plist",
               platform::toXmlPropertyList(
                   platform::PlistDict{{std::string(DataDecompressor::kPassphraseKey), "deployment passphrase"}}));
    EXPECT_EQ(DataDecompressor::decompressData(packedWithOther), kDocument);
    EXPECT_FALSE(DataDecompressor::decompressData(packedWithDefault));
    // Both globals are restored so later tests see no test bundle and fresh defaults.
    platform::Bundle::setMainBundleForTesting(nullptr);
    platform::UserDefaults::resetStandardForTesting();
}

TEST(DataDecompressor, AnyChangeToAPackedFileIsRefused) {
    const std::string packed = *DataCompressor::compressData(kDocument);
    // Every byte is tried with its lowest and its highest bit flipped, 2 × packed.size() damaged
    // copies in all, so no byte of headers, ciphertext or trailer goes unchecked.
    for (size_t i = 0; i < packed.size(); ++i) {
        for (unsigned char mask : {0x01, 0x80}) {
            std::string damaged = packed;
            damaged[i] = char(damaged[i] ^ mask);
            EXPECT_FALSE(DataDecompressor::decompressData(damaged, F::kDefaultPassphrase)) << "byte " << i;
        }
    }
    // Cuts at the start, inside the first header, in the middle and one byte short of the end.
    for (size_t length : {size_t(0), size_t(1), size_t(50), packed.size() / 2, packed.size() - 1})
        EXPECT_FALSE(DataDecompressor::decompressData(packed.substr(0, length), F::kDefaultPassphrase)) << length;
    // One extra trailing byte must be refused too, not ignored.
    EXPECT_FALSE(DataDecompressor::decompressData(packed + '\0', F::kDefaultPassphrase));
    EXPECT_FALSE(DataDecompressor::decompressData(packed, "another passphrase"));
}

TEST(DataDecompressor, OnlyAMemberNamedExactlyUnderscoreIsRead) {
    EXPECT_EQ(DataDecompressor::decompressData(packWithMemberNames(kDocument, "_", "_"), F::kDefaultPassphrase), kDocument);
    // Path-like names, a different plain name, a doubled underscore and the empty name. Each is
    // tried once as the inner and once as the outer member, with the other member left as "_".
    for (const char* name : {"../x", "x", "_/_", "dir/_", "..", "__", ""}) {
        EXPECT_FALSE(DataDecompressor::decompressData(packWithMemberNames(kDocument, name, "_"), F::kDefaultPassphrase))
            << "inner " << name;
        EXPECT_FALSE(DataDecompressor::decompressData(packWithMemberNames(kDocument, "_", name), F::kDefaultPassphrase))
            << "outer " << name;
    }
}

TEST(DataDecompressor, AMemberOverSixtyFourMebibytesIsRefused) {
    // The one-byte name "_" keeps the header offsets fixed. The first assertion proves that the
    // unpatched archive reads.
    auto archive = *DataCompressor::zipSingleMember("_", "small", F::kMethodDeflated);
    ASSERT_EQ(DataDecompressor::unzippedData(archive), "small");
    // Declare one byte more than the limit, in the local and the central header alike.
    const uint32_t declared = uint32_t(F::kMaximumMemberSize + 1);
    // The central header starts this far back from the end: the end record, the fixed central
    // header and the one name byte. In the zip layout the uncompressed size sits at offset 22 of
    // the local header and at offset 24 of the central header.
    const size_t central = archive.size() - F::kEndRecordSize - F::kCentralHeaderSize - 1;
    for (size_t at : {size_t(22), central + 24})
        for (int b = 0; b < 4; ++b) archive[at + b] = char((declared >> (8 * b)) & 0xFF);
    EXPECT_FALSE(DataDecompressor::unzippedData(archive));
}

TEST(DataDecompressor, DecryptionNeedsTheWholeSealedLayer) {
    // 0 and 15 bytes are shorter than a 16-byte header; 16 bytes is a header with nothing after
    // it.
    EXPECT_FALSE(DataDecompressor::decodeData("", F::kDefaultPassphrase));
    EXPECT_FALSE(DataDecompressor::decodeData(std::string(15, 'a'), F::kDefaultPassphrase));
    EXPECT_FALSE(DataDecompressor::decodeData(std::string(16, 'a'), F::kDefaultPassphrase));  // empty ciphertext
    // Layers shorter than the header region carry the password bytes first.
    for (const std::string& plain : {std::string("ab"), std::string(3, 'z'), std::string(4, 'z'), kDocument}) {
        auto sealed = DataCompressor::encodeData(plain, "p");
        ASSERT_TRUE(sealed);
        // For plain texts of 2 and 3 bytes the sealed layer is shorter than the header plus the
        // password region; for 4 bytes and the document it is not. Decoding must work on both
        // sides of that boundary.
        EXPECT_EQ(sealed->size() < F::kHeaderSize + F::kPasswordSize, plain.size() < 4) << plain.size();
        EXPECT_EQ(DataDecompressor::decodeData(*sealed, "p"), plain);
        // A wrong passphrase is refused at every length rather than decoded into other bytes.
        EXPECT_FALSE(DataDecompressor::decodeData(*sealed, "q"));
    }
    // An encrypted empty text decrypts to nothing.
    EXPECT_FALSE(DataDecompressor::decodeData(*DataCompressor::encodeData("", "p"), "p"));
}

TEST(DataDecompressor, UnshuffleInvertsTheScrambleForEveryLength) {
    for (size_t n = 0; n < 40; ++n) {
        // Only the four-byte zip signature is real; n random bytes seeded by n follow it.
        std::string archive = "PK\x03\x04" + randomBytes(n, unsigned(n));
        auto scrambled = DataCompressor::shakeZipData(archive);
        ASSERT_TRUE(scrambled);
        // The scramble drops the signature, so n + 4 bytes in give n bytes out, and unshaking puts
        // the signature back.
        EXPECT_EQ(scrambled->size(), n);
        // A short tail may come out unchanged, so a difference is asserted only above eight bytes.
        if (n > 8) {
            EXPECT_NE(*scrambled, archive.substr(4));
        }
        EXPECT_EQ(DataDecompressor::unshakeZipData(*scrambled), archive);
    }
    // Input without the leading zip signature is refused rather than scrambled.
    EXPECT_FALSE(DataCompressor::shakeZipData("not a zip"));
}

TEST(DataDecompressor, DecodesConcurrently) {
    const std::string packed = *DataCompressor::compressData(kDocument);
    std::vector<std::thread> threads;
    // The flags are int rather than bool because std::vector<bool> packs its elements into shared
    // bits. Four threads writing neighbouring entries would then touch the same word.
    std::vector<int> ok(4, 0);
    for (size_t t = 0; t < ok.size(); ++t)
        threads.emplace_back([&, t] { ok[t] = DataDecompressor::decompressData(packed, F::kDefaultPassphrase) == kDocument; });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ok, std::vector<int>(4, 1));
}

TEST(DataChangeCommon, ByteHelpers) {
    // reverseChar reverses the bit order: 0xA6 is 10100110, which read backwards is 01100101, or
    // 0x65.
    EXPECT_EQ(DataChangeCommon::reverseChar(0x01), 0x80);
    EXPECT_EQ(DataChangeCommon::reverseChar(0xF0), 0x0F);
    EXPECT_EQ(DataChangeCommon::reverseChar(0xA6), 0x65);
    // Two upper-case hex digits per byte, with leading zeros kept.
    EXPECT_EQ(DataChangeCommon::hexStringFromData(std::string("\x00\x1f\xab", 3)), "001FAB");
    std::string bytes = "abc";
    DataChangeCommon::revertData(bytes);
    EXPECT_EQ(bytes, "cba");
    std::string target = "x";
    // Appends 2 bytes taken from offset 1 of "abcd", that is "bc", to the end of target.
    DataChangeCommon::appendToDataRangeOfData(target, 1, 2, "abcd");
    EXPECT_EQ(target, "xbc");
    // A length past the end is clamped to the 2 bytes left, and a start past the end gives an
    // empty result.
    EXPECT_EQ(DataDecompressor::dataFromDataWithRange("abcd", 2, 10), "cd");
    EXPECT_EQ(DataDecompressor::dataFromDataWithRange("abcd", 9, 1), "");
}
