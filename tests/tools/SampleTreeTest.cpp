/*
 * Checks the sample-tree generators in three ways. Two generations of the small or the large
 * sample Mac must match entry for entry. Unusable user names must be refused before anything is
 * written. What each generator describes (applications, remains, service files, login items,
 * library file counts) must exist and be readable through the platform layer. TempFolder gives
 * each generation its own folder, and snapshot reduces a tree to one string per relative path, so
 * two trees compare as two maps. The description tests use TempRoot, and their platform calls then
 * read logical paths such as /Applications/... inside the generated tree.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/FileManager.h"
#include "platform/LoginItems.h"
#include "platform/MetadataQuery.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/UserDatabase.h"
#include "sample-tree/SampleTree.h"
#include "support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

// Owns a fresh folder under the system temp folder; construction throws if it cannot make one, so
// a constructed TempFolder always has a real path.
class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "brisqo-sample-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the template is a mutable string
        // whose data() is passed.
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        m_path = tmpl;
    }
    ~TempFolder() {
        // The error_code overload keeps the destructor from throwing; a folder that cannot be
        // removed is simply left behind.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Everything a recursive compare looks at, per relative path: the kind, the
// permission bits, the modification date and the contents or link target.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        // lstat rather than stat, so a symbolic link is described by itself and not by its target.
        lstat(entry.path().c_str(), &st);
        std::ostringstream facts;
        // Mode in octal, then whole seconds of the modification time; nanoseconds are left out, so
        // two generations need only agree to the second.
        facts << std::oct << st.st_mode << std::dec << " " << st.st_mtim.tv_sec << " ";
        if (S_ISLNK(st.st_mode)) {
            facts << "-> " << fs::read_symlink(entry.path()).string();
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            // Regular files add their full contents; directories and other kinds add only mode and
            // date.
            facts << std::string(std::istreambuf_iterator<char>(in), {});
        }
        // Keys are relative to the root, so trees generated in different folders compare key by
        // key.
        out[fs::relative(entry.path(), root).string()] = facts.str();
    }
    return out;
}

}  // namespace

TEST(SampleTree, TwoGenerationsAreIdentical) {
    TempFolder a, b;
    std::string error;
    ASSERT_TRUE(generateSampleMac(a.path() + "/mac", {}, &error)) << error;
    ASSERT_TRUE(generateSampleMac(b.path() + "/mac", {}, &error)) << error;
    auto first = snapshot(a.path() + "/mac");
    auto second = snapshot(b.path() + "/mac");
    // The floor of over 100 entries keeps two empty or truncated trees from passing as identical.
    ASSERT_GT(first.size(), 100u);

    std::set<std::string> names;
    for (const auto& [name, _] : first) names.insert(name);
    // The union of both trees' names means a path present in only one tree is still visited.
    for (const auto& [name, _] : second) names.insert(name);
    int differences = 0;
    for (const auto& name : names) {
        // operator[] gives an empty string for a missing name, so a one-sided path counts as a
        // difference; only the first five are named, while the count covers them all.
        if (first[name] != second[name] && ++differences <= 5) ADD_FAILURE() << "differs: " << name;
    }
    EXPECT_EQ(differences, 0);
}

TEST(SampleTree, RefusesUnusableUserNames) {
    TempFolder folder;
    for (const char* name : {"", "..", "a/b", "x:y", "two\nlines"}) {
        std::string error;
        EXPECT_FALSE(generateSampleMac(folder.path(), {name}, &error)) << name;
        EXPECT_FALSE(error.empty());
    }
    // The folder must still be empty, so a refused name leaves no partial tree behind.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(SampleTree, DescribesWhatItLaysOut) {
    TempRoot root("sampleuser");
    SampleTreeOptions options{root.userName()};
    std::string error;
    ASSERT_TRUE(generateSampleMac(root.physical(), options, &error)) << error;

    auto user = platform::currentUserEntry();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->name, "sampleuser");
    EXPECT_EQ(user->home, "/Users/sampleuser");

    // The same options describe the applications, so their paths and identifiers match what was
    // generated.
    auto apps = sampleApplications(options);
    ASSERT_GE(apps.size(), 10u);
    for (const auto& app : apps) {
        SCOPED_TRACE(app.path);
        auto info = platform::readPropertyListDictionary(app.path + "/Contents/Info.plist");
        ASSERT_TRUE(info);
        EXPECT_EQ(platform::plistString(*info, "CFBundleIdentifier").value_or(""), app.bundleIdentifier);
        EXPECT_EQ(platform::plistString(*info, "CFBundlePackageType"), "APPL");

        auto executable = platform::plistString(*info, "CFBundleExecutable");
        ASSERT_TRUE(executable);
        auto exe = platform::fileInfo(app.path + "/Contents/MacOS/" + *executable);
        ASSERT_TRUE(exe);
        // Only the permission bits are compared, and the executable must be 0755.
        EXPECT_EQ(exe->mode & 0777, 0755u);

        // The icon: 'icns', its whole length, then one PNG element.
        auto icon = platform::plistString(*info, "CFBundleIconFile");
        ASSERT_TRUE(icon);
        // The plist may name the icon with or without its extension, e.g. "Editor" becomes
        // "Editor.icns", while "Editor.icns" stays as it is.
        std::string iconName = platform::pathExtension(*icon) == "icns" ? *icon : *icon + ".icns";
        auto icns = platform::readFile(app.path + "/Contents/Resources/" + iconName);
        ASSERT_TRUE(icns.ok());
        // More than 24 bytes, so the 8-byte file header, the 8-byte element header and the 8-byte
        // signature read at offset 16 all fit.
        ASSERT_GT(icns->size(), 24u);
        uint32_t length = 0;
        // Bytes 4 to 7 are read big-endian: e.g. 00 00 01 2C gives 300, which must equal the
        // file's size.
        for (int i = 4; i < 8; ++i) length = (length << 8) | uint8_t((*icns)[size_t(i)]);
        EXPECT_EQ(icns->substr(0, 4), "icns");
        EXPECT_EQ(length, icns->size());
        EXPECT_EQ(icns->substr(16, 8), "\x89PNG\r\n\x1a\n");

        for (const auto& path : app.serviceFiles) EXPECT_TRUE(platform::fileExists(path)) << path;
    }
    for (const auto& remains : sampleRemains(options)) {
        for (const auto& path : remains.paths) EXPECT_TRUE(platform::fileExists(path)) << path;
        // No remains entry may share an identifier with an installed sample application.
        for (const auto& app : apps) EXPECT_NE(app.bundleIdentifier, remains.identifier);
    }
}

TEST(LargeSampleTree, TwoGenerationsAreIdentical) {
    TempFolder a, b;
    std::string error;
    ASSERT_TRUE(generateLargeMac(a.path(), 12, {}, &error)) << error;
    ASSERT_TRUE(generateLargeMac(b.path(), 12, {}, &error)) << error;
    auto first = snapshot(a.path());
    // The whole snapshots are compared at once, so any single differing entry fails.
    EXPECT_EQ(first, snapshot(b.path()));
    EXPECT_GT(first.size(), 2000u);
}

TEST(LargeSampleTree, LaysOutWhatItDescribes) {
    TempRoot root("appleseed");
    std::string error;
    LargeTreeSummary summary;
    ASSERT_TRUE(generateLargeMac(root.physical(), 40, {}, &error, &summary)) << error;
    EXPECT_EQ(summary.applications, 40);
    EXPECT_EQ(summary.remains, 2);
    // About 200 service files per application: 500 give about 100,000.
    EXPECT_GT(summary.libraryFiles, 40u * 170);
    EXPECT_LT(summary.libraryFiles, 40u * 230);
    uint64_t libraryFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root.phys("/Users/appleseed/Library")))
        if (entry.is_regular_file()) ++libraryFiles;
    // The walk counts every regular file under Library, which is two more than the summary's
    // service files.
    EXPECT_EQ(libraryFiles, summary.libraryFiles + 2);  // and the Dock and login-item lists

    // What the system's index finds is exactly the installed applications:
    // the login-item helpers inside some bundles are not counted apart.
    std::set<std::string> indexed, described;
    // Every indexed item must carry a bundle identifier.
    platform::indexApplicationBundles({}, [&](platform::MetadataItem item) {
        indexed.insert(item.path);
        EXPECT_TRUE(item.bundleIdentifier);
    });
    for (int i = 0; i < 40; ++i) {
        // Each application is described from its index alone, with no generated tree needed.
        SampleApp app = largeSampleApplication(i);
        described.insert(app.path);
        auto info = platform::readPropertyListDictionary(app.path + "/Contents/Info.plist");
        ASSERT_TRUE(info) << app.path;
        EXPECT_EQ(platform::plistString(*info, "CFBundleIdentifier"), app.bundleIdentifier);
        for (const auto& path : app.serviceFiles) EXPECT_TRUE(platform::fileExists(path)) << path;
    }
    // Equal sets mean nothing extra is indexed and nothing described is missing, including the
    // helper checked below.
    EXPECT_EQ(indexed, described);
    EXPECT_TRUE(described.count("/Applications/Suite0/App0000.app"));
    EXPECT_TRUE(described.count("/Users/appleseed/Applications/App0001.app"));
    // The nested helper is an application by itself, yet by the equality above it is absent from
    // the index.
    EXPECT_TRUE(platform::isApplication("/Applications/App0024.app/Contents/Library/LoginItems/App0024Helper.app"));

    auto loginItems = platform::sessionLoginItemsSnapshot();
    ASSERT_TRUE(loginItems.ok());
    // Exactly three session login items, the first resolving to App0003.
    ASSERT_EQ(loginItems->size(), 3u);
    EXPECT_EQ((*loginItems)[0].resolvedPath, "/Applications/App0003.app");
}
