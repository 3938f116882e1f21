// The file operations against a tree that tries to send them out of the root:
// links planted on the way, relative paths, folders swapped for links while an
// operation runs. Every case runs twice: with openat2, and resolving one
// component at a time as on a kernel without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/Metadata.h"
#include "platform/Root.h"
#include "platform/UserDatabase.h"
#include "platform/UserDefaults.h"
#include "support/TempRoot.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A real folder of this machine, outside any root, with a few files that a
// path escaping the root would reach.
class OutsideFolder {
public:
    OutsideFolder() {
        std::string tmpl = (fs::temp_directory_path() / "brisqo-outside-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        m_path = fs::canonical(tmpl).string();
        for (const char* name : {"victim", "moved", "f"}) std::ofstream(m_path + "/" + name) << "theirs";
        fs::create_directory(m_path + "/folder");
        std::ofstream(m_path + "/folder/inner") << "theirs";
        m_before = listing();
    }
    ~OutsideFolder() { fs::remove_all(m_path); }
    const std::string& path() const { return m_path; }
    // Every name below the folder with its contents.
    std::set<std::string> listing() const {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(m_path)) {
            std::string entry = e.path().string().substr(m_path.size());
            if (e.is_regular_file()) {
                std::ifstream in(e.path());
                entry += "=" + std::string(std::istreambuf_iterator<char>(in), {});
            }
            out.insert(entry);
        }
        return out;
    }
    bool untouched() const { return listing() == m_before; }

private:
    std::string m_path;
    std::set<std::string> m_before;
};

class FileOperationsInRoot : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { setOpenat2DisabledForTesting(GetParam()); }
    void TearDown() override { setOpenat2DisabledForTesting(false); }
};

