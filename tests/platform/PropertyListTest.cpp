/*
 * Tests the property-list layer. A value holding every kind is written as XML and as binary and
 * must read back equal. Files written by other tools must be read, and number text must ignore
 * LC_NUMERIC. Typed getters must answer nothing for missing keys or other kinds. Malformed or
 * hostile bytes must give an error in the "PropertyList" domain rather than a crash. The hostile
 * inputs come from support helpers, and ordinary shapes near the same limits must still parse.
 * File tests run inside a TempRoot, so their paths are logical paths of that root.
 */
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileManager.h"
#include "support/HostileNames.h"
#include "support/HostilePropertyLists.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

// 2001-01-01T00:00:00Z, the epoch plist dates count from.
const TimePoint kPlistEpoch = TimePoint(std::chrono::seconds(978307200));

// Negative arguments give dates before 2001. For example, dateAt(-1000) is 1000 seconds before the
// plist epoch.
PlistDate dateAt(int64_t secondsSince2001) { return PlistDate{kPlistEpoch + std::chrono::seconds(secondsSince2001)}; }

// One value of every kind, nested, with the awkward cases of each.
PlistValue everyType() {
    // The empty array, empty dictionary and empty string check that writers keep empty containers
    // rather than dropping them. inner is placed both inside list and under "dict", so both copies
    // must survive.
    PlistDict inner{{"empty array", PlistArray{}}, {"empty dict", PlistDict{}}, {"empty string", ""}};
    // False, integer 0 and real 0.0 sit side by side, so the equality check fails if the reader
    // merges these kinds.
    PlistArray list{PlistValue(true), PlistValue(false), PlistValue(int64_t(0)), PlistValue(0.0), PlistValue(inner)};
    // The int64 extremes and the tiny negative real check full range and precision. The "date
    // 1970" entry, TimePoint{}, lies before the plist epoch, so it is stored as a negative offset.
    return PlistDict{
        {"true", true},
        {"false", false},
        {"int", int64_t(42)},
        {"negative", int64_t(-7)},
        {"int min", std::numeric_limits<int64_t>::min()},
        {"int max", std::numeric_limits<int64_t>::max()},
        {"real", 0.1},
        {"whole real", 3.0},
        {"negative real", -2.5e-300},
        {"string", "<a & b> \"quoted\" 'single' \xC3\xA9t\xC3\xA9 \xE2\x9C\x93"},
        {"data", PlistData{std::string("\0\x01\xFF binary\n", 11)}},
        {"date", dateAt(700000000)},
        {"date before 2001", dateAt(-1000)},
        {"date 1970", PlistDate{TimePoint{}}},
        {"list", list},
        {"dict", inner},
    };
}

}  // namespace

TEST(PropertyListTest, XmlRoundTripKeepsEveryTypeAndValue) {
    const PlistValue original = everyType();
    const std::string xml = toXmlPropertyList(original);
    // The output holds no text that hints at the format; parsePropertyList must tell XML from
    // binary by the bytes alone.
    ASSERT_NE(xml.find("<plist"), std::string::npos);
    auto parsed = parsePropertyList(xml);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(*parsed, original);
    // Integers, reals and bools stay distinct kinds.
    const PlistDict& d = *parsed->asDict();
    EXPECT_NE(plistGet(d, "whole real")->asReal(), nullptr);
    EXPECT_NE(plistGet(d, "int")->asInteger(), nullptr);
    EXPECT_NE(plistGet(d, "true")->asBool(), nullptr);
}

TEST(PropertyListTest, BinaryRoundTripKeepsEveryTypeAndSubSecondDates) {
    PlistValue original = everyType();
    // Binary plists store dates as floating seconds since 2001. So 1.5 s after the epoch and
    // 1000.25 s before it (1000250 ms) must keep their fractions.
    original.asDict()->insert_or_assign("fractional date", PlistDate{kPlistEpoch + std::chrono::milliseconds(1500)});
    original.asDict()->insert_or_assign("fractional date before 2001",
                                        PlistDate{kPlistEpoch - std::chrono::milliseconds(1000250)});
    const std::string bin = toBinaryPropertyList(original);
    ASSERT_EQ(bin.substr(0, 8), "bplist00");
    auto parsed = parsePropertyList(bin);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(*parsed, original);
}

