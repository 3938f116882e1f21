#include "Shims.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/FileFlags.h"
#include "platform/FileManager.h"
#include "platform/LaunchdJobs.h"
#include "platform/ProcessTable.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/RunningApplications.h"
#include "platform/Text.h"
#include "platform/UserDatabase.h"

namespace shims {

namespace {

// A name or path in a line of standard error: its control characters are
// shown escaped, so that it can neither drive the reader's terminal nor
// break the line.
std::string said(std::string_view text) { return platform::escapedForTerminal(text); }

bool runsPrivileged() {
    const char* mark = std::getenv(std::string(platform::kPrivilegedEnvironmentMark).c_str());
    return mark && *mark;
}

// The log, opened for appending without following a link at its name. Under
// the privileged helper only a log inside the tree is written: every step
// resolved inside the tree, a regular file with one link that is the tree
// owner's (one made here is handed to him). -1 when it may not be written.
int openLog(const std::string& file) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (!runsPrivileged()) return ::open(file.c_str(), kFlags | O_CREAT, 0600);
    if (!platform::hasVirtualRoot()) return -1;
    const std::string root = platform::rootFolder();
    struct stat tree {};
    if (platform::normalizePath(file) != file || file.size() <= root.size() + 1 ||
        file.compare(0, root.size(), root) != 0 || file[root.size()] != '/' || ::stat(root.c_str(), &tree) != 0)
        return -1;
    auto parent = platform::openParentFolder(platform::toLogical(file));
    if (!parent) return -1;
    bool made = true;
    int fd = ::openat(parent->folder.get(), parent->name.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = ::openat(parent->folder.get(), parent->name.c_str(), kFlags);
    }
    struct stat st {};
    if (fd >= 0 && made && ::fchown(fd, tree.st_uid, tree.st_gid) != 0) {
        ::close(fd);
        return -1;
    }
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != tree.st_uid)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void appendLogLine(const nlohmann::json& record) {
    const char* file = std::getenv("BRISQO_SHIM_LOG");
    if (!file || !*file) return;
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    int fd = openLog(file);
    if (fd < 0) return;
    if (::write(fd, line.data(), line.size()) < 0) {}
    ::close(fd);
}

bool isIdentifier(std::string_view value) {
    if (value.empty()) return false;
    for (char c : value)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

}  // namespace

void logRequest(std::string_view tool, const std::vector<std::string>& args, const std::string* standardInput) {
    nlohmann::json record = {{"tool", tool}, {"args", args}, {"uid", ::getuid()}};
    if (standardInput) record["stdin"] = *standardInput;
    appendLogLine(record);
}

void logAction(std::string_view tool, std::string_view action, std::string_view path) {
    appendLogLine({{"tool", tool}, {"action", action}, {"path", path}, {"uid", ::getuid()}});
}

std::string absoluteHostPath(std::string_view hostPath) {
    std::string path(hostPath);
    if (path.empty() || path[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd)) return path;
        path = std::string(cwd) + "/" + path;
    }
    return path;
}

std::string logicalPathOf(std::string_view hostPath) {
    std::string path = absoluteHostPath(hostPath);
    if (path.empty() || path[0] != '/') return path;
    return platform::toLogical(platform::normalizePath(path));
}

// ---- chflags ------------------------------------------------------------------

