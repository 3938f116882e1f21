/*
 * Watches one resolved path with an inotify instance read on a background thread, and turns each
 * batch of relevant events into one call of the handler on the main queue. watch() resolves the
 * logical path, adds a watch on the item and one on its parent folder filtered by the item's name,
 * makes a wake pipe, then starts run(). The destructor clears the shared alive flag, writes to the
 * pipe so that poll returns, and joins the thread. State outlives the thread because the join
 * happens while the watcher still owns it.
 */
#include "platform/FileWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

namespace platform {

struct FileWatcher::State {
    UniqueFd inotify;
    UniqueFd wakeRead, wakeWrite;
    std::function<void()> onChange;
    // The path's own watch, and its folder's, which reports the path's name
    // being removed or moved at once (the path's own "deleted" comes only
    // once nothing holds the item any more).
    int itemWatch = -1;
    int parentWatch = -1;
    std::string name;
    std::thread thread;
    // Cleared on the main thread when the watcher goes, so that no event
    // queued before runs after it.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    void run() {
        char buffer[8192];
        for (;;) {
            pollfd fds[2] = {{inotify.get(), POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // The wake pipe wins even when inotify events are also ready: pending events are
            // dropped once the watcher is going.
            if (fds[1].revents) return;
            const ssize_t n = ::read(inotify.get(), buffer, sizeof buffer);
            // The descriptor is non-blocking, so EAGAIN just goes back to poll.
            if (n <= 0) {
                if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                return;
            }
            bool changed = false;
            // Each record is the fixed header followed by len bytes of name, so the next one
            // starts at sizeof(inotify_event) + len.
            for (ssize_t offset = 0; offset < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                // IN_IGNORED only reports that the watch itself was dropped, so on its own it is
                // not a change.
                if (event->wd == itemWatch && !(event->mask & IN_IGNORED)) changed = true;
                // Folder events about other entries are ignored; only the watched item's own name
                // counts.
                if (event->wd == parentWatch && event->len > 0 && name == event->name) changed = true;
                offset += ssize_t(sizeof(inotify_event) + event->len);
            }
            if (!changed) continue;
            // The closure copies the flag and handler rather than using State, which may be gone
            // by the time it runs.
            mainQueue().async([alive = alive, onChange = onChange] {
                if (*alive) onChange();
            });
        }
    }
};

Result<std::unique_ptr<FileWatcher>> FileWatcher::watch(std::string_view logicalPath, std::function<void()> onChange) {
    auto physical = resolvedPhysicalPath(logicalPath, true);
    if (!physical) return Error::posix(ENOENT, std::string(logicalPath));
    auto state = std::make_shared<State>();
    state->onChange = std::move(onChange);
    state->inotify = UniqueFd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!state->inotify.valid()) return Error::posix(errno, "inotify");
    constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                                  IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
    state->itemWatch = ::inotify_add_watch(state->inotify.get(), physical->c_str(), kChanges);
    if (state->itemWatch < 0) return Error::posix(errno, std::string(logicalPath));
    // For "/a/b" the name is "b" and the parent "/a"; for "/b" the parent is "/". A path ending in
    // a slash gets no parent watch.
    const size_t slash = physical->find_last_of('/');
    if (slash != std::string::npos && slash + 1 < physical->size()) {
        state->name = physical->substr(slash + 1);
        const std::string parent = slash == 0 ? "/" : physical->substr(0, slash);
        state->parentWatch = ::inotify_add_watch(state->inotify.get(), parent.c_str(),
                                                 IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR);
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return Error::posix(errno, "pipe");
    state->wakeRead = UniqueFd(pipeFds[0]);
    state->wakeWrite = UniqueFd(pipeFds[1]);
    state->thread = std::thread([s = state.get()] { s->run(); });
    return std::unique_ptr<FileWatcher>(new FileWatcher(std::move(state)));
}

// The flag is cleared before the thread stops, so callbacks already queued on the main queue do
// nothing.
FileWatcher::~FileWatcher() {
    *m->alive = false;
    const char byte = 0;
    [[maybe_unused]] auto ignored = ::write(m->wakeWrite.get(), &byte, 1);
    if (m->thread.joinable()) m->thread.join();
}

}  // namespace platform
