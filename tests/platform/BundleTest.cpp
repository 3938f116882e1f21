/*
 * Tests platform::Bundle against small folder trees written through TempRoot under absolute paths
 * that the Bundle calls then open. makeSampleApp builds a layered bundle: a Contents folder, a
 * four-entry Info.plist, an executable, and resources in the top Resources folder and in en.lproj
 * and Base.lproj, plus one file beside the bundle. Each test makes its own TempRoot, so trees do
 * not carry over between tests. The main-bundle override is the one shared setting, and the test
 * that sets it clears it again before it ends.
 */
#include "platform/Bundle.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/TempRoot.h"

using namespace platform;

namespace {

// Written without a trailing slash, because bundlePath is expected to come back in exactly this
// form even when the bundle is opened as "Sample.app/".
const char* const kApp = "/Applications/Sample.app";

void makeSampleApp(const TempRoot& root) {
    // Exactly four entries, which the size check in InfoDictionaryAndPaths counts; the integer
    // entry checks that values which are not strings come back as their own PlistValue type.
    const PlistDict info{
        {"CFBundleIdentifier", "com.example.Sample"},
        {"CFBundleExecutable", "Sample"},
        {"CFBundleName", "Sample"},
        {"LSMinimumSystemVersion", int64_t(10)},
    };
    root.write(std::string(kApp) + "/Contents/Info.plist", toXmlPropertyList(info));
    root.write(std::string(kApp) + "/Contents/MacOS/Sample", "#!/bin/sh\n");
    root.write(std::string(kApp) + "/Contents/Resources/AppIcon.icns", "icon");
    root.write(std::string(kApp) + "/Contents/Resources/README", "read me");
    root.write(std::string(kApp) + "/Contents/Resources/en.lproj/Localizable.strings", "strings");
    root.write(std::string(kApp) + "/Contents/Resources/Base.lproj/MainMenu.nib", "nib");
    // The same name in en.lproj and Base.lproj makes the lookup choose between them; the test
    // expects the English copy, so English is searched before Base.
    root.write(std::string(kApp) + "/Contents/Resources/en.lproj/Both.txt", "english");
    root.write(std::string(kApp) + "/Contents/Resources/Base.lproj/Both.txt", "base");
    // Placed beside the bundle, not in it, as the target that the path-escaping resource names in
    // the lookup table try to reach.
    root.write("/Applications/Secret.txt", "outside the bundle");
}

}  // namespace

TEST(BundleTest, OnlyExistingFoldersAreBundles) {
    TempRoot root;
    makeSampleApp(root);
    // A missing folder gives no bundle, and neither does a path to a file inside a real bundle.
    EXPECT_EQ(Bundle::bundleWithPath("/Applications/Missing.app"), nullptr);
    EXPECT_EQ(Bundle::bundleWithPath(std::string(kApp) + "/Contents/Info.plist"), nullptr);
    auto bundle = Bundle::bundleWithPath(std::string(kApp) + "/");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->bundlePath(), kApp);
}

TEST(BundleTest, InfoDictionaryAndPaths) {
    TempRoot root;
    makeSampleApp(root);
    auto bundle = Bundle::bundleWithPath(kApp);
    ASSERT_NE(bundle, nullptr);

    EXPECT_EQ(bundle->infoDictionary().size(), 4u);
    EXPECT_EQ(bundle->bundleIdentifier(), "com.example.Sample");
    ASSERT_NE(bundle->objectForInfoDictionaryKey("LSMinimumSystemVersion"), nullptr);
    EXPECT_EQ(*bundle->objectForInfoDictionaryKey("LSMinimumSystemVersion"), PlistValue(int64_t(10)));
    // A key that is absent gives a null pointer rather than an empty value.
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleVersion"), nullptr);
    EXPECT_EQ(bundle->executablePath(), std::string(kApp) + "/Contents/MacOS/Sample");
    EXPECT_EQ(bundle->resourcePath(), std::string(kApp) + "/Contents/Resources");
}

