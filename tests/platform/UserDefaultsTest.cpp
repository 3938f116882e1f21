/*
 * Checks UserDefaults for one domain, whose plist lives under the TempRoot home: each set or
 * remove writes the file at once, typed getters convert stored values, and cached values change
 * only at synchronize(). A write reads the file again first, so keys that another writer added
 * survive. A write that fails stays pending until a later synchronize() succeeds, and a file that
 * cannot be parsed reads as empty. Each test makes its TempRoot before any UserDefaults, since the
 * expected file path comes from root.home(). The last test resets standard() after each change of
 * main bundle and clears the main bundle when it is done.
 */
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

// Domain used by every test except the standard() one; prefsFile builds the expected path from it.
const char* const kDomain = "com.example.Defaults";

// For kDomain this gives <home>/Library/Preferences/com.example.Defaults.plist.
std::string prefsFile(const TempRoot& root, const std::string& domain = kDomain) {
    return root.home() + "/Library/Preferences/" + domain + ".plist";
}

}  // namespace

TEST(UserDefaultsTest, ValuesPersistAcrossInstances) {
    TempRoot root;
    const PlistArray list{PlistValue("a"), PlistValue(int64_t(2))};
    const PlistDict dict{{"k", 1.5}};
    // The explicit length keeps the embedded NUL, so the data round-trips two bytes rather than
    // ending at the first zero.
    const PlistData data{std::string("\0\1", 2)};
    {
        UserDefaults defaults(kDomain);
        EXPECT_EQ(defaults.filePath(), prefsFile(root));
        EXPECT_FALSE(defaults.objectForKey("name"));
        defaults.setObject("name", "value");
        defaults.setObject("count", int64_t(7));
        defaults.setObject("flag", true);
        defaults.setObject("ratio", 0.25);
        defaults.setObject("list", list);
        defaults.setObject("dict", dict);
        defaults.setObject("data", data);
        defaults.setObject("gone", "soon");
        defaults.removeObject("gone");
        defaults.setObject("nulled", "soon");
        // Setting a null value drops the key just as removeObject does, which the check on
        // "nulled" below confirms.
        defaults.setObject("nulled", PlistValue());
        EXPECT_EQ(defaults.stringForKey("name"), "value");
        EXPECT_FALSE(defaults.objectForKey("gone"));
    }
    // Written at once, without synchronize().
    UserDefaults fresh(kDomain);
    EXPECT_EQ(fresh.stringForKey("name"), "value");
    EXPECT_EQ(fresh.integerForKey("count"), 7);
    EXPECT_EQ(fresh.boolForKey("flag"), true);
    EXPECT_EQ(fresh.doubleForKey("ratio"), 0.25);
    EXPECT_EQ(fresh.arrayForKey("list"), list);
    EXPECT_EQ(fresh.dictionaryForKey("dict"), dict);
    EXPECT_EQ(fresh.dataForKey("data"), data);
    EXPECT_FALSE(fresh.objectForKey("gone"));
    EXPECT_FALSE(fresh.objectForKey("nulled"));
    // Seven keys are left: name, count, flag, ratio, list, dict and data, because "gone" and
    // "nulled" were removed.
    EXPECT_EQ(readPropertyListDictionary(prefsFile(root))->size(), 7u);
}