TEST(PropertyListTest, ReadsValuesWrittenByOtherTools) {
    // The document has a DOCTYPE, a comment and a real written without a decimal point, all of
    // which must be accepted. The real 3 must still differ from the integer 3.
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <!-- a comment -->
  <key>unsigned</key><integer>18446744073709551615</integer>
  <key>real</key><real>3</real>
  <key>integer</key><integer>3</integer>
  <key>yes</key><true/>
  <key>epoch</key><date>2001-01-01T00:00:00Z</date>
  <key>unix</key><date>1970-01-01T00:00:00Z</date>
  <key>data</key><data>AAEC</data>
  <key>list</key><array/>
</dict>
</plist>)";
    auto parsed = parsePropertyList(xml);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    const PlistDict& d = *parsed->asDict();
    EXPECT_EQ(plistInteger(d, "unsigned"), int64_t(-1));  // the bits of UINT64_MAX
    EXPECT_EQ(*plistGet(d, "real"), PlistValue(3.0));
    EXPECT_EQ(*plistGet(d, "integer"), PlistValue(int64_t(3)));
    EXPECT_EQ(plistBool(d, "yes"), true);
    // The two textual dates must land 978307200 seconds apart, on the plist epoch and on the Unix
    // epoch.
    EXPECT_EQ(*plistGet(d, "epoch"), PlistValue(PlistDate{kPlistEpoch}));
    EXPECT_EQ(*plistGet(d, "unix"), PlistValue(PlistDate{TimePoint{}}));
    EXPECT_EQ(*plistGet(d, "data"), PlistValue(PlistData{std::string("\0\1\2", 3)}));
    ASSERT_NE(plistArray(d, "list"), nullptr);
    EXPECT_TRUE(plistArray(d, "list")->empty());
}

TEST(PropertyListTest, NumbersIgnoreTheProcessLocale) {
    // The program runs with the user's locale; some use a decimal comma.
    const std::string previous = setlocale(LC_NUMERIC, nullptr);
    bool found = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8"})
        if (setlocale(LC_NUMERIC, name)) {
            found = true;
            break;
        }
    // Skips instead of failing on machines that have none of these locales installed.
    if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";

    // Both the parse and the write run while the decimal-comma locale is active. The locale is
    // restored before any ASSERT, so a failure cannot leave it changed for later tests.
    auto parsed = parsePropertyList("<plist><dict><key>r</key><real>2.5</real></dict></plist>");
    const PlistValue written = PlistDict{{"r", 0.75}};
    auto roundTrip = parsePropertyList(toXmlPropertyList(written));
    setlocale(LC_NUMERIC, previous.c_str());

    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(*parsed, PlistValue(PlistDict{{"r", 2.5}}));
    ASSERT_TRUE(roundTrip.ok());
    EXPECT_EQ(*roundTrip, written);
}

