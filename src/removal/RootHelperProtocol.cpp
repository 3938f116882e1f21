/*
 * Encodes and decodes the messages exchanged with the privileged helper and frames them on a
 * descriptor. Each message starts with a one-byte type. Integers are big-endian, and texts are a
 * 32-bit length followed by their bytes. writeMessage puts a 4-byte length before the message.
 * readMessage reads that length, refuses any over kMaxMessage, then reads the body, optionally
 * bounding each pause between bytes. The decoders accept a message only when every field is within
 * its limit, each enum is in range, no text holds a NUL and no byte is left over.
 */
#include "removal/RootHelperProtocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>

namespace {

// Request messages have a type of their own: a message of the earlier
// script-carrying kind (2) is malformed.
constexpr uint8_t kHello = 1, kReply = 3, kRequest = 4;

// Most significant byte first: 0x01020304 becomes the bytes 01 02 03 04.
void putU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}
// The high 32 bits go first, so the eight bytes stay big-endian as a whole.
void putU64(std::string& out, uint64_t v) {
    putU32(out, static_cast<uint32_t>(v >> 32));
    putU32(out, static_cast<uint32_t>(v));
}
// A text is its byte count followed by its bytes: a three-byte text becomes 00 00 00 03 and then
// those three bytes.
void putBytes(std::string& out, std::string_view s) {
    putU32(out, static_cast<uint32_t>(s.size()));
    out.append(s);
}

// Reads fields from the front of the view and consumes them. Each read returns false when too few
// bytes remain. Callers drop the whole message on any false, so the position after a failure does
// not matter.
class Reader {
public:
    explicit Reader(std::string_view s) : m_s(s) {}
    bool u8(uint8_t& v) {
        if (m_s.size() < 1) return false;
        v = static_cast<uint8_t>(m_s[0]);
        m_s.remove_prefix(1);
        return true;
    }
    bool u32(uint32_t& v) {
        if (m_s.size() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(m_s[i]);
        m_s.remove_prefix(4);
        return true;
    }
    bool u64(uint64_t& v) {
        uint32_t hi = 0, lo = 0;
        if (!u32(hi) || !u32(lo)) return false;
        v = (uint64_t(hi) << 32) | lo;
        return true;
    }
    // A length over `limit`, or longer than what remains, is refused before anything is copied, so
    // a forged length never causes a large allocation or a read past the message.
    bool bytes(std::string& v, uint32_t limit) {
        uint32_t n = 0;
        if (!u32(n) || n > limit || n > m_s.size()) return false;
        v.assign(m_s.substr(0, n));
        m_s.remove_prefix(n);
        return true;
    }
    bool atEnd() const { return m_s.empty(); }

private:
    std::string_view m_s;
};

using ReadStatus = RootHelperProtocol::ReadStatus;

// Fills p[0..n) from the descriptor (Message: filled). `begun`: bytes of
// this message came before, so an end now cuts it, and each wait for more is
// bounded.
ReadStatus readFully(int fd, char* p, size_t n, bool begun, const volatile sig_atomic_t* stop,
                     std::optional<std::chrono::milliseconds> pauseBound) {
    size_t got = 0;
    while (got < n) {
        // The first byte of a message is waited for without bound, since an idle peer between
        // messages is normal. Once the message has begun, each further read waits at most
        // pauseBound.
        if ((begun || got > 0) && pauseBound) {
            // A bound on the pause, not on the whole message: measured from
            // the last byte, and kept across interruptions.
            const auto deadline = std::chrono::steady_clock::now() + *pauseBound;
            for (;;) {
                // Rounded up, so a remaining fraction of a millisecond does not poll with 0 and
                // report Stalled too early.
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                // Clamped to poll's int range; a deadline already passed gives 0, which polls once
                // without waiting.
                const int64_t timeout = std::clamp<int64_t>(left.count(), 0, std::numeric_limits<int>::max());
                pollfd pfd{fd, POLLIN, 0};
                const int ready = ::poll(&pfd, 1, static_cast<int>(timeout));
                if (ready > 0) break;
                if (ready == 0) return ReadStatus::Stalled;
                // An interrupted poll retries against the same deadline unless the stop flag is
                // set.
                if (errno != EINTR || (stop && *stop)) return ReadStatus::Failed;
            }
        }
        const ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0 && errno == EINTR && !(stop && *stop)) continue;
        if (r < 0 && errno == EINTR) return ReadStatus::Failed;
        // An end or error before any byte of this message is End (read gave 0) or Failed. After
        // some bytes it is Cut: with begun false and 2 of 4 header bytes read, a 0 from read gives
        // Cut.
        if (r <= 0) return begun || got > 0 ? ReadStatus::Cut : r == 0 ? ReadStatus::End : ReadStatus::Failed;
        got += static_cast<size_t>(r);
    }
    return ReadStatus::Message;
}

}  // namespace

