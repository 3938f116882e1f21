// brisqo_trash_move_program ITEM TRASH GO HOLD
// Moves ITEM (a path of the tree BRISQO_ROOT names) to the Trash folder
// TRASH on a thread of its own, with the interruption tests' faults from the
// environment (programs/TestSeams.h), as a removal run moves its items on a
// queue of its own. First the moving thread writes its thread id to
// descriptor 3. Meanwhile the program's first thread starts a program whose
// start opens the named pipe GO for writing, which lets the move begin, and
// then HOLD for reading: until someone opens HOLD for writing, the first
// thread waits in that start (the parent's side of a vfork), where no stop
// signal reaches it. Exits 0 when the move succeeded.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/ChildProcess.h"
#include "platform/FileManager.h"
#include "programs/TestSeams.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: brisqo_trash_move_program ITEM TRASH GO HOLD\n");
        return 2;
    }
    takeTestSeamsFromEnvironment();
    const std::string item = argv[1], trash = argv[2], go = argv[3], hold = argv[4];
    bool moved = false;
    std::thread mover([&] {
        const pid_t self = ::gettid();
        (void)!::write(3, &self, sizeof self);
        ::close(3);
        const int fd = ::open(go.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        ::close(fd);
        moved = platform::trashItem(item, trash).ok();
    });
    platform::ChildSpawn spawn;
    spawn.arguments = {"/bin/true"};
    spawn.descriptors = {platform::ChildDescriptor::open(STDOUT_FILENO, go, O_WRONLY),
                         platform::ChildDescriptor::open(STDIN_FILENO, hold, O_RDONLY)};
    if (auto started = platform::spawnChild(spawn); started.ok()) ::waitpid(*started, nullptr, 0);
    mover.join();
    return moved ? 0 : 1;
}