TEST(BundleTest, PathForResourceLooksInResourcesThenEnglishThenBase) {
    TempRoot root;
    makeSampleApp(root);
    auto bundle = Bundle::bundleWithPath(kApp);
    ASSERT_NE(bundle, nullptr);
    const std::string res = std::string(kApp) + "/Contents/Resources/";
    struct Case {
        const char* name;
        const char* ext;
        std::optional<std::string> expected;
    };
    // Each case is a name, an extension and the expected path or none. A name that already carries
    // its extension works with an empty extension, and a file with no extension at all is still
    // found. A wrong extension, an unknown name or an empty name finds nothing.
    const Case cases[] = {
        {"AppIcon", "icns", res + "AppIcon.icns"},
        {"AppIcon.icns", "", res + "AppIcon.icns"},
        {"README", "", res + "README"},
        {"Localizable", "strings", res + "en.lproj/Localizable.strings"},
        {"MainMenu", "nib", res + "Base.lproj/MainMenu.nib"},
        {"Both", "txt", res + "en.lproj/Both.txt"},
        {"AppIcon", "png", std::nullopt},
        {"Missing", "", std::nullopt},
        {"", "", std::nullopt},
        // Names from outside data never reach beyond the resources.
        {"../../../Secret", "txt", std::nullopt},
        {"/Applications/Secret", "txt", std::nullopt},
        {"AppIcon", "icns/..", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bundle->pathForResource(c.name, c.ext), c.expected) << c.name << " . " << c.ext;
}

TEST(BundleTest, UnreadableOrOddInfoPlists) {
    TempRoot root;
    // A flat bundle keeps Info.plist and resources at its top.
    root.write("/Library/Flat.bundle/Info.plist", toXmlPropertyList(PlistDict{{"CFBundleIdentifier", "com.example.Flat"}}));
    // In a flat bundle the resource is found at the bundle's top, with no Resources folder in the
    // path.
    root.write("/Library/Flat.bundle/icon.png", "png");
    // Corrupt, not a dictionary, missing, or with identifiers of other types.
    root.write("/Library/Corrupt.bundle/Contents/Info.plist", "<plist><dict><key>CFBundleIdentifier");
    root.write("/Library/Array.bundle/Contents/Info.plist", toXmlPropertyList(PlistArray{PlistValue("x")}));
    root.mkdir("/Library/Empty.bundle/Contents");
    // The dictionary itself parses, but its identifier is an integer and its executable name
    // climbs out of the bundle, so both are expected to read as absent.
    root.write("/Library/Typed.bundle/Contents/Info.plist",
               toXmlPropertyList(PlistDict{{"CFBundleIdentifier", int64_t(5)}, {"CFBundleExecutable", "../../x"}}));

    auto flat = Bundle::bundleWithPath("/Library/Flat.bundle");
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->bundleIdentifier(), "com.example.Flat");
    EXPECT_EQ(flat->pathForResource("icon", "png"), "/Library/Flat.bundle/icon.png");

    // Each of these folders still opens as a bundle because the folder exists; only the values
    // read from its information fail.
    for (const char* name : {"Corrupt", "Array", "Empty", "Typed"}) {
        auto bundle = Bundle::bundleWithPath(std::string("/Library/") + name + ".bundle");
        ASSERT_NE(bundle, nullptr) << name;
        EXPECT_EQ(bundle->bundleIdentifier(), std::nullopt) << name;
        EXPECT_EQ(bundle->executablePath(), std::nullopt) << name;
        // Typed is skipped here because its dictionary parsed with two entries and is not empty.
        if (std::string(name) != "Typed") {
            EXPECT_TRUE(bundle->infoDictionary().empty()) << name;
        }
    }
}

TEST(BundleTest, MainBundleCanBeReplacedForTests) {
    TempRoot root;
    makeSampleApp(root);
    auto real = Bundle::mainBundle();
    ASSERT_NE(real, nullptr);

    auto fake = Bundle::bundleWithPath(kApp);
    // The override replaces what mainBundle returns; passing nullptr at the end brings back the
    // bundle the process started with.
    Bundle::setMainBundleForTesting(fake);
    EXPECT_EQ(Bundle::mainBundle(), fake);
    EXPECT_EQ(Bundle::mainBundle()->bundleIdentifier(), "com.example.Sample");

    Bundle::setMainBundleForTesting(nullptr);
    EXPECT_EQ(Bundle::mainBundle(), real);
}

// Opening a bundle with its information read at once answers what opening it
// and then reading its dictionary would: a bundle exactly when the folder's
// layout names a dictionary with entries.
TEST(BundleTest, ABundleOpenedWithItsInformationIsTheOneItsLayoutNames) {
    TempRoot root;
    makeSampleApp(root);
    const std::string filled = toXmlPropertyList(PlistDict{{"CFBundleIdentifier", "com.example.Top"}});
    root.write("/Library/Flat.bundle/Info.plist", filled);
    // A "Contents" folder makes the top Info.plist no bundle's, even when its own is missing or empty.
    root.write("/Library/NoInner.bundle/Info.plist", filled);
    root.mkdir("/Library/NoInner.bundle/Contents");
    root.write("/Library/EmptyInner.bundle/Info.plist", filled);
    root.write("/Library/EmptyInner.bundle/Contents/Info.plist", toXmlPropertyList(PlistDict{}));
    // A file named "Contents" leaves the bundle flat.
    root.write("/Library/ContentsFile.bundle/Info.plist", filled);
    root.write("/Library/ContentsFile.bundle/Contents", "a file");
    root.write("/Library/Corrupt.bundle/Contents/Info.plist", "<plist><dict><key>");
    root.write("/Library/Plain/readme.txt", "text");
    root.symlink("/Library/Linked.app", kApp);

    // The list mixes layered, trailing-slash, symlinked, flat and broken bundles with a plain
    // folder, plain files, a missing path and the empty string, so both ways of opening are
    // compared on each kind.
    const char* const paths[] = {kApp,
                                 "/Applications/Sample.app/",
                                 "/Library/Linked.app",
                                 "/Library/Flat.bundle",
                                 "/Library/NoInner.bundle",
                                 "/Library/EmptyInner.bundle",
                                 "/Library/ContentsFile.bundle",
                                 "/Library/Corrupt.bundle",
                                 "/Library/Plain",
                                 "/Library/Plain/readme.txt",
                                 "/Applications/Secret.txt",
                                 "/Applications/Missing.app",
                                 ""};
    int bundles = 0;
    for (const char* path : paths) {
        auto lazy = Bundle::bundleWithPath(path);
        // An opened bundle with an empty dictionary is counted as no bundle, to match
        // bundleWithInformationAtPath, which only returns bundles whose information has entries.
        if (lazy && lazy->infoDictionary().empty()) lazy = nullptr;
        auto opened = Bundle::bundleWithInformationAtPath(path);
        ASSERT_EQ(opened != nullptr, lazy != nullptr) << path;
        if (!opened) continue;
        ++bundles;
        EXPECT_EQ(opened->bundlePath(), lazy->bundlePath()) << path;
        EXPECT_EQ(opened->isFlat(), lazy->isFlat()) << path;
        EXPECT_EQ(opened->infoDictionary(), lazy->infoDictionary()) << path;
        EXPECT_EQ(opened->executablePath(), lazy->executablePath()) << path;
    }
    // The sample through its three paths, the flat bundle, and the one whose "Contents" is a file.
    EXPECT_EQ(bundles, 5);
}
