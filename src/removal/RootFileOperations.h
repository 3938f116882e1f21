#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The file operations of the privileged route, done natively by the
// privileged helper and never by a path string resolved twice.
//
// Every path is walked from "/" one component at a time with
// openat(O_NOFOLLOW | O_DIRECTORY), deciding each step on the folder actually
// entered (fstat of its descriptor): a folder that only root can write is
// trusted, and a symbolic link in it is followed by the same walk; in any
// other folder (someone else may write it, or its owner cannot be read) a
// link on the way is refused. The item is then acted on by its name relative
// to the descriptor of its folder, never following a final link.
//
// The root scripts reach these operations through the helper's own program
// (see RootHelperProtocol.h) with a command line:
//   trash UID TRASH PATH...         move each item into the Trash of uid UID
//                                   (TRASH, or .Trashes/UID on its volume)
//   clear-flags schg|uchg PATH...   clear that immutable flag of each item
//   remove PATH...                  delete each item, folders with their contents
// An item that is already gone counts as done.
class RootFileOperations {
public:
    struct Outcome {
        bool done = false;
        std::string detail;  // what happened, for the log line
    };

    // The Trash folder is opened once (O_DIRECTORY | O_NOFOLLOW) and must be
    // a folder of `uid`; it is never created here. The item is moved with
    // renameat2(RENAME_NOREPLACE) between the two descriptors, taking
    // Finder's copy name ("report 1.txt", "data.old 1" for a folder) while a
    // name is taken.
    static Outcome moveToTrash(const std::string& path, uid_t uid, const std::string& trashFolder,
                               const std::string& root);
    // Removes the item; a folder's contents go first, each entry by its name
    // relative to its folder's descriptor.
    static Outcome remove(const std::string& path);
    // Clears the given immutable flags (platform/FileFlags.h) of the item itself.
    static Outcome clearFlags(const std::string& path, uint32_t flags);

    // The command line above; calls `log` with one line per path
    // ("OPERATION PATH: RESULT"). 0 when every path was done, 1 otherwise,
    // 2 for a malformed command line.
    static int perform(const std::vector<std::string>& arguments, const std::string& root,
                       const std::function<void(const std::string&)>& log);
};
