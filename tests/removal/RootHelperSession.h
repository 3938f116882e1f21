#pragma once

// The privileged helper started straight from the test (its parent), over a
// socket pair, for one tree: requests go in as the program would send them.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "removal/BashScript.h"
#include "removal/RootHelperProtocol.h"

extern char** environ;

class RootHelperSession {
public:
    explicit RootHelperSession(const std::string& root, const std::string& helper = BRISQO_TEST_ROOT_HELPER) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
        std::string program = helper, parent = std::to_string(::getpid());
        std::vector<char*> argv{program.data(), const_cast<char*>("--parent"), parent.data(), nullptr};
        if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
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
            outcome.log += reply->log + reply->message;
        }
        return outcome;
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    uint64_t m_lastId = 0;
};
