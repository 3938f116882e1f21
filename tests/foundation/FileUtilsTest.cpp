/*
 * Tests free helpers for paths, strings, sizes, files, Finder metadata names and dates. Most
 * checks are tables of inputs with expected results. Those that touch files create them through a
 * TempRoot, then query them by the same rooted paths.
 */
#include <gtest/gtest.h>

#include <regex>

#include "foundation/DateUtils.h"
#include "foundation/FileManagerUtils.h"
#include "foundation/StringUtils.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Metadata.h"
#include "platform/Text.h"
#include "support/TempRoot.h"

TEST(StringUtils, FolderContainmentAndTexts) {
    struct Case {
        const char* path;
        bool inside;
    } cases[] = {{"/Users/a/Library/Caches", true},
                 {"/Users/a/Library", false},
                 {"/Users/a/LibraryX/y", false},
                 {"/users/a/Library/Caches", false}};
    // Only paths strictly below the folder count: the folder itself, a sibling that merely shares
    // the prefix, and a different letter case all give false.
    for (const auto& c : cases) EXPECT_EQ(isInFolder(c.path, "/Users/a/Library"), c.inside) << c.path;
    // A trailing slash on the folder makes even a real child give false.
    EXPECT_FALSE(isInFolder("/Users/a/Library/Caches", "/Users/a/Library/"));

    EXPECT_TRUE(hasCaseInsensitiveSuffix("Editor.app", ".APP"));
    // An empty or missing suffix never matches.
    EXPECT_FALSE(hasCaseInsensitiveSuffix("Editor.app", ""));
    EXPECT_FALSE(hasCaseInsensitiveSuffix("Editor.app", std::nullopt));
    // Only the first "a" is replaced.
    EXPECT_EQ(stringByReplacingFirstOccuranceOfString("banana", "a", "b"), "bbnana");
    EXPECT_EQ(stringByReplacingFirstOccuranceOfString("banana", "x", "b"), "banana");

    platform::PlistValue number(int64_t(3)), text("t");
    // A number value has no string form, so asString gives nothing.
    EXPECT_FALSE(asString(&number));
    EXPECT_EQ(asString(&text), "t");
}

TEST(StringUtils, SizesInTheSystemsFileStyle) {
    struct Case {
        uint64_t bytes;
        const char* text;
    } cases[] = {{0, "Zero KB"},       {1, "1 byte"},         {999, "999 bytes"},       {1000, "1 KB"},
                 {1499, "1 KB"},       {1500, "2 KB"},        {999499, "999 KB"},       {999500, "1 MB"},
                 {1500000, "1.5 MB"},  {1234567890, "1.23 GB"}, {5000000000000, "5 TB"}};
    // Units are decimal: 1000 bytes is 1 KB, 1499 rounds to 1 KB and 1500 to 2 KB. 999500 goes up
    // to 1 MB rather than 1000 KB. 1500000 shows as 1.5 MB and 1234567890 as 1.23 GB.
    for (const auto& c : cases) EXPECT_EQ(convertToStringFromFileSize(c.bytes), c.text) << c.bytes;
}

TEST(FileManagerUtils, SymlinkSafeExistence) {
    TempRoot root;
    root.mkdir("/dir");
    root.symlink("/dangling", "/nowhere");
    root.symlink("/linkToDir", "/dir");
    bool isDir = true;
    EXPECT_TRUE(fileExistsWithoutTraversingSymbolicLinkAtPath("/dangling"));
    // The dangling link exists as an entry, and isDir is set to false.
    EXPECT_TRUE(fileExistsWithoutTraversingSymbolicLinkAtPath("/dangling", &isDir));
    EXPECT_FALSE(isDir);
    // A link to a folder reports isDir true.
    EXPECT_TRUE(fileExistsWithoutTraversingSymbolicLinkAtPath("/linkToDir", &isDir));
    EXPECT_TRUE(isDir);
    EXPECT_FALSE(fileExistsWithoutTraversingSymbolicLinkAtPath("/none", &isDir));
    // A missing path gives false and also resets isDir from true to false.
    EXPECT_FALSE(isDir);
    EXPECT_FALSE(fileExistsWithoutTraversingSymbolicLinkAtPath(std::nullopt));
    EXPECT_TRUE(isFileAtPathSymbolicLink("/dangling"));
    EXPECT_FALSE(isFileAtPathSymbolicLink("/dir"));
}

