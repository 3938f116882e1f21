#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The crash reporter's watch: fatal signals and uncaught C++ exceptions of
// the program are written down as a marker file in the program's data folder,
// and the process then ends as the signal says (SIGABRT for an exception).
// Nothing is shown from the dying process; the next launch finds the marker
// (takeFallRecord) and shows the crash alert once.
//
// The handlers do only async-signal-safe work: the marker folder is opened and
// the unwinder loaded at installation; a crash chains the handler function
// installed before ours, writes the marker (created afresh, never through a
// link, mode 0600) with the signal's number, code, errno, the time and the
// system's uptime at the crash and the crashing thread's frames, restores the default action and raises the signal again.
// SIGPIPE is ignored (a closed pipe is an error value, not a crash); SIGALRM
// keeps its default.

class QuorvelFallManagerDelegate {
public:
    virtual ~QuorvelFallManagerDelegate() = default;
};

// What a crash left for the next launch.
struct FallRecord {
    bool isSignal = false;
    int signo = 0;
    int code = 0;
    int errnum = 0;
    int status = 0;
    long thread = 0;     // the crashing thread's id
    bool onMainThread = false;
    std::optional<int64_t> time;    // seconds since 1970 at the crash
    std::optional<int64_t> uptime;  // the system's uptime in seconds at the crash
    std::string reason;  // an exception's what()
    std::string frames;  // the crashing thread's frames, one a line
};

class QuorvelFallManager {
public:
    static QuorvelFallManager& shared();

    // Installs the handlers once per process (later calls do nothing).
    static void start();
    static void turnOnLogs();
    static void turnOffLogs();

    void setFallHandlers();

    // The marker's logical path: "CrashMarker" in the program's data folder.
    static std::string markerPath();
    // The marker an earlier run left, read (a regular file, at most 256 KiB)
    // and removed; nothing when there is none or it cannot be read.
    static std::optional<FallRecord> takeFallRecord();

    std::weak_ptr<QuorvelFallManagerDelegate> delegate;

private:
    QuorvelFallManager() = default;
};