INSTANTIATE_TEST_SUITE_P(Resolution, FileOperationsInRoot, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ComponentByComponent" : "Openat2"; });

mode_t modeOf(const std::string& physical) {
    struct stat st {};
    return ::lstat(physical.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST_P(FileOperationsInRoot, LinksLeavingTheRootLeadNowhereOutside) {
    OutsideFolder outside;
    TempRoot root;
    // The same Mac paths inside the tree, so that a link resolved in the root finds them there.
    root.write(outside.path() + "/f", "ours");
    root.symlink("/Users/tester/Abs", outside.path());                      // an absolute Mac path
    root.symlink("/Users/tester/Climb", "../../../../../../../../.." + outside.path());
    root.symlink("/Users/tester/Dangling", outside.path() + "/victim");     // not in the tree
    root.symlink("/Users/tester/Loop", "/Users/tester/Loop");

    for (const std::string base : {"/Users/tester/Abs", "/Users/tester/Climb"}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(*readFile(base + "/f"), "ours");  // the tree's file, not the machine's
        EXPECT_FALSE(readFile(base + "/victim").ok());
        EXPECT_FALSE(isReadable(base + "/victim"));
        EXPECT_FALSE(resolvedPhysicalPath(base + "/victim", true));
        EXPECT_FALSE(removeItem(base + "/victim").ok());
        EXPECT_FALSE(removeItem(base + "/folder").ok());
        EXPECT_FALSE(moveItem(base + "/moved", "/Users/tester/got").ok());
        EXPECT_FALSE(setModificationDate(base + "/victim", fromUnixSeconds(1)).ok());
        EXPECT_FALSE(setLastUsedDate(base + "/victim", fromUnixSeconds(1)));
        // What is made lands in the tree.
        ASSERT_TRUE(writeFileAtomically(base + "/new", "x").ok());
        ASSERT_TRUE(createDirectory(base + "/made/deeper").ok());
        ASSERT_TRUE(createSymbolicLink(base + "/link", "/etc").ok());
        ASSERT_TRUE(copyItem("/etc/passwd", base + "/copy").ok());
        EXPECT_TRUE(fs::exists(root.phys(outside.path() + "/new")));
        EXPECT_TRUE(fs::is_directory(root.phys(outside.path() + "/made/deeper")));
        for (const char* made : {"/new", "/made", "/link", "/copy"}) ASSERT_TRUE(removeItem(base + made).ok());
    }
    // A link at the item itself: followed only inside the root.
    EXPECT_FALSE(fileExists("/Users/tester/Dangling"));
    EXPECT_FALSE(isReadable("/Users/tester/Dangling"));
    EXPECT_FALSE(isWritable("/Users/tester/Dangling"));
    EXPECT_FALSE(resolvedPhysicalPath("/Users/tester/Dangling", true));
    EXPECT_FALSE(openItem("/Users/tester/Dangling", O_RDONLY, true).ok());
    EXPECT_EQ(openItem("/Users/tester/Loop", O_RDONLY, true).error().code, ELOOP);
    auto resolved = resolvedPhysicalPath("/Users/tester/Abs/f", true);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(*resolved, fs::canonical(root.phys(outside.path() + "/f")).string());
    EXPECT_TRUE(outside.untouched());
}

TEST_P(FileOperationsInRoot, RelativePathsAreRefused) {
    OutsideFolder outside;
    TempRoot root;
    root.write("/Applications/Editor.app/Contents/Info.plist", "x");
    // A relative path would be taken from the working folder, on this machine.
    const fs::path cwd = fs::current_path();
    fs::current_path(outside.path());
    for (const std::string path :
         {std::string("victim"), std::string("./f"), "../" + fs::path(outside.path()).filename().string() + "/f", std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(toPhysical(path), "");
        EXPECT_FALSE(fileInfo(path));
        EXPECT_FALSE(fileExists(path));
        EXPECT_FALSE(isReadable(path));
        EXPECT_EQ(readFile(path).error().code, EINVAL);
        EXPECT_FALSE(contentsOfDirectory(path).ok());
        EXPECT_FALSE(removeItem(path).ok());
        EXPECT_FALSE(writeFileAtomically(path, "x").ok());
        EXPECT_FALSE(resolvedPhysicalPath(path, false));
    }
    fs::current_path(cwd);
    EXPECT_TRUE(outside.untouched());
    EXPECT_EQ(logicalPathFromOutside("/Applications//Editor.app/./Contents/.."), "/Applications/Editor.app");
    EXPECT_EQ(logicalPathFromOutside("../outside"), std::nullopt);
    EXPECT_EQ(logicalPathFromOutside(std::string("/App\0lications", 13)), std::nullopt);
    EXPECT_EQ(logicalPathFromOutside(""), std::nullopt);
}

TEST_P(FileOperationsInRoot, OnlyTheBundleItselfKeepsItsRealPath) {
    OutsideFolder outside;
    TempRoot root;
    const std::string bundle = outside.path() + "/Tool.app";
    fs::create_directories(bundle + "/Contents");
    std::ofstream(bundle + "/Contents/Info.plist") << "real";
    root.write(outside.path() + "/f", "ours");
    setMainBundleFolder(bundle);
    EXPECT_EQ(*readFile(bundle + "/Contents/Info.plist"), "real");
    EXPECT_EQ(*readFile(bundle + "/./Contents/../Contents/Info.plist"), "real");
    // Climbing out of the bundle after its own path lands in the tree.
    EXPECT_EQ(toPhysical(bundle + "/../f"), root.physical() + outside.path() + "/f");
    EXPECT_EQ(*readFile(bundle + "/../f"), "ours");
    EXPECT_EQ(toPhysical(bundle + "x/Contents"), root.physical() + bundle + "x/Contents");
    // A home folder that starts with the bundle's path and climbs: the
    // preferences are written in the tree, not beside the bundle.
    root.write("/etc/passwd", "tester:*:" + std::to_string(::getuid()) + ":1::" + bundle + "/../../home:/bin/sh\n");
    const std::string home = fs::path(outside.path()).parent_path().string() + "/home";
    EXPECT_EQ(homeDirectory(), home);
    UserDefaults defaults("com.example.Escape");
    defaults.setObject("key", PlistValue("value"));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(fs::exists(root.phys(home + "/Library/Preferences/com.example.Escape.plist")));
    EXPECT_FALSE(fs::exists(home));
    setMainBundleFolder("");
    EXPECT_TRUE(outside.untouched() || !fs::exists(outside.path() + "/Library"));
}

TEST(UserDatabase, AHomeThatIsNotAnAbsolutePathIsNone) {
    TempRoot root("appleseed");
    const std::string uid = std::to_string(::getuid());
    struct Case {
        const char* home;
        const char* expected;
    } cases[] = {
        {"/Users/appleseed", "/Users/appleseed"},
        {"/Users//appleseed/./", "/Users/appleseed"},
        {"../../outside", "/Users/appleseed"},
        {"Users/appleseed", "/Users/appleseed"},
        {"", "/Users/appleseed"},
    };
    for (const auto& c : cases) {
        root.write("/etc/passwd", "appleseed:*:" + uid + ":1::" + c.home + ":/bin/sh\n");
        EXPECT_EQ(homeDirectory(), c.expected) << c.home;
    }
}

TEST_P(FileOperationsInRoot, AtomicWritesReplaceTheNameAndKeepTheMode) {
    TempRoot root;
    const std::string prefs = "/Users/tester/Library/Preferences";
    root.mkdir(prefs);
    root.write("/Users/tester/Documents/target.plist", "keep");
    root.symlink(prefs + "/com.example.Planted.plist", "/Users/tester/Documents/target.plist");
    // A link at the file's own name is replaced, never written through.
    ASSERT_TRUE(writeFileAtomically(prefs + "/com.example.Planted.plist", "new").ok());
    EXPECT_FALSE(isSymbolicLink(prefs + "/com.example.Planted.plist"));
    EXPECT_EQ(*readFile(prefs + "/com.example.Planted.plist"), "new");
    EXPECT_EQ(*readFile("/Users/tester/Documents/target.plist"), "keep");
    EXPECT_EQ(*contentsOfDirectory(prefs), std::vector<std::string>{"com.example.Planted.plist"});

    const mode_t oldMask = ::umask(022);
    struct Case {
        std::string path;
        std::optional<uint32_t> mode;
        mode_t umask;
        mode_t expected;
    } cases[] = {
        {prefs + "/private.plist", std::nullopt, 022, 0600},        // the user's Library: private
        {"/Users/tester/Library/Caches/c", std::nullopt, 0, 0600},
        {"/Users/Shared/report.txt", std::nullopt, 022, 0644},      // elsewhere
        {"/Users/Shared/masked.txt", std::nullopt, 077, 0600},      // less the umask
        {prefs + "/shared.plist", 0644, 022, 0644},                  // the caller says it is shared
    };
    for (const auto& c : cases) {
        root.mkdir(deletingLastPathComponent(c.path));
        ::umask(c.umask);
        ASSERT_TRUE(writeFileAtomically(c.path, "x", c.mode).ok()) << c.path;
        EXPECT_EQ(modeOf(root.phys(c.path)), c.expected) << c.path;
    }
    // A file that is there keeps its own mode, whatever the umask.
    ::umask(077);
    ::chmod(root.phys("/Users/Shared/report.txt").c_str(), 0664);
    ASSERT_TRUE(writeFileAtomically("/Users/Shared/report.txt", "again").ok());
    EXPECT_EQ(modeOf(root.phys("/Users/Shared/report.txt")), 0664u);
    ::umask(oldMask);

    // The preferences themselves: private, and in place of a planted link.
    root.symlink(prefs + "/com.example.Prefs.plist", "/Users/tester/Documents/target.plist");
    UserDefaults defaults("com.example.Prefs");
    defaults.setObject("key", PlistValue("value"));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(modeOf(root.phys(prefs + "/com.example.Prefs.plist")), 0600u);
    EXPECT_EQ(*readFile("/Users/tester/Documents/target.plist"), "keep");
}

// A thread swaps a folder of the tree with a link to a folder outside it,
// again and again, while the operations work below that folder. Whatever
// moment the swap hits, nothing outside changes.
TEST_P(FileOperationsInRoot, ASwapRaceFindsNothingOutsideTheRoot) {
    OutsideFolder outside;
    TempRoot root;
    root.mkdir("/race/dir");
    root.symlink("/race/alt", "../../../../../../../../.." + outside.path());
    const int realFolder = ::open(root.phys("/race/dir").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(realFolder, 0);
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    const std::string a = root.phys("/race/dir"), b = root.phys("/race/alt");
    std::thread swapper([&] {
        while (!stop.load(std::memory_order_relaxed))
            if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    });
    auto plant = [&](const char* name) {
        int fd = ::openat(realFolder, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    };
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3); ++i) {
        plant("victim");
        plant("moved");
        ::mkdirat(realFolder, "folder", 0755);
        plant("folder/inner");
        (void)removeItem("/race/dir/victim");
        (void)removeItem("/race/dir/folder");
        (void)writeFileAtomically("/race/dir/f", "ours");
        (void)moveItem("/race/dir/moved", "/race/moved-out");
        (void)removeItem("/race/moved-out");
        (void)moveItem("/race/dir/f", "/race/dir/g");
        (void)removeItem("/race/dir/g");
        (void)createDirectory("/race/dir/made", false);
        (void)createSymbolicLink("/race/dir/link", "/etc");
        (void)removeItem("/race/dir/made");
        (void)removeItem("/race/dir/link");
    }
    stop = true;
    swapper.join();
    ::close(realFolder);
    EXPECT_GT(swaps.load(), 100);
    EXPECT_TRUE(outside.untouched());
}

TEST(Files, CopiesKeepHolesAndFailAsValues) {
    TempRoot root;
    root.mkdir("/Big");
    const std::string big = root.phys("/Big/sparse.dmg");
    constexpr off_t kSize = off_t(1) << 40;  // 1 TiB, nearly all of it a hole
    {
        int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0640);
        ASSERT_GE(fd, 0);
        bool sparse = ::ftruncate(fd, kSize) == 0 && ::lseek(fd, 0, SEEK_HOLE) == 0;
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "middle", 6, kSize / 2), 6);
        ::close(fd);
        if (!sparse) GTEST_SKIP() << "no sparse files here";
    }
    ASSERT_TRUE(copyItem("/Big", "/Copy").ok());
    auto info = fileInfo("/Copy/sparse.dmg");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, uint64_t(kSize));
    EXPECT_LT(info->allocatedSize, uint64_t(64) << 20);
    EXPECT_EQ(info->mode, 0640u);
    int fd = ::open(root.phys("/Copy/sparse.dmg").c_str(), O_RDONLY);
    char buf[6] = {};
    EXPECT_EQ(::pread(fd, buf, 4, 0), 4);
    EXPECT_EQ(std::string(buf, 4), "head");
    EXPECT_EQ(::pread(fd, buf, 6, kSize / 2), 6);
    EXPECT_EQ(std::string(buf, 6), "middle");
    ::close(fd);

    // Links are copied as links; an existing target is left alone.
    root.symlink("/Big/link", "/etc/passwd");
    ASSERT_TRUE(copyItem("/Big/link", "/Copy/link").ok());
    EXPECT_EQ(readLink("/Copy/link"), "/etc/passwd");
    auto exists = copyItem("/Big/sparse.dmg", "/Copy/sparse.dmg");
    ASSERT_FALSE(exists.ok());
    EXPECT_EQ(exists.error().code, EEXIST);
    EXPECT_EQ(fileInfo("/Copy/sparse.dmg")->size, uint64_t(kSize));
    // A source that is gone fails and leaves nothing behind.
    EXPECT_FALSE(copyItem("/Big/none", "/Copy/none").ok());
    EXPECT_FALSE(fileInfo("/Copy/none"));
}

