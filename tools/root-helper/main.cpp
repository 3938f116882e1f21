// brisqo-root-helper: carries out the typed operations of one removal run as root.
//
// Started through the launcher command (pkexec) for one run, with its
// standard input and output one end of a socket pair whose other end only
// the program holds, and the program's pid as `--parent PID`. The first
// message names the tree (the virtual root); every later one is a request
// of a closed set (see RootHelperProtocol.h): the native file operations on
// paths of the tree (move to the user's Trash, remove, clear flags, make a
// volume's Trash), loading or removing a launchd job of the system domain,
// ending processes known by pid and start time, and running a knowledge-base
// script named by its place in the knowledge base, which the helper reads
// and checks itself. Each request's arguments are checked before anything
// is done; nothing the request carries is ever run as a program or as
// shell text.
//
// The user it works for is the real user of the program that started it
// (its parent, which must also be the other end of its channel), never a
// value of a request. It does not start for a parent
// that is being traced, and stops at the first request that finds it traced.
// It ends on end of input, or when its parent dies, after the request in
// progress. Every item acted on is logged in the reply, one line each, and
// the program writes the lines to the user's log.
//
// Run as `brisqo-root-helper --confine ...` the program is instead the
// confinement of a knowledge-base script (RootConfinement.h), for the
// helper's own scripts and for the ones the program runs as the user.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/TrustedSettings.h"
#include "knowledge/DataChangeCommon.h"
#include "knowledge/DataDecompressor.h"
#include "knowledge/KBXMLDocument.h"
#include "knowledge/KnowledgeBaseSignature.h"
#include "knowledge/KnowledgeBaseUpdater.h"
#include "knowledge/KnowledgeRecordRemovalScripts.h"
#include "platform/ChildProcess.h"
#include "platform/FileFlags.h"
#include "platform/LaunchdJobs.h"
#include "platform/ProcessTable.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "removal/RootConfinement.h"
#include "removal/RootFileOperations.h"
#include "removal/RootHelperProtocol.h"

namespace {

using Protocol = RootHelperProtocol;

volatile sig_atomic_t g_stop = 0;
void onStop(int) { g_stop = 1; }

constexpr const char* kSystemPath = "/usr/sbin:/usr/bin:/sbin:/bin";

bool writeNewFile(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return ::close(fd) == 0;
}

// The whole of an open regular file, up to `limit` bytes; closes it.
std::optional<std::string> readWhole(int fd, uint64_t limit) {
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= limit) {
        std::string data;
        char buffer[65536];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) data.append(buffer, static_cast<size_t>(n));
        if (n == 0 && data.size() <= limit) bytes = std::move(data);
    }
    ::close(fd);
    return bytes;
}

