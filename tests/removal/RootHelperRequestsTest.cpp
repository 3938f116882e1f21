// The privileged helper against another process of the user. The helper runs
// as root for a tree; the attacker is an ordinary user (uid 1000) holding a
// copy of the program's end of the channel, which is all it would get by
// copying the program's descriptors. Whatever it sends, root does only the
// tree's operations in their places: no script text can be sent, and every
// path, job, process and knowledge-base script is checked.
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RootHelperSession.h"
#include "platform/FileFlags.h"
#include "platform/ProcessTable.h"
#include "removal/RootHelperProtocol.h"
#include "support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kUser = 1000;
using Request = RootHelperProtocol::Request;
using Op = RootHelperProtocol::Operation;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry of a host folder with its owner, mode and content.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        out[it->path()] = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) +
                          (S_ISREG(st.st_mode) ? " " + readAll(it->path()) : std::string());
    }
    return out;
}

// Runs `body` in a child process of the user (uid and gid 1000, no groups)
// and waits for it; the child uses prepared data and system calls only.
template <class Body>
int asTheUser(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

bool writeAll(int fd, const char* p, size_t n) {
    while (n) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool readAllBytes(int fd, char* p, size_t n) {
    while (n) {
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

std::string frame(const std::string& message) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((message.size() >> shift) & 0xFF));
    return out + message;
}

class RootHelperRequests : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root: the helper runs as root, the attacker as uid 1000";
        std::string tmpl = (fs::temp_directory_path() / "brisqo-outside-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(tmpl.data()));
        outside = tmpl;
        ASSERT_EQ(::chmod(outside.c_str(), 0755), 0);
        std::ofstream(outside + "/secret") << "root's";
        ASSERT_EQ(::chmod((outside + "/secret").c_str(), 0600), 0);
        ASSERT_EQ(::chmod(root.physical().c_str(), 0755), 0);
    }
    void TearDown() override {
        std::error_code ec;
        if (!outside.empty()) fs::remove_all(outside, ec);
    }

    // The replies to the messages, sent in order by a process of the user
    // that holds a copy of the channel.
    std::vector<std::optional<RootHelperProtocol::Reply>> sendAsTheUser(RootHelperSession& helper,
                                                                        const std::vector<std::string>& messages) {
        std::vector<std::string> frames;
        for (const auto& m : messages) frames.push_back(frame(m));
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        const int channel = helper.channel();
        static char buffer[1 << 20];
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(out[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) ::_exit(90);
            for (const auto& f : frames) {
                char header[4];
                if (!writeAll(channel, f.data(), f.size()) || !readAllBytes(channel, header, 4)) ::_exit(91);
                const uint32_t n = (uint32_t(uint8_t(header[0])) << 24) | (uint32_t(uint8_t(header[1])) << 16) |
                                   (uint32_t(uint8_t(header[2])) << 8) | uint8_t(header[3]);
                if (n > sizeof buffer || !readAllBytes(channel, buffer, n)) ::_exit(92);
                if (!writeAll(out[1], header, 4) || !writeAll(out[1], buffer, n)) ::_exit(93);
            }
            ::_exit(0);
        }
        ::close(out[1]);
        std::string replies;
        char chunk[65536];
        ssize_t n = 0;
        while ((n = ::read(out[0], chunk, sizeof chunk)) > 0) replies.append(chunk, static_cast<size_t>(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::vector<std::optional<RootHelperProtocol::Reply>> out_;
        size_t at = 0;
        while (at + 4 <= replies.size()) {
            const uint32_t len = (uint32_t(uint8_t(replies[at])) << 24) | (uint32_t(uint8_t(replies[at + 1])) << 16) |
                                 (uint32_t(uint8_t(replies[at + 2])) << 8) | uint8_t(replies[at + 3]);
            out_.push_back(RootHelperProtocol::decodeReply(std::string_view(replies).substr(at + 4, len)));
            at += 4 + len;
        }
        return out_;
    }

    TempRoot root{"tester"};
    std::string outside;
};

TEST_F(RootHelperRequests, AnotherProcessOfTheUserWithTheChannelGetsNothingDoneOutsideTheOperationsPlaces) {
    const std::string home = root.home();
    root.write(home + "/Docs/item", "mine");
    root.write(home + "/Library/LaunchDaemons/evil.plist", "<plist/>");
    root.write("/Library/LaunchDaemons/users.plist", "<plist/>");
    ASSERT_EQ(::chown(root.phys("/Library/LaunchDaemons/users.plist").c_str(), kUser, kUser), 0);
    // A link of root's in a folder of root's: its absolute target counts
    // from the tree's root, so it never leads out.
    ASSERT_EQ(::symlink(outside.c_str(), root.phys("/Library/escape").c_str()), 0);
    // A knowledge base the user wrote himself, with a script for root.
    root.write(home + "/Library/Application Support/Brisqo/auth.cer", "not signed");
    root.write(home + "/Library/Application Support/Brisqo/auth.cer.sig", std::string(64, 'x'));
    // A program outside the tree keeps running.
    pid_t sleeper = -1;
    {
        char* argv[] = {const_cast<char*>("/bin/sleep"), const_cast<char*>("60"), nullptr};
        ASSERT_EQ(::posix_spawn(&sleeper, "/bin/sleep", nullptr, nullptr, argv, environ), 0);
    }
    std::optional<uint64_t> sleeperStart;
    for (int i = 0; i < 3000 && !sleeperStart; ++i) {
        std::error_code ec;
        if (fs::read_symlink("/proc/" + std::to_string(sleeper) + "/exe", ec).string().ends_with("sleep"))
            sleeperStart = platform::processStartTime(sleeper);
    }
    ASSERT_TRUE(sleeperStart);
    const auto outsideBefore = snapshot(outside);

    auto request = [](Op op, std::vector<std::string> paths = {}) {
        Request r;
        r.id = 1;
        r.operation = op;
        r.paths = std::move(paths);
        return r;
    };
    struct Case {
        const char* name;
        std::string message;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, Request r) { cases.push_back({name, RootHelperProtocol::encode(r)}); };
    // Script text is not a thing that can be sent: the earlier kind of request is malformed.
    std::string script(1, '\x02');
    const std::string text = "touch " + outside + "/PWNED";
    script += std::string(8, '\0') + frame(text) + std::string(9, '\0');
    cases.push_back({"script text", script});
    add("a parent step", request(Op::Remove, {home + "/../../" + outside.substr(1) + "/secret"}));
    add("a relative path", request(Op::Remove, {"tmp/secret"}));
    add("an absolute link of root's", request(Op::Remove, {"/Library/escape/secret"}));
    add("the tree itself", request(Op::Remove, {"/"}));
    add("the program's own state", request(Op::Remove, {"/.brisqo"}));
    Request trash = request(Op::MoveToTrash, {home + "/Docs/item"});
    trash.trashFolder = "/Library";
    add("a Trash that is not one", trash);
    Request flags = request(Op::ClearFlags, {home + "/Docs/item"});
    flags.flags = 0xFFFFFFFF;
    add("flags that are not immutable flags", flags);
    Request volume = request(Op::MakeVolumeTrash);
    volume.name = "../Users";
    add("a volume that is not one", volume);
    add("a job file outside the job folders", request(Op::LoadJob, {home + "/Library/LaunchDaemons/evil.plist"}));
    add("a job file the user may change", request(Op::LoadJob, {"/Library/LaunchDaemons/users.plist"}));
    Request userDomain = request(Op::UnloadJob);
    userDomain.name = "com.example.job";
    userDomain.domain = RootHelperProtocol::JobDomain::User;
    add("the user's own job domain", userDomain);
    Request label = request(Op::UnloadJob);
    label.name = "-w; touch PWNED";
    add("a label that is not one", label);
    Request init = request(Op::EndProcesses);
    init.processes = {{1, platform::processStartTime(1).value_or(0)}};
    add("the first process", init);
    Request host = request(Op::EndProcesses);
    host.processes = {{sleeper, *sleeperStart}};
    add("a program outside the tree", host);
    Request unsigned_ = request(Op::RunKnowledgeBaseScript);
    unsigned_.script = {true, home + "/Library/Application Support/Brisqo/auth.cer", "bi:com.example.app", false, 0};
    add("a knowledge base without the publisher's signature", unsigned_);
    Request other = unsigned_;
    other.script.file = "/Library/escape/secret";
    add("a file that is no stored knowledge base", other);
    Request embedded = request(Op::RunKnowledgeBaseScript);
    embedded.script = {false, "", "bi:com.example.not-in-the-base", true, 0};
    add("a place the knowledge base does not have", embedded);

    RootHelperSession helper(root.physical());
    std::vector<std::string> messages;
    for (const auto& c : cases) messages.push_back(c.message);
    const auto replies = sendAsTheUser(helper, messages);
    ASSERT_EQ(replies.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(replies[i]);
        const auto& reply = *replies[i];
        const bool nothingDone = !reply.performed || reply.status != 0;
        EXPECT_TRUE(nothingDone) << logText(reply) << reply.message;
        const std::string said = logText(reply) + reply.message;
        EXPECT_TRUE(said.find("refused") != std::string::npos || said.find("malformed") != std::string::npos ||
                    said.find("cannot") != std::string::npos)
            << said;
    }
    EXPECT_EQ(snapshot(outside), outsideBefore);
    EXPECT_EQ(readAll(root.phys(home + "/Docs/item")), "mine");
    EXPECT_EQ(::kill(sleeper, 0), 0) << "a program outside the tree was ended";
    EXPECT_FALSE(fs::exists(root.phys("/PWNED")));
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);

    // The same channel still serves the operations in their places.
    auto done = helper.send(request(Op::Remove, {home + "/Docs/item"}));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->performed);
    EXPECT_EQ(done->status, 0) << logText(*done);
    EXPECT_FALSE(fs::exists(root.phys(home + "/Docs/item")));
}

// launchctl loads the very job file the helper checked: once the helper has
// the tree open, the user puts a tree of his own at the tree's path, with
// his job at the checked file's name. Root still loads the genuine job.
TEST_F(RootHelperRequests, AJobFileIsLoadedAsCheckedThoughTheTreesPathNowLeadsElsewhere) {
    const std::string job = "/Library/LaunchDaemons/com.acme.genuine.plist";
    const auto jobText = [](const char* label) {
        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Label</key>"
                           "<string>") + label + "</string></dict></plist>\n";
    };
    root.write(job, jobText("com.acme.genuine"));
    for (const char* folder : {"/Library", "/Library/LaunchDaemons"}) ASSERT_EQ(::chmod(root.phys(folder).c_str(), 0755), 0);
    ASSERT_EQ(::chmod(root.phys(job).c_str(), 0644), 0);
    RootHelperSession helper(root.physical());
    ASSERT_TRUE(helper.send(Request{}));  // answered (nothing to remove): the helper has the tree open
    const std::string moved = outside + "/moved";
    ASSERT_EQ(::rename(root.physical().c_str(), moved.c_str()), 0);
    fs::create_directories(root.phys("/Library/LaunchDaemons"));
    {
        std::ofstream(root.phys(job)) << jobText("com.acme.planted");
    }
    ASSERT_EQ(::chown(root.phys(job).c_str(), kUser, kUser), 0);

    Request load;
    load.operation = Op::LoadJob;
    load.domain = RootHelperProtocol::JobDomain::System;
    load.paths = {job};
    auto reply = helper.send(load);
    helper.end();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->performed) << reply->message;
    EXPECT_EQ(reply->status, 0) << logText(*reply);
    std::string lists;
    for (const std::string& tree : {moved, root.physical()})
        lists += readAll(tree + "/private/var/db/com.quorvel.brisqo.launchd/system.plist");
    EXPECT_NE(lists.find("com.acme.genuine"), std::string::npos) << lists;
    EXPECT_EQ(lists.find("com.acme.planted"), std::string::npos) << lists;
}