TEST(PropertyListTest, TypedAccessAnswersNothingForMissingKeysAndOtherTypes) {
    const PlistDict d{{"s", "text"}, {"i", int64_t(1)}, {"r", 1.0}, {"b", true}, {"a", PlistArray{}}, {"d", PlistDict{}}};
    EXPECT_EQ(plistGet(d, "missing"), nullptr);
    EXPECT_EQ(plistString(d, "s"), "text");
    EXPECT_EQ(plistInteger(d, "i"), 1);
    EXPECT_EQ(plistBool(d, "b"), true);
    EXPECT_NE(plistArray(d, "a"), nullptr);
    EXPECT_NE(plistDict(d, "d"), nullptr);

    // The wrong kinds include near misses: the real 1.0 is neither an integer nor a bool, and the
    // integer 1 is not a bool.
    for (const char* key : {"missing", "i", "r", "b", "a", "d"}) EXPECT_FALSE(plistString(d, key)) << key;
    for (const char* key : {"missing", "s", "r", "b"}) EXPECT_FALSE(plistInteger(d, key)) << key;
    for (const char* key : {"missing", "s", "i", "r"}) EXPECT_FALSE(plistBool(d, key)) << key;
    for (const char* key : {"missing", "s", "d"}) EXPECT_EQ(plistArray(d, key), nullptr) << key;
    for (const char* key : {"missing", "s", "a"}) EXPECT_EQ(plistDict(d, key), nullptr) << key;

    // asNumber widens integers and bools to double but does not parse numeric text.
    EXPECT_EQ(PlistValue(int64_t(2)).asNumber(), 2.0);
    EXPECT_EQ(PlistValue(true).asNumber(), 1.0);
    EXPECT_FALSE(PlistValue("2").asNumber());
}

using hostile::binaryPlist;
using hostile::nestedArrays;

TEST(PropertyListTest, BadInputIsAnErrorNotACrash) {
    // 100000 nested arrays must give an error, not exhaust the stack.
    std::string deepXml = "<plist>";
    for (int i = 0; i < 100000; ++i) deepXml += "<array>";
    for (int i = 0; i < 100000; ++i) deepXml += "</array>";
    deepXml += "</plist>";

    // A known-good binary plist is the base for the truncated and garbage-trailer cases. Only the
    // tail differs, so failure comes from those bytes.
    const std::string good = toBinaryPropertyList(everyType());
    const std::vector<std::pair<const char*, std::string>> cases{
        {"empty", ""},
        {"text", "not a property list"},
        {"unterminated xml", "<?xml version=\"1.0\"?><plist><dict><key>a</key>"},
        {"binary header only", "bplist00"},
        {"truncated binary", good.substr(0, good.size() / 2)},
        {"binary trailer garbage", good.substr(0, good.size() - 8) + std::string(8, '\xFF')},
        // Tiny on disk, 2^60 objects once the shared references are copied out.
        {"shared references", nestedArrays(60, 2)},
        {"array inside itself", binaryPlist({std::string{char(0xA1), char(0)}}, 1)},
        {"deep xml", deepXml},
        {"deep binary", nestedArrays(60000, 1)},
    };
    // The domain is checked, not just failure, so an error raised elsewhere would not pass as a
    // refusal.
    for (const auto& [name, bytes] : cases) {
        auto parsed = parsePropertyList(bytes);
        ASSERT_FALSE(parsed.ok()) << name;
        EXPECT_EQ(parsed.error().domain, "PropertyList") << name;
    }
    // Moderate nesting and sharing are still read.
    EXPECT_TRUE(parsePropertyList(nestedArrays(200, 1)).ok());
    EXPECT_TRUE(parsePropertyList(nestedArrays(10, 2)).ok());
}

// Each shape is refused before libplist sees it; the checks are linear in
// the file's size and keep no more than a few words per object, so each
// refusal stays within a tenth of a second and a few MiB (measured in
// bench/PropertyListBench.cpp).
TEST(PropertyListTest, HostilePropertyListsAreRefusedBeforeTheyAreRead) {
    // Each shape from refusedShapes must fail in the "PropertyList" domain. ASSERT stops at the
    // first that is accepted.
    for (const auto& [name, bytes] : hostile::refusedShapes()) {
        auto parsed = parsePropertyList(bytes);
        ASSERT_FALSE(parsed.ok()) << name;
        EXPECT_EQ(parsed.error().domain, "PropertyList") << name;
    }
}

