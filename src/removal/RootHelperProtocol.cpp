#include "removal/RootHelperProtocol.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr uint8_t kHello = 1, kRun = 2, kReply = 3;

void putU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}
void putU64(std::string& out, uint64_t v) {
    putU32(out, static_cast<uint32_t>(v >> 32));
    putU32(out, static_cast<uint32_t>(v));
}
void putBytes(std::string& out, std::string_view s) {
    putU32(out, static_cast<uint32_t>(s.size()));
    out.append(s);
}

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

bool readFully(int fd, char* p, size_t n, bool& end, const volatile sig_atomic_t* stop) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0 && errno == EINTR && !(stop && *stop)) continue;
        if (r == 0 && got == 0) end = true;
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

}  // namespace

std::string RootHelperProtocol::encode(const Hello& hello) {
    std::string out(1, static_cast<char>(kHello));
    putBytes(out, hello.root);
    putBytes(out, hello.shimLog);
    return out;
}

std::string RootHelperProtocol::encode(const Run& run) {
    std::string out(1, static_cast<char>(kRun));
    putU64(out, run.id);
    putBytes(out, run.script);
    putU32(out, static_cast<uint32_t>(run.arguments.size()));
    for (const auto& a : run.arguments) putBytes(out, a);
    putU32(out, static_cast<uint32_t>(run.files.size()));
    for (const auto& f : run.files) {
        putU32(out, f.index);
        putBytes(out, f.bytes);
    }
    out.push_back(run.confineToRoot ? 1 : 0);
    return out;
}

std::string RootHelperProtocol::encode(const Reply& reply) {
    std::string out(1, static_cast<char>(kReply));
    putU64(out, reply.id);
    out.push_back(reply.performed ? 1 : 0);
    putU32(out, static_cast<uint32_t>(reply.status));
    putBytes(out, reply.message);
    putBytes(out, reply.log);
    return out;
}

std::optional<RootHelperProtocol::Hello> RootHelperProtocol::decodeHello(std::string_view message) {
    Reader r(message);
    uint8_t type = 0;
    Hello hello;
    if (!r.u8(type) || type != kHello || !r.bytes(hello.root, 4096) || !r.bytes(hello.shimLog, 4096) || !r.atEnd())
        return std::nullopt;
    return hello;
}

std::optional<RootHelperProtocol::Run> RootHelperProtocol::decodeRun(std::string_view message) {
    Reader r(message);
    uint8_t type = 0;
    Run run;
    uint32_t count = 0;
    if (!r.u8(type) || type != kRun || !r.u64(run.id) || !r.bytes(run.script, kMaxScript) || !r.u32(count) ||
        count > kMaxArguments)
        return std::nullopt;
    run.arguments.resize(count);
    for (auto& a : run.arguments)
        if (!r.bytes(a, kMaxMessage) || a.find('\0') != std::string::npos) return std::nullopt;
    if (!r.u32(count) || count > kMaxArgumentFiles) return std::nullopt;
    run.files.resize(count);
    for (auto& f : run.files)
        if (!r.u32(f.index) || f.index >= run.arguments.size() || !r.bytes(f.bytes, kMaxMessage)) return std::nullopt;
    uint8_t confine = 0;
    if (!r.u8(confine) || confine > 1 || !r.atEnd()) return std::nullopt;
    run.confineToRoot = confine == 1;
    return run;
}

std::optional<RootHelperProtocol::Reply> RootHelperProtocol::decodeReply(std::string_view message) {
    Reader r(message);
    uint8_t type = 0, performed = 0;
    uint32_t status = 0;
    Reply reply;
    if (!r.u8(type) || type != kReply || !r.u64(reply.id) || !r.u8(performed) || !r.u32(status) ||
        !r.bytes(reply.message, 64 * 1024) || !r.bytes(reply.log, kMaxLog) || !r.atEnd())
        return std::nullopt;
    reply.performed = performed != 0;
    reply.status = static_cast<int32_t>(status);
    return reply;
}

bool RootHelperProtocol::writeMessage(int fd, std::string_view message) {
    if (message.size() > kMaxMessage) return false;
    std::string header;
    putU32(header, static_cast<uint32_t>(message.size()));
    for (std::string_view part : {std::string_view(header), message}) {
        while (!part.empty()) {
            ssize_t n = ::write(fd, part.data(), part.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            part.remove_prefix(static_cast<size_t>(n));
        }
    }
    return true;
}

RootHelperProtocol::ReadStatus RootHelperProtocol::readMessage(int fd, std::string& message,
                                                               const volatile sig_atomic_t* stop) {
    char header[4];
    bool end = false;
    if (!readFully(fd, header, 4, end, stop)) return end ? ReadStatus::End : ReadStatus::Failed;
    uint32_t n = 0;
    for (char c : header) n = (n << 8) | static_cast<uint8_t>(c);
    if (n > kMaxMessage) {
        char sink[65536];
        while (n) {
            size_t chunk = n < sizeof sink ? n : sizeof sink;
            if (!readFully(fd, sink, chunk, end, stop)) return ReadStatus::Failed;
            n -= static_cast<uint32_t>(chunk);
        }
        return ReadStatus::TooLarge;
    }
    message.resize(n);
    if (n && !readFully(fd, message.data(), n, end, stop)) return ReadStatus::Failed;
    return ReadStatus::Message;
}
