/*
 * Records fatal signals and uncaught exceptions in a marker file and reads that file back at the
 * next launch. start runs setFallHandlers once; it opens the marker folder, loads the unwinder,
 * sets an alternate stack and installs the terminate and signal handlers, keeping the earlier
 * handlers in file-scope state. On a fault, fallSignalHandler or fallTerminateHandler chains the
 * earlier handler, calls writeMarker, which writes at most once per process through the pre-opened
 * folder descriptor, and ends the process. takeFallRecord parses the key=value lines up to
 * "frames:" and deletes the file whatever it held.
 */
#include "foundation/QuorvelFallManager.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <sstream>

#include "foundation/PathsGenerator.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

namespace {

constexpr const char* kMarkerName = "CrashMarker";
constexpr uint64_t kMarkerLimit = 256 * 1024;
// The frame array lives on the handler's stack: 64 pointers, 512 bytes on a 64-bit system, which
// fits the alternate stack.
constexpr int kMaxFrames = 64;

// The signals that end the program by a fault or a request to dump, by name
// where this system has them.
constexpr std::array kFallSignals = {
    SIGQUIT, SIGILL, SIGTRAP, SIGABRT,
#ifdef SIGEMT
    SIGEMT,
#endif
    SIGFPE,  SIGBUS, SIGSEGV, SIGSYS,  SIGXCPU, SIGXFSZ,
};

// State prepared at installation, read by the handlers.
struct sigaction g_previous[NSIG];
// Indexed by signal number. An entry is set only when sigaction succeeded and the earlier handler
// was not ours.
bool g_hasPrevious[NSIG] = {};
// Stays -1 until setFallHandlers opens the folder; while it is -1 writeMarker writes nothing, so a
// crash before start, or after a failed open, leaves no marker.
int g_markerFolder = -1;
// The exchange makes the first caller the only writer, even when two threads fault together. When
// the terminate handler aborts after writing, the resulting SIGABRT finds it set, and the
// exception's marker stays.
std::atomic<bool> g_written{false};
std::atomic<bool> g_logs{false};
std::terminate_handler g_previousTerminate = nullptr;

// Async-signal-safe output.
void writeAll(int fd, const char* data, size_t size) {
    // Repeats partial writes until everything is out and retries on EINTR; any other error drops
    // the rest silently, because a handler has nowhere to report it.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        size -= size_t(n);
    }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// Writes digits backwards from the buffer's end without allocating: -305 gives magnitude 305,
// written as '5', '0', '3', then '-', which reads "-305". Twenty-four bytes hold the 20 digits of
// a 64-bit value plus the sign.
void writeNumber(int fd, long value) {
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* p = end;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps LONG_MIN from overflowing.
    unsigned long magnitude = negative ? 0UL - (unsigned long)value : (unsigned long)value;
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    writeAll(fd, p, size_t(end - p));
}

void writeField(int fd, const char* name, long value) {
    writeText(fd, name);
    writeNumber(fd, value);
    writeText(fd, "\n");
}

// Writes the marker once per process; answers whether this call wrote it.
bool writeMarker(bool isSignal, int signo, int code, int errnum, int status, const char* reason) {
    // g_written is set even when there is no folder, so no later call tries again.
    if (g_written.exchange(true) || g_markerFolder < 0) return false;
    // O_TRUNC replaces a marker that an earlier run left unread.
    const int fd = ::openat(g_markerFolder, kMarkerName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    writeText(fd, isSignal ? "kind=signal\n" : "kind=exception\n");
    writeField(fd, "signo=", signo);
    writeField(fd, "code=", code);
    writeField(fd, "errno=", errnum);
    writeField(fd, "status=", status);
    // On Linux the main thread's id equals the process id, which gives main=1 for a crash on the
    // main thread.
    const long thread = long(::syscall(SYS_gettid));
    writeField(fd, "thread=", thread);
    writeField(fd, "main=", thread == long(::getpid()) ? 1 : 0);
    // Taken now, not when the report is read at the next launch.
    struct timespec at {};
    if (::clock_gettime(CLOCK_REALTIME, &at) == 0) writeField(fd, "time=", long(at.tv_sec));
    // Either field is left out when its clock call fails, and the record's time or uptime then
    // stays empty.
    if (::clock_gettime(CLOCK_BOOTTIME, &at) == 0) writeField(fd, "uptime=", long(at.tv_sec));
    if (reason) {
        writeText(fd, "reason=");
        // One line: a line break in the reason would end the field.
        for (const char* p = reason; *p; ++p) writeAll(fd, *p == '\n' ? " " : p, 1);
        writeText(fd, "\n");
    }
    writeText(fd, "frames:\n");
    void* frames[kMaxFrames];
    // backtrace_symbols_fd writes straight to the descriptor without allocating, unlike
    // backtrace_symbols.
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
    return true;
}

// The earlier handler runs before the marker is written, so one that exits or jumps away leaves no
// marker. An earlier SIG_DFL is not called here; the default action comes from the raise below.
void fallSignalHandler(int signo, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    // Bounds the index into the arrays sized NSIG.
    if (signo > 0 && signo < NSIG && g_hasPrevious[signo]) {
        const struct sigaction& previous = g_previous[signo];
        if (previous.sa_flags & SA_SIGINFO) {
            if (previous.sa_sigaction) previous.sa_sigaction(signo, info, context);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signo);
        }
    }
    // Code and errno come from siginfo, and are zero when no siginfo is passed.
    writeMarker(true, signo, info ? info->si_code : 0, info ? info->si_errno : 0, info ? info->si_status : 0,
                nullptr);
    // End as the signal says: the default action, raised again (delivered
    // when the handler returns, since the signal is blocked here).
    struct sigaction fallback {};
    // Resetting to the default also means a second fault of the same signal inside this handler
    // ends the process at once.
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signo, &fallback, nullptr);
    // errno is restored so that the interrupted code finds the value it had.
    errno = savedErrno;
    ::raise(signo);
}