TEST(PropertyListTest, OrdinaryShapesNearTheLimitsAreStillRead) {
    // The XML case hides "<array>" inside a comment and inside CDATA, which must not count as
    // nesting. The binary cases vary how counts and references are encoded at 200 levels.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"xml arrays each holding values", hostile::nestedXmlArrays(300, "<integer>1</integer><string>a</string>")},
        {"xml with empty containers and a quoted attribute",
         "<?xml version=\"1.0\"?><!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><plist version=\"1.0\"><array><array/><dict/>"
         "<!-- <array> --><string><![CDATA[<array>]]></string></array></plist>"},
        {"binary arrays with counts in a separate byte", nestedArrays(200, 1, 2, 0)},
        {"binary arrays with 8-byte references", nestedArrays(200, 1, 8)},
        {"binary sharing within 64 objects per byte", nestedArrays(10, 2)},
    };
    // EXPECT rather than ASSERT, so every case reports its message even after one fails.
    for (const auto& [name, bytes] : cases) {
        auto parsed = parsePropertyList(bytes);
        EXPECT_TRUE(parsed.ok()) << name << ": " << (parsed.ok() ? "" : parsed.error().message);
    }
}

TEST(PropertyListTest, NamesThatAreNotUtf8KeepTheirBytesInXmlAndAreNotMadeUpInBinary) {
    // Each hostile name gives its raw bytes and its shown form. The two are equal only for names
    // that are valid UTF-8.
    for (const auto& name : hostile::names()) {
        SCOPED_TRACE(name.what);
        const PlistValue value = PlistDict{{name.bytes, PlistArray{PlistValue(name.bytes)}}};
        // XML keeps the exact bytes, so the path still names the same file.
        auto back = parsePropertyList(toXmlPropertyList(value));
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, value);
        // Binary text is UTF-16: a name that is not UTF-8 is refused, never changed.
        const std::string binary = toBinaryPropertyList(value);
        if (name.bytes == name.shown) {
            auto binaryBack = parsePropertyList(binary);
            ASSERT_TRUE(binaryBack.ok());
            EXPECT_EQ(*binaryBack, value);
        } else {
            EXPECT_TRUE(binary.empty());
        }
    }
}

TEST(PropertyListTest, FilesAreReadAndWrittenInsideTheRoot) {
    TempRoot root;
    // Files are named by logical paths under the root's home; the Preferences folder has to be
    // made first.
    const std::string path = root.home() + "/Library/Preferences/com.example.test.plist";
    ASSERT_TRUE(createDirectory(root.home() + "/Library/Preferences").ok());

    const PlistValue value = everyType();
    ASSERT_TRUE(writePropertyList(path, value).ok());
    auto back = readPropertyList(path);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, value);
    // readPropertyListDictionary answers with the dictionary only when the top level is one; the
    // array file below gets nothing.
    EXPECT_EQ(readPropertyListDictionary(path), *value.asDict());

    // Binary files are read as well.
    root.write("/Library/bin.plist", toBinaryPropertyList(value));
    EXPECT_EQ(readPropertyListDictionary("/Library/bin.plist"), *value.asDict());

    // A top level other than a dictionary, a corrupt file and a missing one.
    root.write("/Library/array.plist", toXmlPropertyList(PlistArray{PlistValue(1)}));
    root.write("/Library/corrupt.plist", "<plist><dict><key>");
    EXPECT_TRUE(readPropertyList("/Library/array.plist").ok());
    EXPECT_FALSE(readPropertyListDictionary("/Library/array.plist"));
    EXPECT_FALSE(readPropertyListDictionary("/Library/corrupt.plist"));
    // A corrupt file fails in the "PropertyList" domain, while a missing one simply fails.
    EXPECT_EQ(readPropertyList("/Library/corrupt.plist").error().domain, "PropertyList");
    EXPECT_FALSE(readPropertyList("/Library/missing.plist").ok());

    // Null has no plist form.
    EXPECT_FALSE(writePropertyList("/Library/null.plist", PlistValue()).ok());
    EXPECT_FALSE(fileExists("/Library/null.plist"));
}
