#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileFlags.h"
#include "platform/FileManager.h"
#include "platform/Metadata.h"
#include "platform/OpenRequestEndpoint.h"
#include "platform/ProcessTable.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/UserDatabase.h"
#include "support/RootThroughLink.h"
#include "support/TempRoot.h"

using namespace platform;

TEST(Root, MapsLogicalPathsBothWaysWithoutLeaking) {
    TempRoot root;
    root.write("/Applications/Editor.app/Contents/Info.plist", "x");
    EXPECT_EQ(toPhysical("/Applications"), root.physical() + "/Applications");
    EXPECT_EQ(toLogical(root.physical() + "/Applications"), "/Applications");
    EXPECT_EQ(toLogical(root.physical()), "/");

    // Everything the layer hands back is logical.
    auto names = contentsOfDirectory("/Applications");
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(*names, std::vector<std::string>{"Editor.app"});
    DirectoryEnumerator e("/Applications");
    while (auto item = e.next()) {
        EXPECT_EQ(item->path.rfind("/Applications/", 0), 0u) << item->path;
        EXPECT_EQ(item->path.find(root.physical()), std::string::npos);
    }
    EXPECT_EQ(toLogical(toPhysical(temporaryDirectory())), temporaryDirectory());
    EXPECT_EQ(temporaryDirectory().find(root.physical()), std::string::npos);
}

// A path the desktop hands over (a panel's choice, a drop) is a place of the
// Mac only inside the root's folder: one outside it is no place of the Mac,
// least of all the Mac's place of the same path text. Files handed to a
// running instance may also lie in the program's own host folders.
TEST(Root, AHostPathIsAPlaceOfTheMacOnlyInsideTheRootsFolder) {
    const std::string hostFolder = temporaryDirectory() + "/chosen";
    {
        TempRoot root;
        root.mkdir("/Users/tester/Chosen");
        const std::string inside = root.physical() + "/Users/tester/Chosen";
        struct Case {
            std::string hostPath;
            std::optional<std::string> placeOfTheMac;  // logicalPathInsideRoot
            std::optional<std::string> openedFile;     // logicalPathFromHostPath
        };
        const Case cases[] = {
            {inside, "/Users/tester/Chosen", "/Users/tester/Chosen"},
            {root.physical(), "/", "/"},
            {root.physical() + "//Users/./tester/x/../Chosen/", "/Users/tester/Chosen", "/Users/tester/Chosen"},
            {root.physical() + "/Users/../../escape", std::nullopt, std::nullopt},
            {root.physical() + "-beside/Users/tester/Chosen", std::nullopt, std::nullopt},
            {"/Users/tester/Chosen", std::nullopt, std::nullopt},
            {"Users/tester/Chosen", std::nullopt, std::nullopt},
            {"", std::nullopt, std::nullopt},
            {hostFolder, std::nullopt, hostFolder},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.hostPath);
            EXPECT_EQ(logicalPathInsideRoot(c.hostPath), c.placeOfTheMac);
            EXPECT_EQ(logicalPathFromHostPath(c.hostPath), c.openedFile);
        }
    }
    // The machine's own "/" as the root: every absolute path is inside.
    EXPECT_EQ(logicalPathInsideRoot("/Users/tester/../x//Chosen"), "/Users/x/Chosen");
    EXPECT_EQ(logicalPathInsideRoot(hostFolder), hostFolder);
    EXPECT_FALSE(logicalPathInsideRoot("Users/tester"));
}

