#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

// The file operations of the privileged helper, confined to one tree and
// done by descriptor, never by a path string resolved twice.
//
// Every path is a logical path of the tree: absolute, without "." or ".."
// steps. It is walked from the helper's descriptor of the tree's root one
// component at a time with openat(O_NOFOLLOW | O_DIRECTORY), deciding each
// step on the folder actually entered (fstat of its descriptor): in a folder
// that only root can write a symbolic link is followed by the same walk, an
// absolute target counting from the tree's root and ".." never rising above
// it; in any other folder a link on the way is refused. The walk never
// leaves the tree. The item is then acted on by its name relative to the
// descriptor of its folder, never following a final link.
//
// No operation acts on the tree's root itself or on the program's own state
// in it (/.brisqo).
class RootFileOperations {
public:
    struct Outcome {
        bool done = false;
        std::string detail;  // what happened, for the log line
    };

    // The tree at `rootFolder` (a host path; "" or "/" for the machine's own
    // root), for the user `uid`/`gid` whose Trash the moves go to. Nothing
    // when the root folder cannot be opened.
    static std::optional<RootFileOperations> open(const std::string& rootFolder, uid_t uid, gid_t gid);
    RootFileOperations(RootFileOperations&& other) noexcept;
    RootFileOperations& operator=(RootFileOperations&&) = delete;
    RootFileOperations(const RootFileOperations&) = delete;
    ~RootFileOperations();

    // Moves the item into the user's Trash: .Trashes/UID on its own volume
    // (/Volumes/<name>/..., unless that entry is the start-up volume's link
    // to "/"), else `trashFolder`, which must be named ".Trash". The Trash is
    // opened once (O_DIRECTORY | O_NOFOLLOW) and must be a folder of the
    // user; it is never created here. The item is moved with
    // renameat2(RENAME_NOREPLACE) between the two descriptors, taking
    // Finder's copy name ("report 1.txt", "data.old 1" for a folder) while a
    // name is taken. An item already gone counts as done.
    Outcome moveToTrash(const std::string& path, const std::string& trashFolder) const;
    // Removes the item; a folder's contents go first, each entry by its name
    // relative to its folder's descriptor.
    Outcome remove(const std::string& path) const;
    // Clears the given immutable flags (platform/FileFlags.h) of the item itself.
    Outcome clearFlags(const std::string& path, uint32_t flags) const;
    // Makes the user's Trash on the volume /Volumes/<volume> (one name, a
    // real folder, not the start-up volume's link): ".Trashes/UID", one
    // level (".Trashes" must be a folder there), handed to the user with mode
    // 0700 by its descriptor. An existing one is only checked (a folder, not
    // a link, the user's own), never changed.
    Outcome makeVolumeTrash(const std::string& volume) const;

    // The item at the path opened read-only without following any link in
    // a folder others may write (the walk above), or -1 with `why`. Used to
    // read files as root.
    int openForReading(const std::string& path, std::string& why) const;
    // Whether the regular file at the path, and every folder from the tree's
    // root to it, belong to root and no one else may write them.
    bool isRootsAlone(const std::string& path, std::string& why) const;
    // The same file opened read-only by that walk, for the caller to hand
    // on as the very file that was checked; -1 with `why` otherwise.
    int openRootsAlone(const std::string& path, std::string& why) const;
    // The host path of a logical path of the tree.
    std::string hostPath(const std::string& path) const;

    // Whether the path is one an operation may name: absolute, no empty,
    // "." or ".." step, not the root itself and not inside /.brisqo.
    static bool isAcceptablePath(const std::string& path, std::string& why);

private:
    RootFileOperations(int rootFd, std::string rootFolder, uid_t uid, gid_t gid);
    std::string trashFor(const std::string& path, const std::string& trashFolder) const;

    int m_rootFd = -1;
    std::string m_rootFolder;
    uid_t m_uid;
    gid_t m_gid;
};
