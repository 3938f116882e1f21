#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The messages between the program and its privileged helper, over one
// stream socket: each message is a 4-byte length (big-endian) and that many
// bytes. A request is one operation of a closed set, with typed arguments
// that the helper checks before it acts; there is no request that carries
// script text or a command line.
//
// Paths are logical paths of the tree (the virtual root the hello names):
// the helper reaches them from its own descriptor of the root and never
// leaves the tree, whatever links lie on the way.
class RootHelperProtocol {
public:
    static constexpr uint32_t kMaxMessage = 64u * 1024 * 1024;
    static constexpr uint32_t kMaxItems = 100000;
    static constexpr uint32_t kMaxText = 64u * 1024;

    // The first message: the virtual root ("" for the machine's own "/") and
    // the shims' log file ("" for none).
    struct Hello {
        std::string root;
        std::string shimLog;
    };

    enum class Operation : uint8_t {
        // Moves each path into the user's Trash: trashFolder (".Trash" of the
        // user, in the tree), or .Trashes/UID on the path's own volume.
        MoveToTrash = 1,
        // Deletes each path, a folder with its contents.
        Remove = 2,
        // Clears the immutable flags in `flags` (uchg, schg) of each path itself.
        ClearFlags = 3,
        // Makes the Trash of the user on the volume `name` (/Volumes/<name>):
        // .Trashes/UID (the user's, 0700) in the volume's .Trashes.
        MakeVolumeTrash = 4,
        // Loads the job file `paths[0]` (in /Library/LaunchAgents or
        // /Library/LaunchDaemons) into the domain.
        LoadJob = 5,
        // Removes the job labelled `name` from the domain.
        UnloadJob = 6,
        // Ends each process (pid and start time): SIGTERM, up to 2 s, SIGKILL.
        EndProcesses = 7,
        // Runs the knowledge-base script at `script`, confined to the tree.
        RunKnowledgeBaseScript = 8,
    };
    enum class JobDomain : uint8_t { User = 0, System = 1 };

    struct Process {
        int32_t pid = 0;
        uint64_t startTime = 0;
        bool operator==(const Process&) const = default;
    };
    // Where a knowledge-base script lies: in the embedded base (the helper's
    // own bundle) or in the downloaded one (`file`, the data folder's
    // "auth.cer" in the tree, used only with a valid signature); the `scripts`
    // element of the domain that the program's reading keeps (the last one),
    // its preremoval or postremoval list, and the script's index there.
    struct ScriptPlace {
        bool downloaded = false;
        std::string file;
        std::string domain;
        bool preremoval = false;
        uint32_t index = 0;
        bool operator==(const ScriptPlace&) const = default;
    };

    struct Request {
        uint64_t id = 0;
        Operation operation = Operation::Remove;
        std::vector<std::string> paths;
        std::string trashFolder;
        uint32_t flags = 0;
        std::string name;
        JobDomain domain = JobDomain::System;
        std::vector<Process> processes;
        ScriptPlace script;
        bool operator==(const Request&) const = default;
    };
    // `performed`: the operation was carried out; `status` its exit status:
    // 0 when every item was done, 1 otherwise (a script's own status, a
    // signal counting as 128 plus its number). A malformed or refused
    // request gets performed false and says why in `message`.
    struct Reply {
        uint64_t id = 0;
        bool performed = false;
        int32_t status = -1;
        std::string message;
        // One line per item it acted on (operation, path, result), for the
        // user's log. Each line holds the names as they are, whatever bytes
        // they hold (a newline among them): the program escapes them once,
        // where it prints the line.
        std::vector<std::string> log;
    };
    // The most bytes of all the log's lines together. A helper with more to
    // log ends the log with one line that counts the items left out.
    static constexpr uint32_t kMaxLog = 1024 * 1024;

    static std::string encode(const Hello& hello);
    static std::string encode(const Request& request);
    static std::string encode(const Reply& reply);
    static std::optional<Hello> decodeHello(std::string_view message);
    static std::optional<Request> decodeRequest(std::string_view message);
    static std::optional<Reply> decodeReply(std::string_view message);
    // The operation's name in log lines ("move-to-trash", ...).
    static std::string_view operationName(Operation operation);

    // Writes one message (retrying short writes); false when the peer is gone.
    static bool writeMessage(int fd, std::string_view message);
    // End: the peer ended between messages. TooLarge: the length announces
    // more than kMaxMessage; nothing of the message is read, so the stream
    // is out of step from there on. Cut: the peer ended (or the read failed)
    // after part of a message. Stalled: a message had begun and nothing more
    // of it came within the pause bound.
    enum class ReadStatus { Message, End, TooLarge, Cut, Stalled, Failed };
    // Reads one message. The wait for its first byte is unbounded; once it
    // has begun, `pauseBound` (none: unbounded) bounds each wait for more.
    // A read interrupted by a signal gives up (Failed) once *stop is set.
    static ReadStatus readMessage(int fd, std::string& message, const volatile sig_atomic_t* stop = nullptr,
                                  std::optional<std::chrono::milliseconds> pauseBound = std::nullopt);
};