namespace {
// Runs f on a thread with a small stack, as a recursion per level would overflow.
template <class F>
void onSmallStack(F f) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        (*static_cast<F*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &f), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}
}  // namespace

TEST(Files, RemovingAVeryDeepFolderNeedsNeitherStackNorManyDescriptors) {
    // In memory where the machine has it: a disk takes long to drop 15,000 folders.
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
    TempRoot root;
    if (oldTmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else ::unsetenv("TMPDIR");
    root.mkdir("/Deep");
    constexpr int kDepth = 15000;
    {
        int fd = ::open(root.phys("/Deep").c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < kDepth; ++i) {
            ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
            int sub = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
            if (i % 1000 == 0) ::close(::openat(sub, "file", O_WRONLY | O_CREAT, 0644));
            ::close(fd);
            fd = sub;
        }
        ::close(fd);
    }
    rlimit old {};
    ::getrlimit(RLIMIT_NOFILE, &old);
    rlimit low = old;
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 256);
    ::setrlimit(RLIMIT_NOFILE, &low);
    Result<void> removed = Error::posix(EINVAL, "not run");
    onSmallStack([&] { removed = removeItem("/Deep"); });
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_TRUE(removed.ok()) << (removed.ok() ? "" : removed.error().message);
    EXPECT_FALSE(fs::exists(root.phys("/Deep")));
}