// With the root named through a link, a host path is inside it by either
// spelling of the root's folder: as named, and as the kernel names it (the
// current folder, a process's program, a panel's answer). The path itself is
// cleaned by text: a ".." after a link is taken lexically.
TEST(Root, AHostPathIsInsideTheRootNamedThroughALinkByEitherSpelling) {
    TempRoot root;
    root.mkdir("/Users/tester/Chosen");
    root.symlink("/Users/tester/Desktop/ToApps", "/Applications");
    const RootThroughLink named(root);
    const std::string& link = named.link();
    const std::string& real = root.physical();
    struct Case {
        std::string hostPath;
        std::optional<std::string> logical;
    };
    const Case cases[] = {
        {link + "/Users/tester/Chosen", "/Users/tester/Chosen"},
        {real + "/Users/tester/Chosen", "/Users/tester/Chosen"},
        {link, "/"},
        {real, "/"},
        {real + "/Users/tester/Desktop/ToApps/../Chosen", "/Users/tester/Desktop/Chosen"},
        {link + "/Users/../../escape", std::nullopt},
        {real + "/Users/../../escape", std::nullopt},
        {link + "-beside/Users/tester/Chosen", std::nullopt},
        {real + "-beside/Users/tester/Chosen", std::nullopt},
        {"/Users/tester/Chosen", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hostPath);
        EXPECT_EQ(logicalPathInsideRoot(c.hostPath), c.logical);
        EXPECT_EQ(logicalPathFromHostPath(c.hostPath), c.logical);
        EXPECT_EQ(toLogical(normalizePath(c.hostPath)), c.logical.value_or(normalizePath(c.hostPath)));
    }

    // A file named from a folder entered through the link: the kernel gives
    // the current folder in the resolved spelling.
    char* before = ::getcwd(nullptr, 0);
    ASSERT_TRUE(before);
    ASSERT_EQ(::chdir((link + "/Users/tester").c_str()), 0);
    char* current = ::getcwd(nullptr, 0);
    EXPECT_EQ(::chdir(before), 0);
    std::free(before);
    ASSERT_TRUE(current);
    const std::string here = current;
    std::free(current);
    EXPECT_EQ(here, real + "/Users/tester");
    EXPECT_EQ(logicalPathFromHostPath(here + "/My File.txt"), "/Users/tester/My File.txt");
}

TEST(Root, AbsoluteLinksResolveInsideTheRoot) {
    TempRoot root;
    root.write("/Applications/Editor.app/Contents/Info.plist", "x");
    // A Mac link target is a Mac path: it must land in the tree, not on this machine.
    root.symlink("/Users/tester/Desktop/Editor", "/Applications/Editor.app");
    root.symlink("/Users/tester/Desktop/Passwd", "/etc/passwd");
    root.symlink("/Users/tester/Desktop/Escape", "../../../../../../../../etc/hostname");
    EXPECT_TRUE(isDirectory("/Users/tester/Desktop/Editor"));
    EXPECT_EQ(resolveAlias("/Users/tester/Desktop/Editor"), "/Applications/Editor.app");
    auto passwd = readFile("/Users/tester/Desktop/Passwd");
    ASSERT_TRUE(passwd.ok());
    EXPECT_NE(passwd->find("tester:"), std::string::npos);
    EXPECT_FALSE(fileExists("/Users/tester/Desktop/Escape"));  // "/etc/hostname" is not in the tree
    EXPECT_TRUE(isSymbolicLink("/Users/tester/Desktop/Escape"));
}

TEST(Root, ItemDatesFollowLinksOnlyInsideTheRoot) {
    // A real folder of this machine, outside the root, that a Mac path would
    // reach if links or ".." were taken on the machine rather than in the root.
    std::string outside = (std::filesystem::temp_directory_path() / "brisqo-outside-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(outside.data()));
    outside = std::filesystem::canonical(outside).string();
    std::ofstream(outside + "/f") << "theirs";
    {
        TempRoot root;
        root.write(outside + "/f", "ours");  // the same Mac path inside the root
        root.symlink("/Users/tester/Link", outside);
        const TimePoint date = fromUnixSeconds(1700000000);
        for (const std::string& path : {std::string("/Users/tester/Link/f"), "/Users/../../../.." + outside + "/f"}) {
            EXPECT_TRUE(setLastUsedDate(path, date)) << path;
            EXPECT_EQ(lastUsedDate(path), date) << path;
        }
        char buf[16];
        EXPECT_LT(::getxattr((outside + "/f").c_str(), "user.com.apple.lastuseddate#PS", buf, sizeof buf), 0);
        EXPECT_EQ(lastUsedDate(outside + "/f"), date);
    }
    std::filesystem::remove_all(outside);
}

TEST(Root, UserDatabaseComesFromTheRoot) {
    TempRoot root("appleseed");
    auto entry = currentUserEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "appleseed");
    EXPECT_EQ(homeDirectory(), "/Users/appleseed");
    root.write("/etc/passwd", "other:*:99999:1::/Users/other:/bin/sh\n");
    EXPECT_FALSE(currentUserEntry());
    EXPECT_EQ(homeDirectory(), "/Users/" + platformUserName());
}