int chflagsMain(const std::vector<std::string>& args) {
    bool onLink = false;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a.size() < 2 || a[0] != '-') break;
        for (size_t k = 1; k < a.size(); ++k) {
            if (a[k] == 'h') onLink = true;
            else if (a[k] == 'f' || a[k] == 'v') continue;
            else {
                std::cerr << "chflags: unsupported option -" << said(std::string(1, a[k])) << "\n";
                return 1;
            }
        }
    }
    if (i >= args.size()) {
        std::cerr << "usage: chflags [-h] flags file ...\n";
        return 1;
    }
    uint32_t set = 0, clear = 0;
    std::string word = args[i++];
    size_t start = 0;
    while (start <= word.size()) {
        size_t comma = word.find(',', start);
        std::string flag = word.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (flag == "uchg" || flag == "uimmutable") set |= platform::kUserImmutableFlag;
        else if (flag == "nouchg" || flag == "nouimmutable") clear |= platform::kUserImmutableFlag;
        else if (flag == "schg" || flag == "simmutable") set |= platform::kSystemImmutableFlag;
        else if (flag == "noschg" || flag == "nosimmutable") clear |= platform::kSystemImmutableFlag;
        else {
            std::cerr << "chflags: invalid flag: " << said(flag) << "\n";
            return 1;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (i < args.size() && args[i] == "--") ++i;
    if (i >= args.size()) {
        std::cerr << "usage: chflags [-h] flags file ...\n";
        return 1;
    }
    int status = 0;
    for (; i < args.size(); ++i) {
        std::string logical = logicalPathOf(args[i]);
        auto current = platform::fileFlags(logical, !onLink);
        if (!current) {
            std::cerr << "chflags: " << said(args[i]) << ": No such file or directory\n";
            status = 1;
            continue;
        }
        if (auto r = platform::setFileFlags(logical, (*current | set) & ~clear, !onLink); !r) {
            std::cerr << "chflags: " << said(args[i]) << ": " << said(r.error().message) << "\n";
            status = 1;
        }
    }
    return status;
}

// ---- defaults -------------------------------------------------------------------

int defaultsMain(const std::vector<std::string>& args) {
    if (args.size() != 3 || args[0] != "import") {
        std::cerr << "defaults: only \"defaults import DOMAIN FILE\" is available here\n";
        return 1;
    }
    const std::string& domain = args[1];
    if (!isIdentifier(domain)) {
        std::cerr << "defaults: not a domain: " << said(domain) << "\n";
        return 1;
    }
    std::string bytes;
    if (args[2] == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        // The program hands over a file of its private temporary folder,
        // which lies outside the tree: such a file is read where it is.
        const std::string host = platform::normalizePath(absoluteHostPath(args[2]));
        if (!platform::logicalPathInsideRoot(host))
            platform::addHostFolder(platform::deletingLastPathComponent(host));
        auto data = platform::readFile(logicalPathOf(host));
        if (!data) {
            std::cerr << "defaults: could not read " << said(args[2]) << "\n";
            return 1;
        }
        bytes = std::move(*data);
    }
    auto plist = platform::parsePropertyList(bytes);
    if (!plist || !plist->asDict()) {
        std::cerr << "defaults: " << said(args[2]) << " is not a property list of a domain\n";
        return 1;
    }
    // The domain's file is replaced whole. Whoever asks for the import holds
    // the file's FileChangeLock across it (the program's Dock editor does), so
    // the import itself takes no lock: it would wait for its own caller.
    std::string folder = platform::appendPathComponent(platform::homeDirectory(), "Library/Preferences");
    if (auto r = platform::createDirectory(folder); !r) {
        std::cerr << "defaults: " << said(r.error().message) << "\n";
        return 1;
    }
    if (auto r = platform::writePropertyList(platform::appendPathComponent(folder, domain + ".plist"), *plist); !r) {
        std::cerr << "defaults: " << said(r.error().message) << "\n";
        return 1;
    }
    return 0;
}

// ---- killall ----------------------------------------------------------------------

namespace {

std::optional<int> signalNamed(std::string name) {
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) return std::atoi(name.c_str());
    if (name.rfind("SIG", 0) == 0) name = name.substr(3);
    static const std::pair<const char*, int> names[] = {{"TERM", SIGTERM}, {"KILL", SIGKILL}, {"HUP", SIGHUP},
                                                       {"INT", SIGINT},   {"QUIT", SIGQUIT}, {"USR1", SIGUSR1},
                                                       {"USR2", SIGUSR2}, {"STOP", SIGSTOP}, {"CONT", SIGCONT}};
    for (const auto& [n, s] : names)
        if (name == n) return s;
    return std::nullopt;
}

std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

// A name matches a running application's localized name, or, as killall
// does on a Mac, the command name of any process of this user (or the last
// component of its executable argument).
int killallMain(const std::vector<std::string>& args) {
    int sig = SIGTERM;
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-s" && i + 1 < args.size()) {
            auto s = signalNamed(args[++i]);
            if (!s) return 1;
            sig = *s;
        } else if (a.size() > 1 && a[0] == '-' && a != "--") {
            auto s = signalNamed(a.substr(1));
            if (!s) {
                std::cerr << "killall: unknown signal " << said(a) << "\n";
                return 1;
            }
            sig = *s;
        } else if (a != "--") {
            names.push_back(a);
        }
    }
    if (names.empty()) {
        std::cerr << "usage: killall [-SIGNAL] name ...\n";
        return 1;
    }
    bool found = false;
    for (const auto& app : platform::runningApplications())
        for (const auto& n : names)
            if (app.localizedName == n) {
                if (platform::signalProcess(app.process, sig)) found = true;
                break;
            }
    DIR* proc = ::opendir("/proc");
    if (!proc) return 1;
    const uid_t me = ::getuid();
    const pid_t self = ::getpid();
    while (dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        if (!end || *end || pid <= 0 || pid == self) continue;
        std::string base = std::string("/proc/") + e->d_name;
        struct stat st {};
        if (::stat(base.c_str(), &st) != 0 || st.st_uid != me) continue;
        std::string comm = firstLine(base + "/comm");
        std::ifstream cmd(base + "/cmdline");
        std::string argv0;
        std::getline(cmd, argv0, '\0');
        std::string exeName = platform::lastPathComponent(argv0);
        for (const auto& n : names) {
            if (n == comm || n == exeName) {
                if (::kill(static_cast<pid_t>(pid), sig) == 0) found = true;
                break;
            }
        }
    }
    ::closedir(proc);
    if (!found) {
        std::cerr << "No matching processes belonging to you were found\n";
        return 1;
    }
    return 0;
}