TEST(FileManagerUtils, TemporaryPaths) {
    TempRoot root;
    std::string a = getTempFilePathWithExt("sh"), b = getTempFilePathWithExt("sh");
    EXPECT_NE(a, b);
    // The temporary folder, then ten letters or digits, then ".sh". The path is only made up, and
    // no file is created.
    const std::regex shape(platform::temporaryDirectory() + "/[A-Za-z0-9]{10}\\.sh");
    EXPECT_TRUE(std::regex_match(a, shape)) << a;
    EXPECT_FALSE(fileExistsWithoutTraversingSymbolicLinkAtPath(a));
    std::string inFolder = getTempFilePathWithFileName("script.sh");
    EXPECT_EQ(platform::lastPathComponent(inFolder), "script.sh");
    EXPECT_TRUE(platform::isDirectory(platform::deletingLastPathComponent(inFolder)));
    // A zero length gives an empty string, and a one-letter alphabet repeats that letter.
    EXPECT_EQ(randomStringWithLength(0), "");
    EXPECT_EQ(randomStringWithLengthWithAlfabet(5, "x"), "xxxxx");
}

TEST(FileManagerUtils, FinderMetadataNamesAndCopies) {
    EXPECT_TRUE(isIconFileName("Icon\r"));
    EXPECT_TRUE(isIconFileName("Icon?"));
    // Both names are matched case-sensitively, and "Icon" accepts either "\r" or "?" as its last
    // character.
    EXPECT_FALSE(isIconFileName("icon\r"));
    EXPECT_TRUE(isDSStoreFileName(".DS_Store"));
    EXPECT_FALSE(isDSStoreFileName(".ds_store"));

    TempRoot root;
    root.write("/F/a.txt");
    root.write("/F/a 2.txt");
    EXPECT_EQ(getNameForCopiedFileToFolder("b.txt", "/F"), "b.txt");
    // a.txt and "a 2.txt" are both taken, so the copy becomes "a 3.txt".
    EXPECT_EQ(getNameForCopiedFileToFolder("a.txt", "/F"), "a 3.txt");
    EXPECT_TRUE(isPermissionError(platform::Error::posix(EACCES, "x")));
    platform::Error wrapped{"Other", 1, "outer", std::make_shared<platform::Error>(platform::Error::posix(EPERM, ""))};
    // The permission error is found in the wrapped inner error even though the outer one is of
    // another kind.
    EXPECT_TRUE(isPermissionError(wrapped));
    EXPECT_FALSE(isPermissionError(platform::Error::posix(ENOENT, "x")));
}

TEST(DateUtils, LastUseCreationAndDisplay) {
    TempRoot root;
    root.write("/Applications/Editor.app/Contents/Info.plist");
    // A non-file URL gives no date.
    EXPECT_FALSE(filesLastAccessDate("https://example.com/Editor.app"));
    // Never opened: no date at all, not the moment the tree was laid out.
    EXPECT_FALSE(filesLastAccessDate("file:///Applications/Editor.app"));
    auto used = platform::fromUnixSeconds(1700000000);
    // Setting the last-used date can fail on the host, so the check is made only when it
    // succeeded.
    if (platform::setLastUsedDate("/Applications/Editor.app", used)) {
        EXPECT_EQ(filesLastAccessDate("file:///Applications/Editor.app"), used);
    }
    EXPECT_FALSE(filesLastAccessDate("file:///Applications/None.app"));

    // A bundle copied with its dates kept: it came when it was last changed,
    // long before the copy was made here.
    auto installed = platform::fromUnixSeconds(1600000000);
    ASSERT_TRUE(platform::setModificationDate("/Applications/Editor.app", installed));
    // The modification date set here is before the bundle's birth, and the creation date reported
    // is that earlier date.
    EXPECT_EQ(filesCreationDate("file:///Applications/Editor.app"), installed);
    // A folder changed after it was made keeps its birth as its creation.
    root.write("/Applications/Fresh.app/Contents/Info.plist");
    // A fresh bundle's creation date is its birth time, which is later than the date set on the
    // other bundle.
    auto fresh = filesCreationDate("file:///Applications/Fresh.app");
    ASSERT_TRUE(fresh);
    EXPECT_GT(*fresh, installed);

    // The epoch's zero time is shown as an empty string.
    EXPECT_EQ(localizedShortStringDate(platform::fromUnixSeconds(0)), "");
    std::string shown = localizedShortStringDate(platform::fromUnixSeconds(1700000000));
    // A short month name, a day, a comma and a four-digit year.
    EXPECT_TRUE(std::regex_match(shown, std::regex("[A-Z][a-z]{2} \\d{1,2}, 2023"))) << shown;
}