TEST(Files, FactsAsAMacReportsThem) {
    TempRoot root;
    root.write("/f.txt", "0123456789");
    root.mkdir("/Folder/Sub");
    auto f = fileInfo("/f.txt");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size, 10u);
    struct stat st {};
    ASSERT_EQ(::stat(root.phys("/f.txt").c_str(), &st), 0);
    EXPECT_EQ(f->allocatedSize, uint64_t(st.st_blocks) * 512);  // what the disk holds, not the length
    EXPECT_GT(f->allocatedSize, 0u);

    auto folder = fileInfo("/Folder");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isDirectory());
    EXPECT_EQ(folder->linkCount, 1u);  // an ordinary folder, though Linux counts 3
    setFolderLinkCountForTesting("/Folder", 2);
    EXPECT_EQ(fileInfo("/Folder")->linkCount, 2u);
    setFolderLinkCountForTesting("/Folder", 1);

    root.symlink("/dangling", "/nowhere");
    EXPECT_FALSE(fileExists("/dangling"));
    EXPECT_TRUE(fileInfo("/dangling", false)->isSymlink());
    EXPECT_TRUE(fileInfo("/.hidden") == std::nullopt);
    root.write("/.hidden");
    EXPECT_TRUE(fileInfo("/.hidden")->hidden);
}

TEST(Files, PackagesAndApplications) {
    TempRoot root;
    // Folders the system names after an identifier, which may end in a
    // package's extension, and bundles that only look like such places.
    const std::string home = "/Users/a/Library";
    const std::vector<std::string> containers{home + "/Containers/com.zqv1.app", home + "/Group Containers/QW12ER34TY.com.zqv1.app",
                                              home + "/Application Scripts/com.zqv1.app", home + "/containers/org.kit.plugin"};
    for (const std::string p : {"/A/Editor.app", "/A/Pane.prefPane", "/A/Kit.framework", "/A/Driver.kext", "/A/plain"})
        root.mkdir(p);
    for (const auto& p : containers) root.mkdir(p);
    for (const char* p : {"/A/Containers/Editor.app", "/Users/a/Library/Containers/com.x/Data/Applications/Tool.app"})
        root.mkdir(p);
    root.write("/A/file.app");
    struct Case {
        std::string path;
        bool package, app;
    } cases[] = {{"/A/Editor.app", true, true},
                 {"/A/Pane.prefPane", true, false},
                 {"/A/Kit.framework", false, false},
                 {"/A/Driver.kext", true, false},
                 {"/A/plain", false, false},
                 {"/A/file.app", false, false},
                 {containers[0], false, false},
                 {containers[1], false, false},
                 {containers[2], false, false},
                 {containers[3], false, false},
                 {"/A/Containers/Editor.app", true, true},
                 {"/Users/a/Library/Containers/com.x/Data/Applications/Tool.app", true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(isPackage(c.path), c.package) << c.path;
        EXPECT_EQ(isApplication(c.path), c.app) << c.path;
    }
    for (const auto& p : containers) EXPECT_TRUE(isContainerFolder(p)) << p;
}

TEST(Files, EnumerationIsOrderedAndSkips) {
    TempRoot root;
    root.write("/L/b/x.txt");
    root.write("/L/a/Thing.app/Contents/Info.plist");
    root.write("/L/a/.hidden");
    root.write("/L/c.txt");
    DirectoryEnumerator::Options opts;
    opts.skipPackageDescendants = true;
    opts.skipHiddenFiles = true;
    DirectoryEnumerator e("/L", opts);
    std::vector<std::string> seen;
    while (auto item = e.next()) {
        seen.push_back(item->path + ":" + std::to_string(item->level));
        if (item->name == "b") e.skipDescendants();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"/L/a:1", "/L/a/Thing.app:2", "/L/b:1", "/L/c.txt:1"}));
}

