#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The messages between the program and its privileged helper, over one
// stream socket: each message is a 4-byte length (big-endian) and that many
// bytes. Requests are data, never shell text: the script's bytes, its
// argument array and the bytes of its argument files.
//
// The scripts reach the helper's native file operations (RootFileOperations.h)
// through kFileOperationsVariable, which names the helper's own program as an
// inherited descriptor, with kFileOperationOption as its first argument; each
// operation adds its log lines to the descriptor kLogDescriptor.
class RootHelperProtocol {
public:
    static constexpr uint32_t kMaxMessage = 64u * 1024 * 1024;
    static constexpr uint32_t kMaxScript = 16u * 1024 * 1024;
    static constexpr uint32_t kMaxArguments = 100000;
    static constexpr uint32_t kMaxArgumentFiles = 64;
    static constexpr const char* kFileOperationsVariable = "BRISQO_FILE_OPERATIONS";
    static constexpr const char* kFileOperationOption = "--file-operation";
    static constexpr int kProgramDescriptor = 7;
    static constexpr int kLogDescriptor = 8;

    // The first message: the virtual root ("" for the machine's own "/") and
    // the shims' log file ("" for none).
    struct Hello {
        std::string root;
        std::string shimLog;
    };
    // The bytes of an argument file; the helper writes its own copy and puts
    // that copy's path into the argument at `index`.
    struct ArgumentFile {
        uint32_t index = 0;
        std::string bytes;
    };
    struct Run {
        uint64_t id = 0;
        std::string script;
        std::vector<std::string> arguments;
        std::vector<ArgumentFile> files;
        // Run inside a private mount namespace where only the root is writable;
        // when that cannot be had the script is not run.
        bool confineToRoot = false;
    };
    // `performed`: the script ran; `status` its exit status (a signal counts
    // as 128 plus its number). A malformed request gets performed false.
    struct Reply {
        uint64_t id = 0;
        bool performed = false;
        int32_t status = -1;
        std::string message;
        // One line per privileged request it carried out (operation, path,
        // result), for the user's log.
        std::string log;
    };
    static constexpr uint32_t kMaxLog = 1024 * 1024;

    static std::string encode(const Hello& hello);
    static std::string encode(const Run& run);
    static std::string encode(const Reply& reply);
    static std::optional<Hello> decodeHello(std::string_view message);
    static std::optional<Run> decodeRun(std::string_view message);
    static std::optional<Reply> decodeReply(std::string_view message);

    // Writes one message (retrying short writes); false when the peer is gone.
    static bool writeMessage(int fd, std::string_view message);
    enum class ReadStatus { Message, End, TooLarge, Failed };
    // Reads one message. A message over kMaxMessage is read and dropped
    // (TooLarge), so the stream stays in step.
    // A read interrupted by a signal gives up (Failed) once *stop is set.
    static ReadStatus readMessage(int fd, std::string& message, const volatile sig_atomic_t* stop = nullptr);
};