std::string RootHelperProtocol::encode(const Hello& hello) {
    std::string out(1, static_cast<char>(kHello));
    putBytes(out, hello.root);
    putBytes(out, hello.shimLog);
    return out;
}

// The field order must match decodeRequest exactly: the layout is fixed, with no field tags or
// lengths for the record as a whole.
std::string RootHelperProtocol::encode(const Request& request) {
    std::string out(1, static_cast<char>(kRequest));
    putU64(out, request.id);
    out.push_back(static_cast<char>(request.operation));
    putU32(out, static_cast<uint32_t>(request.paths.size()));
    for (const auto& p : request.paths) putBytes(out, p);
    putBytes(out, request.trashFolder);
    putU32(out, request.flags);
    putBytes(out, request.name);
    out.push_back(static_cast<char>(request.domain));
    putU32(out, static_cast<uint32_t>(request.processes.size()));
    for (const auto& p : request.processes) {
        putU32(out, static_cast<uint32_t>(p.pid));
        putU64(out, p.startTime);
    }
    out.push_back(request.script.downloaded ? 1 : 0);
    putBytes(out, request.script.file);
    putBytes(out, request.script.domain);
    out.push_back(request.script.preremoval ? 1 : 0);
    putU32(out, request.script.index);
    return out;
}

std::string RootHelperProtocol::encode(const Reply& reply) {
    std::string out(1, static_cast<char>(kReply));
    putU64(out, reply.id);
    out.push_back(reply.performed ? 1 : 0);
    putU32(out, static_cast<uint32_t>(reply.status));
    putBytes(out, reply.message);
    putU32(out, static_cast<uint32_t>(reply.log.size()));
    for (const auto& line : reply.log) putBytes(out, line);
    return out;
}

// Root and shim log are limited to 4096 bytes each, and any byte after them makes the hello
// invalid.
std::optional<RootHelperProtocol::Hello> RootHelperProtocol::decodeHello(std::string_view message) {
    Reader r(message);
    uint8_t type = 0;
    Hello hello;
    if (!r.u8(type) || type != kHello || !r.bytes(hello.root, 4096) || !r.bytes(hello.shimLog, 4096) || !r.atEnd())
        return std::nullopt;
    return hello;
}

std::optional<RootHelperProtocol::Request> RootHelperProtocol::decodeRequest(std::string_view message) {
    Reader r(message);
    uint8_t type = 0, operation = 0, domain = 0, downloaded = 0, preremoval = 0;
    Request request;
    uint32_t count = 0;
    // The operation byte must lie in the range MoveToTrash..RunKnowledgeBaseScript. The path count
    // is checked against kMaxItems before resize, so a forged count cannot force a large
    // allocation.
    if (!r.u8(type) || type != kRequest || !r.u64(request.id) || !r.u8(operation) ||
        operation < static_cast<uint8_t>(Operation::MoveToTrash) ||
        operation > static_cast<uint8_t>(Operation::RunKnowledgeBaseScript) || !r.u32(count) || count > kMaxItems)
        return std::nullopt;
    request.operation = static_cast<Operation>(operation);
    request.paths.resize(count);
    for (auto& p : request.paths)
        if (!r.bytes(p, kMaxText) || p.find('\0') != std::string::npos) return std::nullopt;
    if (!r.bytes(request.trashFolder, kMaxText) || !r.u32(request.flags) || !r.bytes(request.name, kMaxText) ||
        !r.u8(domain) || domain > static_cast<uint8_t>(JobDomain::System) || !r.u32(count) || count > kMaxItems)
        return std::nullopt;
    request.domain = static_cast<JobDomain>(domain);
    request.processes.resize(count);
    for (auto& p : request.processes) {
        uint32_t pid = 0;
        if (!r.u32(pid) || !r.u64(p.startTime)) return std::nullopt;
        // The pid travels as its 32-bit pattern, so converting it back gives the signed value that
        // was sent.
        p.pid = static_cast<int32_t>(pid);
    }
    // Each boolean must be exactly 0 or 1; any other byte invalidates the request.
    if (!r.u8(downloaded) || downloaded > 1 || !r.bytes(request.script.file, kMaxText) ||
        !r.bytes(request.script.domain, kMaxText) || !r.u8(preremoval) || preremoval > 1 ||
        !r.u32(request.script.index) || !r.atEnd())
        return std::nullopt;
    request.script.downloaded = downloaded == 1;
    request.script.preremoval = preremoval == 1;
    // The other texts get the same NUL check as the paths, once the whole message has parsed.
    for (const std::string* text : {&request.trashFolder, &request.name, &request.script.file, &request.script.domain})
        if (text->find('\0') != std::string::npos) return std::nullopt;
    return request;
}