// Whether an item may be trusted by root: owned by root, written by no one else.
bool ownedByRootOnly(const std::string& path, bool followLink) {
    struct stat st {};
    if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return false;
    return st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string selfFolder() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

// The shims lie beside the helper. As root they are used only when the
// folder and every file in it are root's alone; otherwise the commands that
// need them are simply not found.
std::string shimsFolder() {
    const std::string self = selfFolder();
    if (self.empty()) return {};
    const std::string folder = self + "/shims";
    if (::geteuid() != 0) return folder;
    if (!ownedByRootOnly(folder, false)) {
        std::fprintf(stderr, "brisqo-root-helper: the command shims are not root's alone; not used\n");
        return {};
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // A link's own mode means nothing: its owner and its target count.
        struct stat link {};
        if (::lstat(entry.path().c_str(), &link) != 0 || link.st_uid != 0 ||
            !ownedByRootOnly(entry.path().string(), true)) {
            std::fprintf(stderr, "brisqo-root-helper: the command shims are not root's alone; not used\n");
            return {};
        }
    }
    return ec ? std::string() : folder;
}

// The bundle the helper belongs to (<X>.app for <X>.app/Contents/Helpers/),
// or nothing.
std::optional<std::string> ownBundle() {
    const std::filesystem::path helpers = selfFolder();
    if (helpers.filename() != "Helpers" || helpers.parent_path().filename() != "Contents") return std::nullopt;
    return helpers.parent_path().parent_path().string();
}

// The real uid and gid of a process, from its status.
bool realIds(pid_t pid, uid_t& uid, gid_t& gid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool haveUid = false, haveGid = false;
    while (std::getline(status, line)) {
        unsigned long value = 0;
        if (std::sscanf(line.c_str(), "Uid: %lu", &value) == 1) {
            uid = static_cast<uid_t>(value);
            haveUid = true;
        } else if (std::sscanf(line.c_str(), "Gid: %lu", &value) == 1) {
            gid = static_cast<gid_t>(value);
            haveGid = true;
        }
    }
    return haveUid && haveGid;
}

struct Context {
    std::string root;  // host path; "" for the machine's own root
    // The root's folder with its links resolved ("" when that cannot be
    // read): how the kernel names the programs inside it.
    std::string resolvedRoot;
    uid_t uid = 0;
    gid_t gid = 0;
    pid_t parent = 0;
    std::string workFolder;
    std::string shims;
    std::vector<std::string> environment;
    std::optional<RootFileOperations> files;
};

// The descriptor number at which a child receives the file it is to read.
constexpr int kHandedOnDescriptor = 3;

// Runs the command and waits for it, even when told to stop: the request in
// progress always finishes. Its exit status, 128 plus the signal, or -1 when
// it could not start.
int spawnAndWait(std::vector<std::string> arguments, const Context& context, const std::string& folder,
                 std::vector<platform::ChildDescriptor> handedOn = {}) {
    platform::ChildSpawn spawn;
    spawn.arguments = std::move(arguments);
    spawn.environment = context.environment;
    spawn.workingDirectory = folder;
    // Nothing of the helper's channel reaches the child: its input and
    // output are empty.
    spawn.descriptors = {platform::ChildDescriptor::nullDevice(STDIN_FILENO, O_RDONLY),
                         platform::ChildDescriptor::nullDevice(STDOUT_FILENO, O_WRONLY)};
    spawn.descriptors.insert(spawn.descriptors.end(), handedOn.begin(), handedOn.end());
    const platform::Result<pid_t> started = platform::spawnChild(spawn);
    if (!started) return -1;
    int status = 0;
    while (::waitpid(*started, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Adds the reply's log lines, one per item, while they stay within what the
// program reads (kMaxLog bytes and kMaxItems lines in all). From the first
// line that does not fit on, the items are only counted, and finish() ends
// the log with one line that says how many were not logged; room for that
// line is kept from the start.
class LogLines {
public:
    explicit LogLines(std::vector<std::string>& lines) : m_lines(lines) {}
    void add(std::string line) {
        if (m_left == 0 && line.size() <= Protocol::kMaxLog - kCountLineRoom - m_bytes &&
            m_lines.size() + 1 < Protocol::kMaxItems) {
            m_bytes += line.size();
            m_lines.push_back(std::move(line));
        } else {
            ++m_left;
        }
    }
    void finish() {
        if (m_left)
            m_lines.push_back("... " + std::to_string(m_left) + (m_left == 1 ? " more item" : " more items") +
                              " not logged: the log of one request is full");
        m_left = 0;
    }

private:
    static constexpr size_t kCountLineRoom = 128;
    std::vector<std::string>& m_lines;
    size_t m_bytes = 0;
    size_t m_left = 0;
};

Protocol::Reply refused(Protocol::Reply reply, std::string why) {
    reply.performed = false;
    reply.message = why.starts_with("refused") ? std::move(why) : "refused, " + std::move(why);
    return reply;
}

// --- file operations ---

Protocol::Reply fileOperation(const Protocol::Request& request, const Context& context) {
    Protocol::Reply reply;
    reply.id = request.id;
    const std::string name(Protocol::operationName(request.operation));
    if (request.paths.empty()) return refused(reply, "no path");
    if (request.operation == Protocol::Operation::ClearFlags &&
        (request.flags == 0 || (request.flags & ~platform::kImmutableFlags) != 0))
        return refused(reply, "not immutable flags");
    bool all = true;
    LogLines log(reply.log);
    for (const std::string& path : request.paths) {
        RootFileOperations::Outcome outcome;
        switch (request.operation) {
        case Protocol::Operation::MoveToTrash: outcome = context.files->moveToTrash(path, request.trashFolder); break;
        case Protocol::Operation::Remove: outcome = context.files->remove(path); break;
        default: outcome = context.files->clearFlags(path, request.flags); break;
        }
        all = all && outcome.done;
        // The path as it is: a name with a newline and one with a space in
        // its place are two names, and their lines must differ.
        log.add(name +
                (request.operation == Protocol::Operation::ClearFlags
                     ? std::string(request.flags & platform::kSystemImmutableFlag ? " schg" : "") +
                           (request.flags & platform::kUserImmutableFlag ? " uchg" : "")
                     : std::string()) +
                " " + path + ": " + outcome.detail);
    }
    log.finish();
    reply.performed = true;
    reply.status = all ? 0 : 1;
    return reply;
}

// --- launchd jobs ---

bool isAcceptableLabel(std::string_view label) {
    if (label.empty() || label.size() > 1024 || label.front() == '-') return false;
    for (char c : label)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

Protocol::Reply jobOperation(const Protocol::Request& request, const Context& context) {
    Protocol::Reply reply;
    reply.id = request.id;
    // The user's own domain is the user's to change: root works only on the system's.
    if (request.domain != Protocol::JobDomain::System) return refused(reply, "only the system domain is root's");
    if (context.shims.empty()) return refused(reply, "no launchctl to run");
    std::vector<std::string> command{context.shims + "/launchctl"};
    std::string subject;
    int jobFile = -1;
    if (request.operation == Protocol::Operation::LoadJob) {
        if (request.paths.size() != 1) return refused(reply, "not one job file");
        const std::string& file = request.paths[0];
        std::string why;
        if (!RootFileOperations::isAcceptablePath(file, why)) return refused(reply, why);
        const std::string folder = file.substr(0, file.rfind('/'));
        if (folder != "/Library/LaunchAgents" && folder != "/Library/LaunchDaemons")
            return refused(reply, "not a job file of the system's job folders: " + file);
        // What launchctl reads is what was checked: the file and every
        // folder on its way are root's alone, and launchctl gets the file
        // opened then, never a path that could lead elsewhere by now.
        jobFile = context.files->openRootsAlone(file, why);
        if (jobFile < 0) return refused(reply, why + ": " + file);
        command.insert(command.end(), {"load", "-wF", "/dev/fd/" + std::to_string(kHandedOnDescriptor)});
        subject = file;
    } else {
        if (!isAcceptableLabel(request.name)) return refused(reply, "not a job label");
        command.insert(command.end(), {"remove", request.name});
        subject = request.name;
    }
    std::vector<platform::ChildDescriptor> handedOn;
    if (jobFile >= 0) handedOn.push_back(platform::ChildDescriptor::copy(jobFile, kHandedOnDescriptor));
    const int status = spawnAndWait(command, context, context.workFolder, std::move(handedOn));
    if (jobFile >= 0) ::close(jobFile);
    if (status < 0) {
        reply.message = "cannot start launchctl";
        return reply;
    }
    reply.performed = true;
    reply.status = status;
    reply.log = {std::string(Protocol::operationName(request.operation)) + " system " + subject + ": exit status " +
                 std::to_string(status)};
    return reply;
}

// --- processes ---

std::optional<uint64_t> startTimeOf(pid_t pid, bool& zombie) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return std::nullopt;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    uint64_t value = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 3) zombie = field == "Z";
        if (i == 22) {
            value = std::strtoull(field.c_str(), nullptr, 10);
            return value;
        }
    }
    return std::nullopt;
}

bool isInsideRoot(const std::string& path, const std::string& root) {
    return root.empty() || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// A process still the one named: its start time matches and it is not a
// zombie. Checked after its pidfd was opened, so the pidfd is that process.
bool stillTheOne(const Protocol::Process& process) {
    bool zombie = false;
    auto start = startTimeOf(process.pid, zombie);
    return start && *start == process.startTime && !zombie;
}

Protocol::Reply endProcesses(const Protocol::Request& request, const Context& context) {
    Protocol::Reply reply;
    reply.id = request.id;
    if (request.processes.empty()) return refused(reply, "no process");
    struct Target {
        Protocol::Process process;
        int pidfd = -1;
    };
    std::vector<Target> targets;
    bool refusedAny = false;
    LogLines log(reply.log);
    for (const auto& process : request.processes) {
        std::string why;
        int pidfd = -1;
        if (process.pid <= 1 || process.pid == ::getpid() || process.pid == context.parent) {
            why = "refused, not a process root may end for the run";
        } else if ((pidfd = static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0))) < 0) {
            why = "already gone";
        } else if (!stillTheOne(process)) {
            why = "already gone (the pid names another process now)";
        } else {
            // Only the run's applications: a program inside the tree.
            std::error_code ec;
            const std::string executable =
                std::filesystem::read_symlink("/proc/" + std::to_string(process.pid) + "/exe", ec).string();
            // The kernel names the program with the root's links resolved:
            // the tree counts by either spelling of its folder.
            if (ec ||
                !(isInsideRoot(executable, context.root) ||
                  (!context.resolvedRoot.empty() && isInsideRoot(executable, context.resolvedRoot))) ||
                !stillTheOne(process))
                why = "refused, its program is not inside the tree";
        }
        if (!why.empty()) {
            if (pidfd >= 0) ::close(pidfd);
            refusedAny = refusedAny || why.starts_with("refused");
            log.add("end-process " + std::to_string(process.pid) + ": " + why);
            continue;
        }
        targets.push_back({process, pidfd});
    }
    auto signalAll = [&](int signal) {
        bool any = false;
        for (auto& t : targets) {
            if (t.pidfd < 0 || !stillTheOne(t.process)) continue;
            any = true;
            if (signal) ::syscall(SYS_pidfd_send_signal, t.pidfd, signal, nullptr, 0);
        }
        return any;
    };
    if (signalAll(SIGTERM)) {
        for (int i = 0; i < 20 && signalAll(0); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        signalAll(SIGKILL);
    }
    for (auto& t : targets) {
        log.add("end-process " + std::to_string(t.process.pid) + ": ended");
        ::close(t.pidfd);
    }
    log.finish();
    reply.performed = true;
    reply.status = refusedAny ? 1 : 0;
    return reply;
}

// --- knowledge-base scripts ---

// The publisher's key as the helper's own bundle names it, else the built-in one.
std::optional<std::string> publisherKey() {
    std::string text(KnowledgeBaseSignature::kDefaultPublicKey);
    if (auto bundle = ownBundle()) {
        const std::string path = *bundle + "/Contents/Resources/" + std::string(kTrustedSettingsResourceName) + ".plist";
        if (auto settings = platform::readPropertyListDictionary(path))
            if (auto key = platform::plistString(*settings, KnowledgeBaseSignature::kPublicKeySettingKey)) text = *key;
    }
    auto key = KnowledgeBaseSignature::decodeBase64(text);
    if (!key || key->size() != KnowledgeBaseSignature::kPublicKeySize) return std::nullopt;
    return key;
}

// The script's text from the knowledge base the place names, read and
// checked here; or why not.
std::optional<std::string> knowledgeBaseScript(const Protocol::ScriptPlace& place, const Context& context,
                                               std::string& why) {
    constexpr uint64_t kLimit = KnowledgeBaseUpdater::kMaximumKnowledgeBaseSize;
    std::optional<std::string> stored;
    if (place.downloaded) {
        // The user's data folder: trusted only through the publisher's signature.
        const size_t slash = place.file.rfind('/');
        if (slash == std::string::npos || place.file.substr(slash + 1) != "auth.cer") {
            why = "not a stored knowledge base: " + place.file;
            return std::nullopt;
        }
        stored = readWhole(context.files->openForReading(place.file, why), kLimit);
        auto signature = readWhole(context.files->openForReading(place.file + ".sig", why), 1024);
        auto key = publisherKey();
        if (!stored || !signature || !key || !KnowledgeBaseSignature::verifyData(*stored, *signature, *key)) {
            why = "the downloaded knowledge base cannot be read or its signature does not match";
            return std::nullopt;
        }
    } else {
        // The embedded one is part of the helper's own installation, trusted
        // as root only when root alone may change it.
        auto bundle = ownBundle();
        const std::string resources = bundle ? *bundle + "/Contents/Resources" : std::string();
        const std::string file = resources + "/auth.cer";
        if (!bundle || (::geteuid() == 0 && (!ownedByRootOnly(resources, false) || !ownedByRootOnly(file, false)))) {
            why = "the embedded knowledge base is not the helper's own, root's alone";
            return std::nullopt;
        }
        stored = readWhole(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK), kLimit);
        if (!stored) {
            why = "the embedded knowledge base cannot be read";
            return std::nullopt;
        }
    }
    auto plain = DataDecompressor::decompressData(*stored);
    std::unique_ptr<KBXMLDocument> document;
    if (plain) {
        document = KBXMLDocument::initWithData(*plain);
        DataChangeCommon::wipe(*plain);
    }
    if (!document) {
        why = "the knowledge base cannot be read";
        return std::nullopt;
    }
    auto scripts = KnowledgeRecordRemovalScripts::fromDocument(*document, place.domain, place.preremoval);
    if (!scripts || place.index >= scripts->scripts().size()) {
        why = "no such script in the knowledge base";
        return std::nullopt;
    }
    const CustomRemovalScript& script = scripts->scripts()[place.index];
    if (!script.usesPrivileges()) {
        why = "the knowledge base does not give that script administrator rights";
        return std::nullopt;
    }
    return script.content();
}

Protocol::Reply runKnowledgeBaseScript(const Protocol::Request& request, const Context& context) {
    Protocol::Reply reply;
    reply.id = request.id;
    const std::string where = request.script.domain + (request.script.preremoval ? " preremoval " : " postremoval ") +
                              std::to_string(request.script.index) +
                              (request.script.downloaded ? " (downloaded)" : " (embedded)");
    std::string why;
    const std::optional<std::string> text = knowledgeBaseScript(request.script, context, why);
    if (!text) {
        reply = refused(reply, why);
        reply.log = {"knowledge-base script " + where + ": " + reply.message};
        return reply;
    }
    const std::string folder = context.workFolder + "/" + std::to_string(request.id);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (::mkdir(folder.c_str(), 0700) != 0 || !writeNewFile(folder + "/script.sh", *text + "\n")) {
        std::filesystem::remove_all(folder, ec);
        reply.message = "cannot copy the script";
        return reply;
    }
    // Only what the script may change stays within reach: the tree, or at
    // the machine's own root the folders of a Mac's layout that exist. The
    // confinement is this program itself, as the kernel holds it (a path to
    // it could have been swapped since it was started); where that cannot be
    // had nothing runs.
    const int self = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (self < 0) {
        std::filesystem::remove_all(folder, ec);
        reply.message = "cannot find the confinement";
        return reply;
    }
    constexpr int kSelfDescriptor = 3;
    std::vector<std::string> command = confinementCommand(::geteuid() == 0);
    command.push_back("/proc/self/fd/" + std::to_string(kSelfDescriptor));
    command.emplace_back(kConfineOption);
    if (context.root.empty())
        for (const std::string& place : machineRootWritablePlaces()) command.insert(command.end(), {std::string(kWritableOption), place});
    command.push_back(context.root.empty() ? std::string("/") : context.root);
    command.push_back(folder + "/script.sh");
    const int status = spawnAndWait(command, context, folder, {platform::ChildDescriptor::copy(self, kSelfDescriptor)});
    ::close(self);
    std::filesystem::remove_all(folder, ec);
    if (status == kConfinementFailedStatus) {
        reply.message = "the script cannot be confined here";
    } else if (status < 0) {
        reply.message = "cannot start the confinement";
    } else {
        reply.performed = true;
        reply.status = status;
    }
    reply.log = {"knowledge-base script " + where + " (confined): " +
                 (reply.performed ? "exit status " + std::to_string(status) : reply.message)};
    return reply;
}

// Whether the process is traced, or cannot be shown not to be: a tracer of
// the program could send requests in its name.
bool traced(pid_t pid) {
    const std::optional<pid_t> tracer = platform::processTracer(pid);
    return !tracer || *tracer != 0;
}

Protocol::Reply perform(const Protocol::Request& request, Context& context) {
    switch (request.operation) {
    case Protocol::Operation::MoveToTrash:
    case Protocol::Operation::Remove:
    case Protocol::Operation::ClearFlags: return fileOperation(request, context);
    case Protocol::Operation::MakeVolumeTrash: {
        Protocol::Reply reply;
        reply.id = request.id;
        const RootFileOperations::Outcome outcome = context.files->makeVolumeTrash(request.name);
        reply.performed = true;
        reply.status = outcome.done ? 0 : 1;
        reply.log = {"make-volume-trash " + request.name + ": " + outcome.detail};
        return reply;
    }
    case Protocol::Operation::LoadJob:
    case Protocol::Operation::UnloadJob: return jobOperation(request, context);
    case Protocol::Operation::EndProcesses: return endProcesses(request, context);
    case Protocol::Operation::RunKnowledgeBaseScript: return runKnowledgeBaseScript(request, context);
    }
    Protocol::Reply reply;
    reply.id = request.id;
    reply.message = "malformed request";
    return reply;
}

}  // namespace

