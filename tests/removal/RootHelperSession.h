#pragma once

// The privileged helper started straight from the test (its parent), over a
// socket pair, for one tree: requests go in as the program would send them.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "removal/BashScript.h"
#include "removal/RootHelperProtocol.h"

extern char** environ;

// Starts the helper for this process (its parent) with `channel` as its
// input and output; its pid, or -1. Only system calls and prepared data, so
// that a child just forked may call it too.
inline pid_t startRootHelper(int channel, const char* helper = BRISQO_TEST_ROOT_HELPER) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel, 0);
    posix_spawn_file_actions_adddup2(&actions, channel, 1);
    char program[4096], parent[32];
    std::snprintf(program, sizeof program, "%s", helper);
    std::snprintf(parent, sizeof parent, "%d", int(::getpid()));
    char* argv[] = {program, const_cast<char*>("--parent"), parent, nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Hands descriptors to the process at the other end of `carrier`, with
// `size` bytes of data; and takes them there (close-on-exec). Both answer
// whether the whole message went.
inline bool sendDescriptors(int carrier, const int* fds, size_t count, const void* data, size_t size) {
    iovec part{const_cast<void*>(data), size};
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    if (count > 4) return false;
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(count * sizeof(int));
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(count * sizeof(int));
    std::memcpy(CMSG_DATA(header), fds, count * sizeof(int));
    return ::sendmsg(carrier, &message, 0) == static_cast<ssize_t>(size);
}
inline bool receiveDescriptors(int carrier, int* fds, size_t count, void* data, size_t size) {
    iovec part{data, size};
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    if (count > 4) return false;
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(count * sizeof(int));
    if (::recvmsg(carrier, &message, MSG_CMSG_CLOEXEC) != static_cast<ssize_t>(size)) return false;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (!header || header->cmsg_type != SCM_RIGHTS || header->cmsg_len != CMSG_LEN(count * sizeof(int))) return false;
    std::memcpy(fds, CMSG_DATA(header), count * sizeof(int));
    return true;
}

// A reply's log lines as one text, for searching and for failure messages.
inline std::string logText(const RootHelperProtocol::Reply& reply) {
    std::string text;
    for (const auto& line : reply.log) text += line + "\n";
    return text;
}

class RootHelperSession {
public:
    explicit RootHelperSession(const std::string& root, const std::string& helper = BRISQO_TEST_ROOT_HELPER) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
        m_pid = startRootHelper(pair[1], helper.c_str());
        ::close(pair[1]);
        m_fd = pair[0];
        RootHelperProtocol::Hello hello;
        hello.root = root;
        EXPECT_TRUE(RootHelperProtocol::writeMessage(m_fd, RootHelperProtocol::encode(hello)));
    }
    ~RootHelperSession() { end(); }

    // Ends the helper (it reads the end of its input) and waits for it.
    void end() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    int channel() const { return m_fd; }
    pid_t pid() const { return m_pid; }

    // One request and its reply; nothing when the helper is gone.
    std::optional<RootHelperProtocol::Reply> send(RootHelperProtocol::Request request) {
        request.id = ++m_lastId;
        return sendRaw(RootHelperProtocol::encode(request));
    }
    std::optional<RootHelperProtocol::Reply> sendRaw(const std::string& message) {
        if (!RootHelperProtocol::writeMessage(m_fd, message)) return std::nullopt;
        std::string answer;
        if (RootHelperProtocol::readMessage(m_fd, answer) != RootHelperProtocol::ReadStatus::Message) return std::nullopt;
        return RootHelperProtocol::decodeReply(answer);
    }

    // The requests of a privileged script's steps, in order (steps the user
    // runs himself are left out); the log of all their replies.
    struct Outcome {
        bool allPerformed = true;
        int lastStatus = 0;
        std::string log;
    };
    Outcome run(const std::vector<RootStep>& steps) {
        Outcome outcome;
        for (const auto& step : steps) {
            if (!step.request) continue;
            auto reply = send(*step.request);
            if (!reply) {
                outcome.allPerformed = false;
                break;
            }
            outcome.allPerformed = outcome.allPerformed && reply->performed;
            outcome.lastStatus = reply->performed ? reply->status : 1;
            outcome.log += logText(*reply) + reply->message;
        }
        return outcome;
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    uint64_t m_lastId = 0;
};