TEST(Files, TheTemporaryFolderIsTheHostsNotTheTrees) {
    OutsideFolder elsewhere;
    TempRoot root;
    // A link planted at the tree's /tmp leads elsewhere: the folder is not made there.
    root.symlink("/tmp", elsewhere.path());
    const std::string tmp = temporaryDirectory();
    const char* env = std::getenv("TMPDIR");
    const std::string host = env && env[0] == '/' && fs::is_directory(env) ? normalizePath(env) : "/tmp";
    EXPECT_EQ(tmp.rfind(host + "/brisqo-", 0), 0u) << tmp;
    EXPECT_EQ(modeOf(tmp), 0700u);
    // Its logical path is its real one: files written there are in the host folder.
    ASSERT_TRUE(writeFileAtomically(tmp + "/script.sh", "#!/bin/bash\n").ok());
    EXPECT_TRUE(fs::exists(tmp + "/script.sh"));
    EXPECT_TRUE(removeItem(tmp + "/script.sh").ok());
    auto itself = fileInfo(tmp, false);  // the folder itself, looked up in the host's folder
    ASSERT_TRUE(itself);
    EXPECT_TRUE(itself->isDirectory());
    EXPECT_EQ(itself->mode, 0700u);
    EXPECT_TRUE(elsewhere.untouched());
    EXPECT_FALSE(fs::exists(root.physical() + tmp));
}

TEST(Files, AToolsOwnResourcesComeFromItsRealFolder) {
    // The test program is a tool outside any bundle: its resources lie beside it.
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const std::string folder = fs::path(exe).parent_path().string();
    const std::string name = "brisqo-resource-" + std::to_string(::getpid());
    std::ofstream(folder + "/" + name + ".txt") << "real";
    {
        TempRoot root;
        root.write(folder + "/" + name + ".txt", "planted in the tree");
        auto bundle = Bundle::mainBundle();
        ASSERT_TRUE(bundle);
        auto path = bundle->pathForResource(name, "txt");
        ASSERT_TRUE(path);
        EXPECT_EQ(*readFile(*path), "real");
    }
    fs::remove(folder + "/" + name + ".txt");
}