// Root reads and writes the simulated flags table through one descriptor,
// checked as the tree owner's: the owner swapping one of root's files into
// the table's place, while root waits for his lock, leaves it untouched.
TEST_F(RootHelperRequests, TheFlagsTableSwappedForARootFileLeavesTheRootFileUntouched) {
    const std::string home = root.home();
    root.write(home + "/target", "t");
    root.symlink(home + "/link", "target");
    // The tree is the user's; root made the table there, which is his too.
    ASSERT_EQ(::chown(root.physical().c_str(), kUser, kUser), 0);
    ASSERT_TRUE(platform::setFileFlags(home + "/link", platform::kUserImmutableFlag));
    const std::string table = root.physical() + "/.brisqo/flags";
    struct stat st {};
    ASSERT_EQ(::stat(table.c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, kUser) << "the table is the tree owner's";
    // One of root's files that happens to lie in the user's tree.
    const std::string rootsFile = root.physical() + "/roots-file";
    std::ofstream(rootsFile) << "root's";
    ASSERT_EQ(::chmod(rootsFile.c_str(), 0644), 0);
    ASSERT_EQ(::stat(rootsFile.c_str(), &st), 0);
    const ino_t rootsInode = st.st_ino;

    RootHelperSession helper(root.physical());
    // The user holds his table locked; once root waits for the lock, he
    // swaps root's file into the table's place and lets go.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::stat(table.c_str(), &st), 0);
    const std::string waiting = ":" + std::to_string(st.st_ino) + " ";
    const pid_t attacker = ::fork();
    if (attacker == 0) {
        ::close(ready[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) ::_exit(90);
        const int fd = ::open(table.c_str(), O_RDWR);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(91);
        if (::write(ready[1], "r", 1) != 1) ::_exit(92);
        static char locks[1 << 16];
        // Bounded only so that a file system whose lock list names other
        // inodes still ends: the swap then comes before root's read, which
        // root must refuse just the same.
        for (int round = 0; round < 10000; ++round) {
            const int l = ::open("/proc/locks", O_RDONLY);
            const ssize_t n = l >= 0 ? ::read(l, locks, sizeof locks - 1) : -1;
            if (l >= 0) ::close(l);
            if (n <= 0) break;
            locks[n] = '\0';
            bool rootWaits = false;
            for (char* line = locks; line && *line;) {
                char* end = std::strchr(line, '\n');
                if (end) *end = '\0';
                if (std::strstr(line, "->") && std::strstr(line, waiting.c_str())) rootWaits = true;
                line = end ? end + 1 : nullptr;
            }
            if (rootWaits) break;
            ::usleep(1000);
        }
        if (::rename(rootsFile.c_str(), table.c_str()) != 0) ::_exit(94);
        ::close(fd);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    Request clear;
    clear.operation = Op::ClearFlags;
    clear.flags = platform::kImmutableFlags;
    clear.paths = {home + "/link"};
    auto reply = helper.send(clear);
    int status = 0;
    ASSERT_EQ(::waitpid(attacker, &status, 0), attacker);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(reply);

    ASSERT_EQ(::stat(table.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, rootsInode);
    EXPECT_EQ(st.st_uid, 0u) << "root's file was handed to the user";
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(readAll(table), "root's");
}

}  // namespace