TEST(UserDefaultsTest, TypedGettersConvertLikeTheSystemDoes) {
    TempRoot root;
    UserDefaults defaults(kDomain);
    defaults.setObject("int", int64_t(3));
    defaults.setObject("zero", int64_t(0));
    defaults.setObject("real", -2.75);
    defaults.setObject("huge real", 1e300);
    defaults.setObject("yes", true);
    defaults.setObject("numeric", " 42 ");
    defaults.setObject("decimal", "3.9");
    defaults.setObject("YES", "YES");
    defaults.setObject("true", "True");
    defaults.setObject("one", "1");
    defaults.setObject("no", "NO");
    defaults.setObject("word", "hello");
    defaults.setObject("list", PlistArray{});
    defaults.setObject("dict", PlistDict{});
    defaults.setObject("data", PlistData{"x"});

    struct Case {
        const char* key;
        std::optional<int64_t> integer;
        std::optional<bool> flag;
        std::optional<double> real;
    };
    // For example, -2.75 truncates to integer -2, and "3.9" gives 3. 1e300 does not fit an int64,
    // so it has no integer value. " 42 " parses to 42 despite its spaces but still reads as false.
    // "YES" and "True" are true but have no number. Containers, data and a missing key give
    // nothing to any of the three getters.
    const Case cases[] = {
        {"int", 3, true, 3.0},
        {"zero", 0, false, 0.0},
        {"real", -2, true, -2.75},
        {"huge real", std::nullopt, true, 1e300},
        {"yes", 1, true, 1.0},
        {"numeric", 42, false, 42.0},
        {"decimal", 3, false, 3.9},
        {"YES", std::nullopt, true, std::nullopt},
        {"true", std::nullopt, true, std::nullopt},
        {"one", 1, true, 1.0},
        {"no", std::nullopt, false, std::nullopt},
        {"word", std::nullopt, false, std::nullopt},
        {"list", std::nullopt, std::nullopt, std::nullopt},
        {"data", std::nullopt, std::nullopt, std::nullopt},
        {"missing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaults.integerForKey(c.key), c.integer) << c.key;
        EXPECT_EQ(defaults.boolForKey(c.key), c.flag) << c.key;
        EXPECT_EQ(defaults.doubleForKey(c.key), c.real) << c.key;
    }
    // The container and text getters never convert.
    EXPECT_FALSE(defaults.stringForKey("int"));
    EXPECT_FALSE(defaults.arrayForKey("dict"));
    EXPECT_FALSE(defaults.dictionaryForKey("list"));
    EXPECT_FALSE(defaults.dataForKey("word"));
}

TEST(UserDefaultsTest, OutsideChangesAppearAfterSynchronizeAndSurviveOurWrites) {
    TempRoot root;
    UserDefaults defaults(kDomain);
    defaults.setObject("mine", "1");

    // Another process rewrites the file.
    PlistDict outside = *readPropertyListDictionary(prefsFile(root));
    outside["theirs"] = "2";
    ASSERT_TRUE(writePropertyList(prefsFile(root), outside).ok());
    // This instance holds its earlier view until synchronize(), so the outside key is not seen
    // yet.
    EXPECT_FALSE(defaults.objectForKey("theirs"));  // cached until synchronize
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(defaults.stringForKey("theirs"), "2");
    EXPECT_EQ(defaults.stringForKey("mine"), "1");

    // A later change of ours does not drop a key written outside meanwhile.
    outside["later"] = "3";
    ASSERT_TRUE(writePropertyList(prefsFile(root), outside).ok());
    // The write merges into the file as it now stands, so "later", written outside after the last
    // synchronize(), is kept on disk.
    defaults.setObject("mine", "4");
    auto onDisk = readPropertyListDictionary(prefsFile(root));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(plistString(*onDisk, "later"), "3");
    EXPECT_EQ(plistString(*onDisk, "mine"), "4");

    // A key removed outside disappears here too.
    ASSERT_TRUE(removeItem(prefsFile(root)).ok());
    // A deleted file counts as every key removed, and synchronize() still succeeds.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_FALSE(defaults.objectForKey("mine"));
}

TEST(UserDefaultsTest, ChangesThatCouldNotBeWrittenAreWrittenLater) {
    TempRoot root;
    // A file where the Preferences folder belongs makes every write fail.
    root.write(root.home() + "/Library/Preferences", "in the way");
    UserDefaults defaults(kDomain);
    defaults.setObject("kept", "yes");
    EXPECT_EQ(defaults.stringForKey("kept"), "yes");
    // The write fails, yet the value stays in memory and stays pending.
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(defaults.stringForKey("kept"), "yes");

    ASSERT_TRUE(removeItem(root.home() + "/Library/Preferences").ok());
    // With the obstacle gone, the pending change is written, and a new instance reads it from
    // disk.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(kDomain).stringForKey("kept"), "yes");
}

TEST(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    TempRoot root;
    UserDefaults defaults(kDomain);
    std::vector<std::thread> threads;
    // Four threads each write ten distinct keys, 4 × 10 = 40. Each write is followed by a read, so
    // reads and writes interleave.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 10; ++i) {
                defaults.setObject("k" + std::to_string(t) + "-" + std::to_string(i), int64_t(i));
                (void)defaults.integerForKey("k0-0");
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(readPropertyListDictionary(prefsFile(root))->size(), 40u);
}

TEST(UserDefaultsTest, CorruptFileReadsAsEmptyAndIsKeptUntilAKeyIsSet) {
    TempRoot root;
    // Truncated XML that cannot be parsed as a property list.
    root.write(prefsFile(root), "<plist><dict><key>broken");
    UserDefaults defaults(kDomain);
    EXPECT_FALSE(defaults.objectForKey("broken"));
    // With nothing pending, synchronize() succeeds and leaves the damaged bytes as they are.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(*readFile(prefsFile(root)), "<plist><dict><key>broken");

    defaults.setObject("fixed", true);
    // The first set replaces the file, and only the new key appears because the damaged file gave
    // no keys.
    EXPECT_EQ(readPropertyListDictionary(prefsFile(root)), (PlistDict{{"fixed", true}}));
}

TEST(UserDefaultsTest, AFileThatCannotBeReadWhenAKeyIsSetKeepsTheKnownKeys) {
    TempRoot root;
    UserDefaults defaults(kDomain);
    defaults.setObject("skip", PlistArray{PlistValue("/Applications/Keep.app")});
    defaults.setObject("count", int64_t(3));
    // The file turns unreadable after it was read (damaged by another writer).
    root.write(prefsFile(root), "<plist><dict><key>broken");
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(defaults.integerForKey("count"), 3);

    defaults.setObject("flag", true);
    // The unreadable file at write time does not wipe the keys this instance already knew, unlike
    // the earlier test where it never had any.
    EXPECT_EQ(readPropertyListDictionary(prefsFile(root)),
              (PlistDict{{"skip", PlistArray{PlistValue("/Applications/Keep.app")}},
                         {"count", int64_t(3)},
                         {"flag", true}}));
}

TEST(UserDefaultsTest, StandardUsesTheMainBundleIdentifier) {
    TempRoot root;
    root.write("/Applications/Main.app/Contents/Info.plist",
               toXmlPropertyList(PlistDict{{"CFBundleIdentifier", "com.example.Main"}}));
    // The bundle has no Info.plist, so it has no identifier.
    root.mkdir("/Applications/Anonymous.app/Contents");

    Bundle::setMainBundleForTesting(Bundle::bundleWithPath("/Applications/Main.app"));
    // Called after each main-bundle change so that standard() takes its domain from the new
    // bundle.
    UserDefaults::resetStandardForTesting();
    EXPECT_EQ(UserDefaults::standard().domain(), "com.example.Main");
    UserDefaults::standard().setObject("key", "main");
    // A separate instance for the same domain sees the key, so standard() writes to that domain's
    // file.
    EXPECT_EQ(UserDefaults(std::string("com.example.Main")).stringForKey("key"), "main");

    // Without an identifier the program's own domain is used.
    Bundle::setMainBundleForTesting(Bundle::bundleWithPath("/Applications/Anonymous.app"));
    UserDefaults::resetStandardForTesting();
    EXPECT_EQ(UserDefaults::standard().filePath(), prefsFile(root, "com.quorvel.Brisqo-Pro"));
    // "key" went to the other domain's file, so it is absent here.
    EXPECT_FALSE(UserDefaults::standard().objectForKey("key"));

    // Clears the test bundle and the standard instance so later tests start without them.
    Bundle::setMainBundleForTesting(nullptr);
    UserDefaults::resetStandardForTesting();
}