TEST(Files, EnumerationByTheListingsKindsMatchesAnExaminedOne) {
    TempRoot root;
    root.write("/L/b/x.txt", std::string(5000, 'x'));
    root.write("/L/a/Thing.app/Contents/Info.plist", "plist");
    root.write("/L/a/.hidden", "h");
    root.write("/L/c.txt", "c");
    root.symlink("/L/link", "/L/b");
    setFolderLinkCountForTesting("/L/b", 2);
    struct ForgetLinkCount {
        ~ForgetLinkCount() { setFolderLinkCountForTesting("/L/b", 1); }
    } forget;
    struct Seen {
        std::string path;
        int level;
        FileType type;
        uint64_t linkCount;
        uint64_t allocated;
        bool hidden;
        bool operator==(const Seen&) const = default;
    };
    auto walk = [](DirectoryEnumerator::Options options) {
        std::vector<Seen> seen;
        DirectoryEnumerator e("/L", options);
        while (auto item = e.next())
            seen.push_back(Seen{item->path, item->level, item->info.type, item->info.linkCount,
                                item->info.isDirectory() ? 0 : item->info.allocatedSize, item->info.hidden});
        return seen;
    };
    const auto examined = walk({});
    ASSERT_EQ(examined.size(), 9u);
    // Folders by their kind: every entry as examined, files with their sizes.
    DirectoryEnumerator::Options foldersByKind;
    foldersByKind.foldersByKind = true;
    EXPECT_EQ(walk(foldersByKind), examined);
    // Paths of folders only: the same, but a file, a link or any other entry
    // has no path (its name alone).
    foldersByKind.pathsOfFoldersOnly = true;
    auto named = walk(foldersByKind);
    ASSERT_EQ(named.size(), examined.size());
    for (size_t i = 0; i < named.size(); ++i) {
        Seen expected = examined[i];
        if (expected.type != FileType::Directory) expected.path.clear();
        EXPECT_EQ(named[i], expected) << examined[i].path;
    }
    // Every entry by its kind: the same entries, kinds, link counts of
    // folders and hidden marks; nothing measured.
    DirectoryEnumerator::Options kindOnly;
    kindOnly.kindOnly = true;
    auto kinds = walk(kindOnly);
    ASSERT_EQ(kinds.size(), examined.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        Seen expected = examined[i];
        expected.allocated = 0;
        if (expected.type != FileType::Directory) expected.linkCount = 1;
        EXPECT_EQ(kinds[i], expected) << examined[i].path;
    }
    kindOnly.foldersOnly = true;
    std::vector<std::string> folders;
    for (const auto& s : walk(kindOnly)) folders.push_back(s.path);
    EXPECT_EQ(folders, (std::vector<std::string>{"/L/a", "/L/a/Thing.app", "/L/a/Thing.app/Contents", "/L/b"}));
}

// With the root folder removed while its descriptor is held, "/" still
// answers as a folder but nothing can be made in it: making a folder fails
// with the error met, with or without the folders above it, and ends.
TEST(Files, MakingFoldersInARemovedRootFailsAndEnds) {
    TempRoot root;
    ASSERT_TRUE(createDirectory("/kept").ok());  // the root's descriptor is held from here on
    std::filesystem::remove_all(root.physical());
    for (const char* path : {"/a", "/a/b/c", "/kept/x"}) {
        for (bool withIntermediates : {true, false}) {
            auto made = createDirectory(path, withIntermediates);
            ASSERT_FALSE(made.ok()) << path;
            EXPECT_EQ(made.error().code, ENOENT) << path;
        }
    }
}

TEST(Files, AtomicWriteCreateMoveRemove) {
    TempRoot root;
    ASSERT_TRUE(createDirectory("/x/y/z").ok());
    EXPECT_TRUE(createDirectory("/x/y/z").ok());
    ASSERT_TRUE(writeFileAtomically("/x/y/z/f", "one").ok());
    ASSERT_TRUE(writeFileAtomically("/x/y/z/f", "two").ok());
    EXPECT_EQ(*readFile("/x/y/z/f"), "two");
    EXPECT_EQ(*contentsOfDirectory("/x/y/z"), std::vector<std::string>{"f"});  // no temporary left behind
    EXPECT_FALSE(writeFileAtomically("/missing/f", "x").ok());
    ASSERT_TRUE(moveItem("/x/y/z/f", "/x/g").ok());
    EXPECT_FALSE(fileExists("/x/y/z/f"));
    auto trashed = trashItem("/x/g", "/Users/tester/.Trash");
    ASSERT_TRUE(trashed.ok());
    EXPECT_EQ(*trashed, "/Users/tester/.Trash/g");
    ASSERT_TRUE(writeFileAtomically("/x/g", "again").ok());
    EXPECT_EQ(*trashItem("/x/g", "/Users/tester/.Trash"), "/Users/tester/.Trash/g 2");
    ASSERT_TRUE(removeItem("/x").ok());
    EXPECT_FALSE(fileExists("/x"));
    auto err = readFile("/x/none");
    ASSERT_FALSE(err.ok());
    EXPECT_EQ(err.error().code, ENOENT);
}

