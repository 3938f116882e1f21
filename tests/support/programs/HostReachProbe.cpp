// What a script reaches of the machine besides files: `reach KIND TARGET`
// tries one thing and prints "reached", or the name of the error that kept
// it out. KIND is one of
//   abstract     an abstract UNIX socket, by name (connects)
//   tcp          a loopback TCP port (connects to 127.0.0.1)
//   sysv-shm     a System V shared memory segment, by key (attaches, writes)
//   mqueue       a POSIX message queue, by name (opens)
//   add_key, keyctl, request_key
//                a call of the kernel's keyrings, on a key of that
//                description in the process's own keyring
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/keyctl.h>
#include <mqueue.h>
#include <netinet/in.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int connectTo(const sockaddr* address, socklen_t size) {
    const int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    const int error = ::connect(fd, address, size) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

long addKey(const char* description) {
    return ::syscall(SYS_add_key, "user", description, "x", 1, KEY_SPEC_PROCESS_KEYRING);
}

int reach(const std::string& kind, const char* target) {
    if (kind == "abstract") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t length = std::strlen(target);
        if (length + 1 > sizeof address.sun_path) return EINVAL;
        std::memcpy(address.sun_path + 1, target, length);
        return connectTo(reinterpret_cast<sockaddr*>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length));
    }
    if (kind == "tcp") {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(std::atoi(target)));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connectTo(reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (kind == "sysv-shm") {
        const int id = ::shmget(key_t(std::strtol(target, nullptr, 0)), 0, 0);
        if (id < 0) return errno;
        void* memory = ::shmat(id, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) return errno;
        *static_cast<char*>(memory) = 'x';
        ::shmdt(memory);
        return 0;
    }
    if (kind == "mqueue") {
        const mqd_t queue = ::mq_open(target, O_RDONLY);
        if (queue == mqd_t(-1)) return errno;
        ::mq_close(queue);
        return 0;
    }
    if (kind == "add_key") return addKey(target) < 0 ? errno : 0;
    if (kind == "keyctl")
        return ::syscall(SYS_keyctl, KEYCTL_GET_KEYRING_ID, KEY_SPEC_PROCESS_KEYRING, 1) < 0 ? errno : 0;
    if (kind == "request_key") {
        addKey(target);  // what it asks for, where it may be added
        return ::syscall(SYS_request_key, "user", target, nullptr, KEY_SPEC_PROCESS_KEYRING) < 0 ? errno : 0;
    }
    return EINVAL;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: reach KIND TARGET\n");
        return 2;
    }
    const int error = reach(argv[1], argv[2]);
    if (error == 0) {
        std::puts("reached");
    } else {
        const char* name = ::strerrorname_np(error);
        std::puts(name ? name : std::to_string(error).c_str());
    }
    return 0;
}
