// brisqo-root-helper: runs the program's root scripts, one request at a time.
//
// Started once per run through the launcher command (pkexec), with its
// standard input and output one end of a socket pair whose other end only
// the program holds, and the program's pid as `--parent PID`. Requests are
// structured (see RootHelperProtocol.h): the script's bytes, its argument
// array and the bytes of its argument files. The helper copies them into a
// 0700 folder of its own and runs `/bin/bash <copy> <arguments...>` with a
// fixed environment; it never runs shell text it was sent as a command line,
// and never runs or reads a file the user can write. It ends on end of
// input, or when its parent dies, after the request in progress.
//
// The file work of the root scripts (moving to a user's Trash, removing,
// clearing flags) is done natively, by descriptor: the scripts call this
// program again, through a descriptor of it that they inherit, as
// `--file-operation OPERATION ...` (removal/RootFileOperations.h). Every
// request and every file operation is logged in the reply, one line each,
// and the program writes the lines to the user's log.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/LaunchdJobs.h"
#include "removal/RootConfinement.h"
#include "removal/RootFileOperations.h"
#include "removal/RootHelperProtocol.h"

namespace {

volatile sig_atomic_t g_stop = 0;
// This program, open for the scripts to call its file operations.
int g_selfProgram = -1;
void onStop(int) { g_stop = 1; }

constexpr const char* kSystemPath = "/usr/sbin:/usr/bin:/sbin:/bin";

bool writeNewFile(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return ::close(fd) == 0;
}

// Whether an item may be trusted by root: owned by root, written by no one else.
bool ownedByRootOnly(const std::string& path, bool followLink) {
    struct stat st {};
    if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return false;
    return st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The shims lie beside the helper. As root they are used only when the
// folder and every file in it are root's alone; otherwise the commands that
// need them are simply not found.
std::string shimsFolder() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::string folder = (self.parent_path() / "shims").string();
    if (::geteuid() != 0) return folder;
    if (!ownedByRootOnly(folder, false)) {
        std::fprintf(stderr, "brisqo-root-helper: the command shims are not root's alone; not used\n");
        return {};
    }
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

// Runs the command and waits for it, even when told to stop: the request in
// progress always finishes. Its exit status, 128 plus the signal, or -1 when
// it could not start.
int spawnAndWait(std::vector<std::string> argvStrings, const std::vector<std::string>& environment,
                 const std::string& folder, int logFd = -1) {
    platform::ChildSpawn spawn;
    spawn.arguments = std::move(argvStrings);
    spawn.environment = environment;
    spawn.workingDirectory = folder;
    // Nothing of the helper's channel reaches the script: its input and
    // output are empty, and it gets only this program and the log.
    spawn.descriptors = {platform::ChildDescriptor::nullDevice(STDIN_FILENO, O_RDONLY),
                         platform::ChildDescriptor::nullDevice(STDOUT_FILENO, O_WRONLY)};
    if (g_selfProgram >= 0)
        spawn.descriptors.push_back(platform::ChildDescriptor::copy(g_selfProgram, RootHelperProtocol::kProgramDescriptor));
    if (logFd >= 0) spawn.descriptors.push_back(platform::ChildDescriptor::copy(logFd, RootHelperProtocol::kLogDescriptor));
    const platform::Result<pid_t> started = platform::spawnChild(spawn);
    if (!started) return -1;
    int status = 0;
    while (::waitpid(*started, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// The request's arguments for its log line: on one line, cut after a few
// hundred bytes.
std::string describeArguments(const std::vector<std::string>& arguments) {
    std::string text = "[";
    for (size_t i = 0; i < arguments.size() && text.size() < 400; ++i) {
        if (i) text += ' ';
        text += arguments[i];
    }
    if (text.size() > 400) text.resize(400);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text + (text.size() >= 400 ? "...]" : "]") + " (" + std::to_string(arguments.size()) + " arguments)";
}

RootHelperProtocol::Reply runRequest(const RootHelperProtocol::Run& run, const std::string& workFolder,
                                     const std::string& root, const std::vector<std::string>& environment) {
    RootHelperProtocol::Reply reply;
    reply.id = run.id;
    const std::string folder = workFolder + "/" + std::to_string(run.id);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (::mkdir(folder.c_str(), 0700) != 0) {
        reply.message = "cannot make the request folder";
        return reply;
    }
    std::vector<std::string> arguments = run.arguments;
    bool written = writeNewFile(folder + "/script.sh", run.script);
    for (size_t i = 0; written && i < run.files.size(); ++i) {
        const std::string copy = folder + "/arguments-" + std::to_string(i);
        written = writeNewFile(copy, run.files[i].bytes);
        arguments[run.files[i].index] = copy;
    }
    if (!written) {
        std::filesystem::remove_all(folder, ec);
        reply.message = "cannot copy the request";
        return reply;
    }
    std::vector<std::string> command{"/bin/bash", "--", folder + "/script.sh"};
    if (run.confineToRoot) {
        // Only the root tree stays writable; where that cannot be had (or
        // there is no root) nothing runs.
        const std::string confinement = folder + "/confine.sh";
        std::vector<std::string> probe = confinementCommand(::geteuid() == 0);
        for (const auto& a : {std::string("/bin/bash"), confinement, root, folder + "/probe.sh"}) probe.push_back(a);
        if (root.empty() || !writeNewFile(confinement, std::string(rootConfinementScript())) ||
            !writeNewFile(folder + "/probe.sh", "exit 0\n") || spawnAndWait(probe, environment, folder) != 0) {
            std::filesystem::remove_all(folder, ec);
            reply.message = "no private mount namespace for the root";
            reply.log = "script " + std::to_string(run.id) + ": not run, " + reply.message + "\n";
            return reply;
        }
        command = confinementCommand(::geteuid() == 0);
        for (const auto& a : {std::string("/bin/bash"), confinement, root, folder + "/script.sh"}) command.push_back(a);
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The file operations the script asks for add their lines here.
    const std::string logPath = folder + "/log";
    const int logFd = ::open(logPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int status = spawnAndWait(command, environment, folder, logFd);
    if (logFd >= 0) {
        char buffer[65536];
        ssize_t n = 0;
        off_t offset = 0;
        while (reply.log.size() < RootHelperProtocol::kMaxLog &&
               (n = ::pread(logFd, buffer, sizeof buffer, offset)) > 0) {
            reply.log.append(buffer, static_cast<size_t>(n));
            offset += n;
        }
        ::close(logFd);
        if (reply.log.size() > RootHelperProtocol::kMaxLog - 256) reply.log.resize(RootHelperProtocol::kMaxLog - 256);
    }
    if (status >= 0) {
        reply.performed = true;
        reply.status = status;
    } else {
        reply.message = "cannot start bash";
    }
    reply.log += "script " + std::to_string(run.id) + (run.confineToRoot ? " (confined)" : "") + " " +
                 describeArguments(run.arguments) + ": " +
                 (status >= 0 ? "exit status " + std::to_string(status) : reply.message) + "\n";
    std::filesystem::remove_all(folder, ec);
    return reply;
}

// The scripts' file operations: runs with the rights and the fixed
// environment of the script that called it.
int fileOperationMain(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 2, argv + argc);
    const char* root = std::getenv("BRISQO_ROOT");
    const bool logging = ::fcntl(RootHelperProtocol::kLogDescriptor, F_GETFD) >= 0;
    return RootFileOperations::perform(arguments, root ? root : "", [logging](const std::string& line) {
        std::string text = line;
        for (char& c : text)
            if (c == '\n') c = ' ';
        text += '\n';
        if (!logging || ::write(RootHelperProtocol::kLogDescriptor, text.data(), text.size()) < 0)
            std::fputs(text.c_str(), stderr);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], RootHelperProtocol::kFileOperationOption) == 0)
        return fileOperationMain(argc, argv);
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
    if (parent <= 0 || ::getppid() != parent) return 3;
    ::umask(077);

    std::string message;
    if (RootHelperProtocol::readMessage(0, message) != RootHelperProtocol::ReadStatus::Message) return 2;
    std::optional<RootHelperProtocol::Hello> hello = RootHelperProtocol::decodeHello(message);
    if (!hello) return 2;

    std::vector<std::string> environment;
    const std::string shims = shimsFolder();
    environment.push_back("PATH=" + (shims.empty() ? std::string(kSystemPath) : shims + ":" + kSystemPath));
    environment.push_back("BRISQO_ROOT=" + hello->root);
    if (!hello->shimLog.empty()) environment.push_back("BRISQO_SHIM_LOG=" + hello->shimLog);
    environment.push_back("LC_ALL=C");
    // Tells the command stand-ins that they act with administrator rights.
    environment.push_back(std::string(platform::kPrivilegedEnvironmentMark) + "=1");
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) environment.push_back(std::string("HOME=") + pw->pw_dir);
    // Kept away from the low numbers the scripts' descriptors take.
    if (int self = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC); self >= 0) {
        g_selfProgram = ::fcntl(self, F_DUPFD_CLOEXEC, 20);
        ::close(self);
    }
    environment.push_back(std::string(RootHelperProtocol::kFileOperationsVariable) + "=/proc/self/fd/" +
                          std::to_string(RootHelperProtocol::kProgramDescriptor));

    char workTemplate[] = "/tmp/brisqo-root-helper-XXXXXX";
    if (!::mkdtemp(workTemplate)) return 4;
    const std::string workFolder = workTemplate;

    while (!g_stop) {
        const RootHelperProtocol::ReadStatus status = RootHelperProtocol::readMessage(0, message, &g_stop);
        if (status == RootHelperProtocol::ReadStatus::End || status == RootHelperProtocol::ReadStatus::Failed) break;
        RootHelperProtocol::Reply reply;
        std::optional<RootHelperProtocol::Run> run;
        if (status == RootHelperProtocol::ReadStatus::Message) run = RootHelperProtocol::decodeRun(message);
        if (run) {
            reply = runRequest(*run, workFolder, hello->root, environment);
        } else {
            reply.message = "malformed request";
        }
        if (!RootHelperProtocol::writeMessage(1, RootHelperProtocol::encode(reply))) break;
    }
    std::error_code ec;
    std::filesystem::remove_all(workFolder, ec);
    return 0;
}