TEST(Files, ReadingAnythingButAFileFailsAtOnce) {
    TempRoot root;
    root.mkdir("/Users/tester/Library/LaunchAgents");
    // A pipe named like a property list: nobody writes to it, so a reader
    // that waits would wait for ever.
    ASSERT_EQ(::mkfifo(root.phys("/Users/tester/Library/LaunchAgents/pipe.plist").c_str(), 0644), 0);
    EXPECT_FALSE(readFile("/Users/tester/Library/LaunchAgents/pipe.plist").ok());
    EXPECT_FALSE(readPropertyList("/Users/tester/Library/LaunchAgents/pipe.plist").ok());
}

TEST(Files, RemovingALockedFileReportsThePermissionError) {
    TempRoot root;
    root.write("/x/locked.txt", "keep");
    ASSERT_TRUE(setFileFlags("/x/locked.txt", kUserImmutableFlag).ok());
    auto removed = removeItem("/x/locked.txt");
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error().code, EPERM);
    EXPECT_TRUE(fileInfo("/x/locked.txt")->immutable);
    EXPECT_TRUE(fileExists("/x/locked.txt"));

    ASSERT_TRUE(setFileFlags("/x/locked.txt", 0).ok());
    EXPECT_FALSE(fileInfo("/x/locked.txt")->immutable);
    EXPECT_TRUE(removeItem("/x").ok());
}

TEST(Files, TheTrashTakesItemsAsTheyAreAndRefusesWhatIsLocked) {
    TempRoot root;
    const std::string trash = "/Users/tester/.Trash";
    // No Trash yet: made, for the user alone.
    root.write("/x/a.txt", "a");
    EXPECT_EQ(*trashItem("/x/a.txt", trash), trash + "/a.txt");
    EXPECT_EQ(std::filesystem::status(root.phys(trash)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // A link goes as the link; its target stays where it is.
    root.write("/x/target.txt", "t");
    root.symlink("/x/link", "target.txt");
    EXPECT_EQ(*trashItem("/x/link", trash), trash + "/link");
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(root.phys(trash + "/link"))));
    EXPECT_TRUE(fileExists("/x/target.txt"));
    EXPECT_EQ(trashItem("/x/none", trash).error().code, ENOENT);

    // A locked item, a locked folder around it, and a locked Trash all keep it.
    for (const std::string& locked : std::vector<std::string>{"/x/b.txt", "/x", trash}) {
        root.write("/x/b.txt", "b");
        ASSERT_TRUE(setFileFlags(locked, kUserImmutableFlag).ok()) << locked;
        auto refused = trashItem("/x/b.txt", trash);
        ASSERT_FALSE(refused.ok()) << locked;
        EXPECT_EQ(refused.error().code, EPERM) << locked;
        EXPECT_TRUE(fileExists("/x/b.txt")) << locked;
        ASSERT_TRUE(setFileFlags(locked, 0).ok());
    }
    EXPECT_EQ(*trashItem("/x/b.txt", trash), trash + "/b.txt");
}

