#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// A child process that takes the flock of a file (a host path) and then
// stops, as a run stopped with Ctrl-Z while it changes a list does. It holds
// the lock until resume() lets it go on to its end; the destructor kills a
// holder still there. Built only from calls safe after fork in a threaded
// process.
class StoppedLockHolder {
public:
    explicit StoppedLockHolder(const std::string& hostPath) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
            const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
            (void)!::write(ready[1], &locked, 1);
            ::raise(SIGSTOP);
            ::_exit(0);
        }
        ::close(ready[1]);
        char locked = 0;
        if (m_pid > 0 && ::read(ready[0], &locked, 1) == 1 && locked == 1) {
            // Stopped for sure before anything resumes it.
            int status = 0;
            m_held = ::waitpid(m_pid, &status, WUNTRACED) == m_pid && WIFSTOPPED(status);
        }
        ::close(ready[0]);
    }
    ~StoppedLockHolder() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    StoppedLockHolder(const StoppedLockHolder&) = delete;
    StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

    // The lock is held by the stopped child.
    bool holds() const { return m_held; }
    pid_t pid() const { return m_pid; }

    // Lets it go on: it ends, and its lock goes with it.
    void resume() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGCONT);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
        m_held = false;
    }

private:
    pid_t m_pid = 0;
    bool m_held = false;
};