namespace {

// "/dev/fd/N": the file a caller opened and handed on as descriptor N (the
// privileged helper, which checked that very file), not a path of the tree.
std::optional<int> handedOnDescriptor(std::string_view operand) {
    constexpr std::string_view kPrefix = "/dev/fd/";
    if (!operand.starts_with(kPrefix) || operand.size() == kPrefix.size() || operand.size() > kPrefix.size() + 4)
        return std::nullopt;
    int fd = 0;
    for (char c : operand.substr(kPrefix.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        fd = fd * 10 + (c - '0');
    }
    return fd > STDERR_FILENO ? std::optional<int>(fd) : std::nullopt;
}

// The job dictionary of a regular file open at the descriptor, read from its
// start; nothing for anything else.
std::optional<platform::PlistDict> jobFromDescriptor(int fd) {
    constexpr off_t kLimit = 1 << 20;  // far beyond any job file
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLimit) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(buffer, size_t(n));
        at += n;
        if (at > kLimit) return std::nullopt;
    }
    auto value = platform::parsePropertyList(bytes);
    if (!value || !value->asDict()) return std::nullopt;
    return *value->asDict();
}

}  // namespace

// Keeps the job list of the launchd stand-in: load adds the job of each file
// to the domain, unload (by file) and remove (by label) drop it. The domain
// is the system's under the privileged helper (its mark in the environment)
// and the user's otherwise; it is never chosen by uid.
int launchctlMain(const std::vector<std::string>& args) {
    const auto domain = runsPrivileged() ? platform::LaunchdDomain::System : platform::LaunchdDomain::User;
    const char* domainName = domain == platform::LaunchdDomain::System ? "system" : "user";
    if (args.empty()) {
        std::cerr << "usage: launchctl load|unload|remove ...\n";
        return 1;
    }
    const std::string& verb = args[0];
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (!optionsEnded && args[i] == "--") optionsEnded = true;
        else if (!optionsEnded && args[i].size() > 1 && args[i][0] == '-') continue;  // -w, -F, -wF
        else operands.push_back(args[i]);
    }
    if (operands.empty()) {
        std::cerr << "launchctl " << said(verb) << ": nothing given\n";
        return 1;
    }
    auto log = [&](std::string_view action, std::string_view what) {
        appendLogLine({{"tool", "launchctl"}, {"action", action}, {"domain", domainName}, {"target", what},
                       {"uid", ::getuid()}});
    };
    int status = 0;
    if (verb == "remove") {
        for (const auto& label : operands) {
            auto removed = platform::removeLaunchdJob(domain, label);
            log("remove", label);
            if (!removed) {
                // Not changed (the list held too long by another process):
                // the reason goes to whoever ran us.
                std::cerr << "launchctl remove: " << said(label) << ": " << said(removed.error().message) << "\n";
                status = 1;
            } else if (!*removed) {
                std::cerr << "launchctl remove: " << said(label) << ": No such process\n";
                status = 3;
            }
        }
        return status;
    }
    if (verb != "load" && verb != "unload") {
        std::cerr << "launchctl: unsupported subcommand " << said(verb) << "\n";
        return 1;
    }
    for (const auto& host : operands) {
        const std::optional<int> handedOn = handedOnDescriptor(host);
        const std::string logical = handedOn ? host : logicalPathOf(host);
        auto job = handedOn ? jobFromDescriptor(*handedOn) : platform::readPropertyListDictionary(logical);
        auto label = job ? platform::plistString(*job, "Label") : std::nullopt;
        if (!label || label->empty()) {
            // As launchd's own tool, unloading what is not there only warns:
            // removal scripts unload before they delete.
            std::cerr << "launchctl " << said(verb) << ": " << said(host) << ": no job with a label here\n";
            log(verb, logical);
            if (verb == "load") status = 1;
            continue;
        }
        log(verb, logical);
        if (verb == "load") {
            // Where it came from, as launchd knows it: never what the file says.
            job->erase(std::string(platform::kLaunchdJobFileKey));
            if (!handedOn) (*job)[std::string(platform::kLaunchdJobFileKey)] = logical;
            if (auto r = platform::addLaunchdJob(domain, *job); !r) {
                std::cerr << "launchctl load: " << said(host) << ": " << said(r.error().message) << "\n";
                status = 1;
            }
        } else if (auto r = platform::removeLaunchdJob(domain, *label); !r) {
            std::cerr << "launchctl unload: " << said(host) << ": " << said(r.error().message) << "\n";
            status = 1;
        }
    }
    return status;
}