TEST(Files, PrivateTemporaryFolder) {
    TempRoot root;
    const std::string& tmp = temporaryDirectory();
    struct stat st {};
    ASSERT_EQ(::stat(toPhysical(tmp).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(lastPathComponent(tmp).rfind("brisqo-", 0), 0u);
}

// A killed run's private temporary folder is swept by a later run: only a
// folder named and marked as this layer makes them, of this user, whose maker
// no longer runs; nothing else under such a name is opened or followed.
TEST(Files, TemporaryFoldersOfEndedRunsAreSweptByTheirNameAndMarkOnly) {
    namespace fs = std::filesystem;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    // Read while it is a zombie; reaped, it has ended.
    auto childStart = processStartTime(child);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(childStart.has_value());
    const auto selfStart = processStartTime(::getpid());
    ASSERT_TRUE(selfStart.has_value());
    const std::string ended = std::to_string(child) + " " + std::to_string(*childStart) + "\n";
    const std::string alive = std::to_string(::getpid()) + " " + std::to_string(*selfStart) + "\n";

    // This process's own folder carries its mark.
    std::ifstream ownMark(temporaryDirectory() + "/.brisqo-run");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ownMark), std::istreambuf_iterator<char>()), alive);

    const fs::path host = fs::path(temporaryDirectory()) / "host";
    auto folder = [&](const std::string& name, const std::string& mark) {
        fs::create_directories(host / name / "script");
        std::ofstream(host / name / "script" / "args") << "x";
        if (!mark.empty()) std::ofstream(host / name / ".brisqo-run") << mark;
    };
    folder("brisqo-Ab12Cd", ended);
    folder("brisqo-Ef34Gh", alive);
    folder("brisqo-Ij56Kl", "");
    folder("brisqo-Ab12Cd3", ended);
    folder("brisqo-Ab-2Cd", ended);
    folder("other-Ab12Cd", ended);
    folder("linked", ended);
    fs::create_directory_symlink("linked", host / "brisqo-Mn78Op");
    std::ofstream(host / "brisqo-Qr90St") << ended;
    fs::create_directories(host / "brisqo-Uv12Wx");
    ASSERT_EQ(::mkfifo((host / "brisqo-Uv12Wx" / ".brisqo-run").c_str(), 0600), 0);
    std::vector<std::string> kept = {"brisqo-Ab-2Cd", "brisqo-Ab12Cd3", "brisqo-Ef34Gh", "brisqo-Ij56Kl",
                                     "brisqo-Mn78Op", "brisqo-Qr90St", "brisqo-Uv12Wx", "linked", "other-Ab12Cd"};
    if (::geteuid() == 0) {
        folder("brisqo-Yz34Ab", ended);
        for (const auto& entry : fs::recursive_directory_iterator(host / "brisqo-Yz34Ab"))
            ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::lchown((host / "brisqo-Yz34Ab").c_str(), 65534, 65534), 0);
        kept.push_back("brisqo-Yz34Ab");  // another user's
    }
    std::sort(kept.begin(), kept.end());

    EXPECT_EQ(removeTemporaryFoldersOfEndedRuns(host.string()), 1);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(host)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, kept);
    EXPECT_TRUE(fs::exists(host / "linked" / "script" / "args"));
    fs::remove_all(host);
}

TEST(Paths, Helpers) {
    EXPECT_EQ(normalizePath("/a//b/./c/../d/"), "/a/b/d");
    EXPECT_EQ(normalizePath("/../.."), "/");
    // Paths that are nearly normal: only the dot components go.
    for (const auto& [path, normal] : std::vector<std::pair<std::string, std::string>>{
             {"/", "/"}, {"/a/.b/..c/c..", "/a/.b/..c/c.."}, {"/a/b/", "/a/b"}, {"/a/b/.", "/a/b"},
             {"/a/b/..", "/a"}, {"//a", "/a"}, {"/a/./b", "/a/b"}, {"a/b", "a/b"}})
        EXPECT_EQ(normalizePath(path), normal) << path;
    EXPECT_EQ(appendPathComponent("/Users/a", "/.Trash"), "/Users/a/.Trash");
    EXPECT_EQ(appendPathComponent("/", "Applications"), "/Applications");
    EXPECT_EQ(lastPathComponent("/a/b.app/"), "b.app");
    EXPECT_EQ(deletingLastPathComponent("/a"), "/");
    EXPECT_EQ(pathExtension("/a/b.tar.gz"), "gz");
    EXPECT_EQ(pathExtension("/a/.hidden"), "");
    EXPECT_EQ(deletingPathExtension("/a/b.app"), "/a/b");
    EXPECT_EQ(pathComponents("/a/b"), (std::vector<std::string>{"/", "a", "b"}));
    EXPECT_EQ(resolveLinkTarget("/a/b/link", "../c"), "/a/c");
}