// Only exceptions derived from std::exception give a what() text; any other thrown value keeps
// "uncaught exception". The record is kept as kind exception with SIGABRT as its signal number.
void fallTerminateHandler() {
    const char* reason = "uncaught exception";
    std::string what;
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            what = e.what();
            reason = what.c_str();
        } catch (...) {
        }
    }
    // Written before the earlier handler runs, because that handler ends the process.
    writeMarker(false, SIGABRT, 0, 0, 0, reason);
    // The handler installed before ours ends the process itself (the
    // standard one prints the exception and aborts), so it comes last.
    if (g_previousTerminate && g_previousTerminate != fallTerminateHandler) g_previousTerminate();
    // Reached when there is no earlier handler or when it returns.
    std::abort();
}

void logLine(const std::string& text) {
    // Writes only after turnOnLogs; it is off by default.
    if (g_logs.load()) std::fprintf(stderr, "QuorvelFallManager: %s\n", text.c_str());
}

}  // namespace

QuorvelFallManager& QuorvelFallManager::shared() {
    static QuorvelFallManager manager;
    return manager;
}

void QuorvelFallManager::start() {
    static std::once_flag once;
    // call_once makes concurrent first calls wait until the installation is done.
    std::call_once(once, [] { shared().setFallHandlers(); });
}

void QuorvelFallManager::turnOnLogs() { g_logs = true; }
void QuorvelFallManager::turnOffLogs() { g_logs = false; }

// When the data folder is unknown, a fixed folder name under the user's Application Support is
// used, so the writer and the reader still agree on one path.
std::string QuorvelFallManager::markerPath() {
    const auto folder = PathsGenerator::GetInstance().buildApplicationFolderPathInApplicationSupport();
    const std::string base = folder ? *folder
                                    : platform::appendPathComponent(
                                          PathsGenerator::GetInstance().buildUserApplicationSupportDirectory(),
                                          "com.quorvel.Brisqo-Pro");
    return platform::appendPathComponent(base, kMarkerName);
}