// Returns "unknown" only for a value that is none of the listed operations.
std::string_view RootHelperProtocol::operationName(Operation operation) {
    switch (operation) {
    case Operation::MoveToTrash: return "move-to-trash";
    case Operation::Remove: return "remove";
    case Operation::ClearFlags: return "clear-flags";
    case Operation::MakeVolumeTrash: return "make-volume-trash";
    case Operation::LoadJob: return "load-job";
    case Operation::UnloadJob: return "unload-job";
    case Operation::EndProcesses: return "end-processes";
    case Operation::RunKnowledgeBaseScript: return "run-knowledge-base-script";
    }
    return "unknown";
}

std::optional<RootHelperProtocol::Reply> RootHelperProtocol::decodeReply(std::string_view message) {
    Reader r(message);
    uint8_t type = 0, performed = 0;
    uint32_t status = 0, lines = 0;
    Reply reply;
    // The message text is capped at 64 KiB and the log at kMaxItems lines.
    if (!r.u8(type) || type != kReply || !r.u64(reply.id) || !r.u8(performed) || !r.u32(status) ||
        !r.bytes(reply.message, 64 * 1024) || !r.u32(lines) || lines > kMaxItems)
        return std::nullopt;
    // kMaxLog bounds the total size of all log lines, not each line: each line may use only what
    // the earlier ones left. If kMaxLog were 100 and the first two lines held 60 and 30 bytes, the
    // third could hold at most 10.
    uint32_t left = kMaxLog;
    for (uint32_t i = 0; i < lines; ++i) {
        std::string line;
        if (!r.bytes(line, left)) return std::nullopt;
        left -= static_cast<uint32_t>(line.size());
        reply.log.push_back(std::move(line));
    }
    if (!r.atEnd()) return std::nullopt;
    reply.performed = performed != 0;
    // Status travels as its 32-bit pattern, so negative codes survive the round trip.
    reply.status = static_cast<int32_t>(status);
    return reply;
}

bool RootHelperProtocol::writeMessage(int fd, std::string_view message) {
    // A message the reader would reject as TooLarge is refused before any byte is sent, so no
    // header goes out without its body.
    if (message.size() > kMaxMessage) return false;
    std::string header;
    putU32(header, static_cast<uint32_t>(message.size()));
    for (std::string_view part : {std::string_view(header), message}) {
        while (!part.empty()) {
            // A peer that has gone (a launcher that refused and ended before
            // reading) is a failed write, never SIGPIPE: the channel is a
            // socket, and anything else is written as a file.
            ssize_t n = ::send(fd, part.data(), part.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == ENOTSOCK) n = ::write(fd, part.data(), part.size());
            if (n < 0 && errno == EINTR) continue;
            // A result of 0, or an error other than EINTR, ends the write. A partial send loops
            // for the rest, so the header and body may go out in several pieces.
            if (n <= 0) return false;
            part.remove_prefix(static_cast<size_t>(n));
        }
    }
    return true;
}

RootHelperProtocol::ReadStatus RootHelperProtocol::readMessage(int fd, std::string& message,
                                                               const volatile sig_atomic_t* stop,
                                                               std::optional<std::chrono::milliseconds> pauseBound) {
    char header[4];
    // The header is read with begun false: an end before its first byte is a clean End. End, Cut,
    // Stalled and Failed are all returned as they are.
    if (const ReadStatus read = readFully(fd, header, 4, false, stop, pauseBound); read != ReadStatus::Message)
        return read;
    uint32_t n = 0;
    // Read back big-endian, as putU32 wrote it: the bytes 00 00 01 00 give 256.
    for (char c : header) n = (n << 8) | static_cast<uint8_t>(c);
    // Not drained: a peer that announces more than it may send is not
    // trusted to send what it announces, and the reader would wait on it.
    if (n > kMaxMessage) return ReadStatus::TooLarge;
    message.resize(n);
    // An empty body is a complete message with nothing more to read. Otherwise the body counts as
    // begun, so any end inside it is Cut.
    return n ? readFully(fd, message.data(), n, true, stop, pauseBound) : ReadStatus::Message;
}
