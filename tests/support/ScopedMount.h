#pragma once

// A mount for one test: a small tmpfs, or another folder bound, on a folder,
// and unmounted when it goes whatever the test's outcome. It is unmounted
// through a descriptor of its own root, so that it goes even when the folder
// it sits in was moved meanwhile (a move takes a mount along), and lazily, so
// that nothing still open in it keeps it mounted. Mounting needs root.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

class ScopedMount {
public:
    // A tmpfs on `folder`, or with `boundFolder` that folder bound there.
    explicit ScopedMount(const std::string& folder, const std::string& boundFolder = {}) {
        const int done = boundFolder.empty()
                             ? ::mount("brisqo-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755")
                             : ::mount(boundFolder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr);
        if (done != 0) {
            m_why = "cannot mount on " + folder + " (" + std::strerror(errno) + ")";
            return;
        }
        m_root = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_root < 0) {
            m_why = "cannot open the mount (" + std::string(std::strerror(errno)) + ")";
            ::umount2(folder.c_str(), MNT_DETACH);
        }
    }
    ~ScopedMount() {
        if (m_root < 0) return;
        ::umount2(("/proc/self/fd/" + std::to_string(m_root)).c_str(), MNT_DETACH);
        ::close(m_root);
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    bool mounted() const { return m_root >= 0; }
    // Why it is not mounted, for the test's skip.
    const std::string& why() const { return m_why; }

private:
    int m_root = -1;
    std::string m_why;
};