void QuorvelFallManager::setFallHandlers() {
    // Prepared here so that a crash needs no allocation, lookup or loading.
    const std::string folder = platform::deletingLastPathComponent(markerPath());
    // A failure is only logged; the open below then fails too, and g_markerFolder keeps its
    // earlier value.
    if (auto created = platform::createDirectory(folder, true, 0700); !created)
        logLine("cannot create " + folder + ": " + created.error().message);
    if (auto fd = platform::openItem(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, true); fd) {
        // A second call closes the descriptor from the earlier installation rather than leaking
        // it.
        if (g_markerFolder >= 0) ::close(g_markerFolder);
        g_markerFolder = fd->release();
    } else {
        logLine("no marker folder: " + fd.error().message);
    }
    void* warmUp[2];
    ::backtrace(warmUp, 2);  // loads the unwinder now, not inside a handler

    // An alternate stack, so that running out of stack is written down too.
    static std::array<char, 64 * 1024> alternateStack;
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ::sigaltstack(&stack, nullptr);

    // On a repeated call this returns our own handler, which the terminate handler refuses to
    // chain.
    g_previousTerminate = std::set_terminate(fallTerminateHandler);

    for (int signo : kFallSignals) {
        struct sigaction action {};
        action.sa_sigaction = fallSignalHandler;
        // SA_SIGINFO passes siginfo and SA_ONSTACK uses the alternate stack. The handler resets
        // the action itself, and its empty mask blocks no other signal.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        struct sigaction previous {};
        if (::sigaction(signo, &action, &previous) == 0) {
            // Our own handler from an earlier installation is no one to chain.
            g_hasPrevious[signo] = !((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction == fallSignalHandler);
            g_previous[signo] = previous;
        }
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    logLine("installed");
}

// Every call deletes the marker, so a second call in the same run returns nothing.
std::optional<FallRecord> QuorvelFallManager::takeFallRecord() {
    const std::string path = markerPath();
    const auto info = platform::fileInfo(path, false);
    if (!info) return std::nullopt;
    std::optional<FallRecord> record;
    // A file that is too large or not regular is not parsed, but it is still removed below.
    if (info->isRegular() && info->size <= kMarkerLimit) {
        if (auto text = platform::readFile(path, kMarkerLimit); text) {
            FallRecord r;
            std::istringstream in(*text);
            std::string line;
            bool inFrames = false;
            bool known = false;
            // strtol has no error check here: text that does not parse gives 0.
            auto number = [](const std::string& s) { return int(std::strtol(s.c_str(), nullptr, 10)); };
            while (std::getline(in, line)) {
                // After "frames:" every line goes into frames verbatim, even one holding "=".
                if (inFrames) {
                    r.frames += line + "\n";
                    continue;
                }
                if (line == "frames:") {
                    inFrames = true;
                    continue;
                }
                const auto eq = line.find('=');
                // The key ends at the first '=', so "reason=a=b" keeps "a=b" whole as the reason.
                if (eq == std::string::npos) continue;
                const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
                if (key == "kind") {
                    // The last kind line wins. A file without a recognised kind yields nothing,
                    // yet is still removed.
                    known = value == "signal" || value == "exception";
                    r.isSignal = value == "signal";
                } else if (key == "signo") r.signo = number(value);
                else if (key == "code") r.code = number(value);
                else if (key == "errno") r.errnum = number(value);
                else if (key == "status") r.status = number(value);
                else if (key == "reason") r.reason = value;
                else if (key == "thread") r.thread = std::strtol(value.c_str(), nullptr, 10);
                else if (key == "main") r.onMainThread = value == "1";
                else if (key == "time") r.time = std::strtoll(value.c_str(), nullptr, 10);
                else if (key == "uptime") r.uptime = std::strtoll(value.c_str(), nullptr, 10);
            }
            if (known) record = std::move(r);
        }
    }
    // Removed whatever it held, so that one crash brings one alert.
    platform::removeItem(path);
    return record;
}