// ---- sudo ------------------------------------------------------------------------

// Runs the command as the current user: it never raises rights.
int sudoMain(const std::vector<std::string>& args) {
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a.empty() || a[0] != '-') break;
        if (a == "-u" || a == "-g" || a == "-p" || a == "-C") ++i;  // options with a value
    }
    if (i >= args.size()) {
        std::cerr << "usage: sudo command\n";
        return 1;
    }
    std::vector<char*> argv;
    for (size_t k = i; k < args.size(); ++k) argv.push_back(const_cast<char*>(args[k].c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::cerr << "sudo: " << said(args[i]) << ": " << std::strerror(errno) << "\n";
    return 127;
}

int runShim(int argc, char** argv) {
    std::string name = platform::lastPathComponent(argc > 0 ? argv[0] : "");
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (name == "osascript") {
        std::string program(std::istreambuf_iterator<char>(std::cin), {});
        logRequest(name, args, &program);
        return osascriptMain(args, program);
    }
    logRequest(name, args, nullptr);
    if (name == "chflags") return chflagsMain(args);
    if (name == "defaults") return defaultsMain(args);
    if (name == "killall") return killallMain(args);
    if (name == "launchctl") return launchctlMain(args);
    if (name == "sudo") return sudoMain(args);
    std::cerr << "brisqo-shim: unknown command name " << said(name) << "\n";
    return 127;
}

}  // namespace shims