int main(int argc, char** argv) {
    // The confinement of a knowledge-base script: no rights of its own, run
    // by whoever runs the script.
    if (argc >= 2 && argv[1] == kConfineOption) return runConfinement(std::vector<std::string>(argv + 2, argv + argc));
    pid_t parent = -1;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--parent") == 0) parent = static_cast<pid_t>(std::atol(argv[i + 1]));
    // Ends with the program: the signal comes when the thread that started
    // us ends; a parent already gone before the call is caught by the check.
    struct sigaction stop {};
    stop.sa_handler = onStop;  // no SA_RESTART: a blocked read returns
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGHUP, &stop, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Nothing of root's reaches another process of the user through this one.
    ::prctl(PR_SET_DUMPABLE, 0);
    if (parent <= 0 || ::getppid() != parent) return 3;
    // Its channel leads straight to that program: the other end of the
    // socket on its input and output is the process it was started for, not
    // one that sits between them and passes requests of its own on.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
        struct ucred peer {};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer ||
            peer.pid != parent) {
            std::fprintf(stderr, "brisqo-root-helper: refused, its channel does not lead to the program that started it\n");
            return 3;
        }
    }
    // Root acts for the program alone, never for a process tracing it (or
    // tracing the helper).
    if (traced(parent) || traced(::getpid())) {
        std::fprintf(stderr, "brisqo-root-helper: refused, the program that started it is being traced\n");
        return 3;
    }
    ::umask(077);

    Context context;
    context.parent = parent;
    // The user the run is for: the real ids of the program that started us.
    if (!realIds(parent, context.uid, context.gid)) return 3;

    std::string message;
    if (Protocol::readMessage(0, message) != Protocol::ReadStatus::Message) return 2;
    std::optional<Protocol::Hello> hello = Protocol::decodeHello(message);
    if (!hello || (!hello->root.empty() && hello->root.front() != '/')) return 2;
    context.root = hello->root == "/" ? std::string() : hello->root;
    while (context.root.size() > 1 && context.root.back() == '/') context.root.pop_back();
    if (!context.root.empty())
        if (char* real = ::realpath(context.root.c_str(), nullptr)) {
            context.resolvedRoot = real;
            std::free(real);
        }
    // The platform layer (the simulated flags) works on the same tree.
    if (context.root.empty()) ::unsetenv("BRISQO_ROOT");
    else ::setenv("BRISQO_ROOT", context.root.c_str(), 1);
    if (auto bundle = ownBundle()) platform::setMainBundleFolder(*bundle);
    std::optional<RootFileOperations> files = RootFileOperations::open(context.root, context.uid, context.gid);
    if (!files) return 4;
    context.files.emplace(std::move(*files));

    context.shims = shimsFolder();
    context.environment.push_back("PATH=" + (context.shims.empty() ? std::string(kSystemPath) : context.shims + ":" + kSystemPath));
    context.environment.push_back("BRISQO_ROOT=" + context.root);
    // The shims' log (a test's) only inside the tree; the shims open it there
    // themselves, never through a link.
    if (!hello->shimLog.empty()) {
        if (isInsideRoot(hello->shimLog, context.root) && !context.root.empty() &&
            platform::normalizePath(hello->shimLog) == hello->shimLog)
            context.environment.push_back("BRISQO_SHIM_LOG=" + hello->shimLog);
        else
            std::fprintf(stderr, "brisqo-root-helper: a shims' log outside the tree is not written\n");
    }
    context.environment.push_back("LC_ALL=C");
    // Tells the command stand-ins that they act with administrator rights.
    context.environment.push_back(std::string(platform::kPrivilegedEnvironmentMark) + "=1");
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) context.environment.push_back(std::string("HOME=") + pw->pw_dir);

    char workTemplate[] = "/tmp/brisqo-root-helper-XXXXXX";
    if (!::mkdtemp(workTemplate)) return 4;
    context.workFolder = workTemplate;

    while (!g_stop) {
        const Protocol::ReadStatus status = Protocol::readMessage(0, message, &g_stop);
        if (status != Protocol::ReadStatus::Message && status != Protocol::ReadStatus::TooLarge) break;
        Protocol::Reply reply;
        std::optional<Protocol::Request> request;
        if (status == Protocol::ReadStatus::Message) request = Protocol::decodeRequest(message);
        if (request && traced(context.parent)) {
            // A tracer came since: nothing more is done for this run.
            reply.id = request->id;
            reply = refused(reply, "the program is being traced");
            reply.log = {"the program is being traced: nothing more is done for it"};
            (void)Protocol::writeMessage(1, Protocol::encode(reply));
            break;
        }
        if (request) {
            reply = perform(*request, context);
            if (!reply.performed && reply.log.empty())
                reply.log = {std::string(Protocol::operationName(request->operation)) + ": " + reply.message};
        } else {
            reply.message = "malformed request";
            reply.log = {"a malformed request: nothing done"};
        }
        if (!Protocol::writeMessage(1, Protocol::encode(reply))) break;
        // Nothing of a message over the bound was read: what follows its
        // header cannot be told apart from a request.
        if (status == Protocol::ReadStatus::TooLarge) break;
    }
    std::error_code ec;
    std::filesystem::remove_all(context.workFolder, ec);
    return 0;
}
