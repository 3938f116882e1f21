#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Error.h"

// File facts as a Mac reports them, on logical paths (see Root.h). Nothing
// here throws; failures are values or "nothing".
namespace platform {

enum class FileType { Regular, Directory, Symlink, Other };

struct FileInfo {
    FileType type = FileType::Other;  // of the item itself when not following
    uint64_t size = 0;                 // length in bytes
    uint64_t allocatedSize = 0;        // blocks x 512: what the file takes on disk
    // Link count as macOS reports it: files their hard-link count, an ordinary
    // folder 1. A folder counts more only when marked multiply linked
    // (setFolderLinkCountForTesting); Linux cannot hard-link folders.
    uint64_t linkCount = 1;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t mode = 0;  // permission bits
    uint32_t uid = 0;
    TimePoint modificationDate{};
    TimePoint accessDate{};
    TimePoint attributeModificationDate{};        // status change time
    std::optional<TimePoint> creationDate;        // where the file system records one
    bool hidden = false;                          // name begins with "."
    bool immutable = false;                       // user-immutable flag

    bool isDirectory() const { return type == FileType::Directory; }
    bool isRegular() const { return type == FileType::Regular; }
    bool isSymlink() const { return type == FileType::Symlink; }
};

// An owned file descriptor (closed when it goes).
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& o) noexcept : m_fd(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() {
        int f = m_fd;
        m_fd = -1;
        return f;
    }
    void reset();

private:
    int m_fd = -1;
};

// Every operation below works on descriptors: the folder that holds an item
// is opened with every link on the way resolved inside the root (a link that
// climbs out of it stays in it, as if the root were "/"), and the item is
// acted on by its name relative to that folder, so a folder swapped for a
// link meanwhile cannot send the operation elsewhere. A relative logical
// path is refused (EINVAL).

// Opens an item (open(2) flags); followFinal also resolves a link at the
// item itself inside the root, otherwise a link is not followed (O_PATH gives
// the link, other flags fail with ELOOP).
Result<UniqueFd> openItem(std::string_view path, int flags, bool followFinal);

// The folder that holds an item, opened (O_PATH) inside the root, and the
// item's name in it. The root itself has no parent: EINVAL.
struct ParentFolder {
    UniqueFd folder;
    std::string name;
};
Result<ParentFolder> openParentFolder(std::string_view path);

// A path that names an open descriptor ("/proc/self/fd/N", or with `name`
// below it), for the few libraries that only take a path: it reaches the very
// item that was opened, not whatever has its name by now. Valid while the
// descriptor is open.
std::string descriptorPath(int fd, std::string_view name = {});

// Facts of the item; followLinks resolves links inside the root.
std::optional<FileInfo> fileInfo(std::string_view path, bool followLinks = false);
// The same facts without the simulated immutable flag (left false), which
// costs a second resolution of the path and an attribute read: for the many
// callers that only ask whether, what and how big an item is.
std::optional<FileInfo> fileInfoWithoutFlags(std::string_view path, bool followLinks = false);

bool fileExists(std::string_view path);                  // following links
bool fileExists(std::string_view path, bool* isDirectory);  // following links
bool isSymbolicLink(std::string_view path);
bool isDirectory(std::string_view path);                 // following links
bool isReadable(std::string_view path);
bool isWritable(std::string_view path);

// The physical path of a logical one, for the few calls that need a path
// rather than an open file: every link on the way, and the final one when
// followFinal, resolved inside the root. Nothing when the parent folder does
// not exist, and with followFinal nothing unless the item itself resolves
// inside the root. Prefer openItem and descriptorPath, which cannot race.
std::optional<std::string> resolvedPhysicalPath(std::string_view path, bool followFinal);

// The raw target text of a symbolic link.
std::optional<std::string> readLink(std::string_view path);
// Symbolic links stand for Finder aliases: one step of resolution, answering
// the logical path of the target (which may not exist).
std::optional<std::string> resolveAlias(std::string_view path);

// Packages: folders that Finder shows as one file, by extension.
bool isPackageExtension(std::string_view extension);
// A folder the system made for one application and named after its bundle
// identifier: one directly in a user's Library/Containers, Library/Group
// Containers or Library/Application Scripts. It is a plain folder whatever
// its name ends in (the container of "com.vendor.app" is no application).
// Asked of the path alone.
bool isContainerFolder(std::string_view path);
// A folder with a package extension that is no container folder.
bool isPackage(std::string_view path);
// An application: a folder whose name ends in ".app" (any case) that is no
// container folder.
bool isApplication(std::string_view path);

// Names in a folder, sorted bytewise, without "." and "..".
Result<std::vector<std::string>> contentsOfDirectory(std::string_view path);
// The same names, each with the facts of the entry itself (links not
// followed, no immutable flag), asked of the open folder: nothing for an entry
// that vanished meanwhile.
struct FolderEntry {
    std::string name;
    std::optional<FileInfo> info;
};
Result<std::vector<FolderEntry>> contentsOfDirectoryWithInfo(std::string_view path);

// Regular files only (following links): a pipe, socket or device is an error,
// so that reading one never blocks or runs without end.
Result<std::string> readFile(std::string_view path, uint64_t maxBytes = UINT64_MAX);
// Temporary file in the same folder, then renamed over the final name: an
// item at that name (a link included) is replaced, never written through.
// The temporary ("." + the name + "." + ten letters or digits) is written
// whole before it has that name where the file system allows, and is held
// locked by the writer from the moment it has it, so that the clean-up of an
// interrupted run (removeInterruptedWriteTemporaries) takes only what a
// killed writer left. Before it writes, the temporaries of the same file that
// killed writers left beside it are removed.
// The file keeps the permissions of the regular file it replaces; a new one
// gets newFileMode (less the umask), by default 0600 under a user's Library
// (private, as a Mac writes preferences) and 0644 elsewhere.
Result<void> writeFileAtomically(std::string_view path, std::string_view data,
                                 std::optional<uint32_t> newFileMode = std::nullopt);
// With intermediates; an existing folder is success.
Result<void> createDirectory(std::string_view path, bool withIntermediates = true, uint32_t mode = 0755);
// Removes a file, a link (not its target) or a whole folder (any depth; the
// walk holds a bounded number of descriptors). The removal stays on the
// item's own file system: a file system mounted inside the item is not the
// item's, and it is kept with its files, together with the folders holding
// it (EBUSY, the message naming each mount point kept), while everything
// else goes.
Result<void> removeItem(std::string_view path);

// Whether an open folder met by a removal walk lies on another file system
// than `itemDevice` (the removed item's st_dev) or is the root of a mount (a
// bind mount of the same file system included): a removal never enters it.
bool isAnotherMount(int folderFd, uint64_t itemDevice);

// Renames an item inside one file system (renameat2 on the two parents).
enum class RenameMode {
    NoReplace,  // fails with EEXIST when the target exists
    Replace,    // replaces the target item (a link itself, never its target)
    Exchange,   // swaps the two items, both of which must exist
};
Result<void> renameItem(std::string_view from, std::string_view to, RenameMode mode);

// Never replaces: an existing target is EEXIST. Across file systems the item
// is copied as a move keeps it (extended attributes, flags, dates, mode)
// into a hidden folder beside the target, held locked from the moment it
// exists, synced and recorded, renamed into place, and only then is the
// original removed (a run killed in between leaves the record, from which
// removeInterruptedMoveCopies finishes the move); a locked item inside a
// folder refuses the move (EPERM, naming it), as it would keep a same-device
// move from emptying the folder it is in. Such a move claims the item, across
// the user's processes, from before its copy until its original is removed:
// another move of the same item waits for it and then finds the item gone
// (ENOENT), placing nothing; one that a killed run had placed is finished
// first. The waiting move names the holder as a list change does
// (FileChangeLock) and waits however long a copying holder takes; once the
// holder has been stopped past the bound, it gives up with the lock's error
// (kFileChangeLockErrorDomain) naming the holder, placing nothing, and the
// holder's move finishes whole when it goes on. An item taken by anyone else
// while it is copied is gone too (ENOENT): the copy goes and nothing is placed.
Result<void> moveItem(std::string_view from, std::string_view to);
// Files are copied in bounded chunks keeping holes; links are copied as links;
// the target must not exist.
Result<void> copyItem(std::string_view from, std::string_view to);
Result<void> createSymbolicLink(std::string_view path, std::string_view target);
Result<void> setModificationDate(std::string_view path, TimePoint date);

// Deep enumeration in a stable order (names sorted bytewise, folders before
// their contents). Links are never followed. Unreadable folders are skipped
// and enumeration continues.
struct EnumeratedItem {
    std::string path;  // logical
    std::string name;
    int level = 0;     // 1 for direct children of the start folder
    FileInfo info;     // not following links
};

class DirectoryEnumerator {
public:
    struct Options {
        bool skipHiddenFiles = false;
        bool skipPackageDescendants = false;
        int maxLevel = 0;  // 0: no limit
        // Only folders are handed out; the other entries are passed over
        // unexamined where the folder listing already tells their kind.
        bool foldersOnly = false;
        // Where the folder listing tells an entry's kind, the entry is not
        // examined: its info holds the kind, the hidden mark and a folder's
        // link count, nothing else (sizes, dates, inode 0; a file's link count 1).
        bool kindOnly = false;
        // The same for folders alone: a walk that sizes files asks nothing
        // else of a folder (its own blocks are not counted).
        bool foldersByKind = false;
        // Only folders come with their path; any other entry has its name
        // alone (path empty): for walks that only add up or list the files,
        // which would make a path per file for nothing.
        bool pathsOfFoldersOnly = false;
    };
    DirectoryEnumerator(std::string_view folder, Options options);
    explicit DirectoryEnumerator(std::string_view folder) : DirectoryEnumerator(folder, Options{}) {}
    ~DirectoryEnumerator();
    DirectoryEnumerator(const DirectoryEnumerator&) = delete;
    DirectoryEnumerator& operator=(const DirectoryEnumerator&) = delete;

    // The next item, or nothing at the end.
    std::optional<EnumeratedItem> next();
    // Do not descend into the folder last returned by next().
    void skipDescendants();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Test hook: report a folder as multiply linked (link count n).
void setFolderLinkCountForTesting(std::string_view path, uint64_t count);
// Test hook: resolve paths inside the root component by component, as on a
// kernel without openat2 (or a sandbox that refuses it).
void setOpenat2DisabledForTesting(bool disabled);

// The per-process private temporary folder (mode 0700, made with mkdtemp in
// the host's temporary folder, TMPDIR or /tmp, never in the tree), created on
// first use and removed at exit. Its path maps to itself (a host folder).
std::string temporaryDirectory();
// Removes it now, for a program that ends without running its exit handlers
// (std::_Exit); a later temporaryDirectory() makes a new one.
void removeTemporaryDirectoryNow();
// Removes the private temporary folders that runs which have ended without
// removing theirs (killed) left in the host's temporary folder (or in
// `hostFolder`): only folders named as this layer names them, owned by this
// user, whose mark names a process that no longer runs. A folder without the
// mark is left alone. Answers how many went.
int removeTemporaryFoldersOfEndedRuns(std::string_view hostFolder = {});

// The Trash: moves an item into the given user's Trash folder (a name that is
// free there), answering the logical path it landed at. The Trash must be a
// real folder owned by the user: a link, a file or another user's folder is
// refused (ENOTDIR or EACCES, with a message naming the Trash) and nothing is
// moved; a missing Trash is made, mode 0700. When the Trash's own
// permissions keep the item out, the error names the Trash. On another
// device the item goes as moveItem moves it across devices.
Result<std::string> trashItem(std::string_view path, std::string_view trashFolder);

// Moves items to the Trash one after another as trashItem does, keeping
// what it opened between items: the folders the items are in (each with its
// lock flags, read when it is opened) and each Trash (checked as trashItem
// checks it when opened; before every move its name is looked at again in
// its opened parent and must still be that folder and the user's, or it is
// opened and checked anew). Everything held is opened anew once it is a
// second old, when the root changes, and when an item is not found in a
// folder held. Not thread-safe: one user at a time.
class TrashMover {
public:
    TrashMover();
    ~TrashMover();
    TrashMover(const TrashMover&) = delete;
    TrashMover& operator=(const TrashMover&) = delete;

    // As trashItem. `beforeMove` runs once the item is found, before the
    // Trash is opened and anything is moved; when nothing is at the path the
    // answer is ENOENT and it does not run.
    // `beforePlace` runs on a move across devices once the copy is whole and
    // recorded, with the copy's device and inode, before the copy takes its
    // name in the Trash: what a caller notes there lets a later run find
    // the copy should this one be killed before it can say where it went.
    Result<std::string> move(std::string_view path, std::string_view trashFolder,
                             const std::function<void()>& beforeMove = {},
                             const std::function<void(uint64_t device, uint64_t inode)>& beforePlace = {});
    // Closes every folder held (the next move opens what it needs).
    void release();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Where a move across devices of this process put the item that was at
// `originalPath` with that device and inode (a copy is another inode, so a
// FileReference asks here), or nothing.
std::optional<std::string> crossDeviceMoveDestination(uint64_t device, uint64_t inode, std::string_view originalPath);

// What an interrupted run left: the hidden folders of unfinished moves across
// devices in a folder (the Trash), and the hidden temporaries of
// writeFileAtomically ("." + final name + "." + ten letters or digits) whose
// final name `isOurs` accepts. Only those names, and none that a running
// program still holds (every writer holds its temporary locked from the
// moment it has its name). A move whose copy had taken its real name when
// its run ended is finished first: its original, while still the item the
// move recorded, is removed; unless a running move holds the claim of that
// item (it finishes the move itself), when the folder is left. The claims
// that killed moves left go too (not counted). Answers how many went.
Result<int> removeInterruptedMoveCopies(std::string_view folder);
Result<int> removeInterruptedWriteTemporaries(std::string_view folder,
                                              const std::function<bool(std::string_view finalName)>& isOurs);

// A file that runs share while they use it (a script installed for a task):
// each user holds it (a shared lock on the open file) while the returned
// descriptor lives, and it is removed only when no one holds it. Holding
// needs a regular file at the path (a link is not followed).
Result<UniqueFd> holdFileInUse(std::string_view path);
// Removes the regular file at the path unless someone holds it; answers
// whether it went (nothing there, or held: false).
Result<bool> removeFileNoOneHolds(std::string_view path);

// A journal: a file that only grows, each append one write, so that a
// process killed at any moment leaves every append it made whole (only a
// last line cut short, without its newline, which readers drop). Its writer
// holds it locked while it lives: another process takes a journal only once
// the writer is gone.
class JournalFile {
public:
    // A new file at a path nothing has yet (its folder made when missing).
    static Result<JournalFile> create(std::string_view path);
    // Appends text made of whole lines.
    Result<void> append(std::string_view lines);
    bool isOpen() const { return m_fd.valid(); }

private:
    UniqueFd m_fd;
};

// A journal's line: its fields apart by tabs, ending in a newline. Fields are
// data: a tab, a line end or a percent sign in one is written as "%" and two
// hexadecimal digits, and read back so.
std::string journalLine(std::initializer_list<std::string_view> fields);
std::vector<std::string> journalFields(std::string_view line);

// A journal whose writer is gone, held locked by the caller while the value
// lives; `lines` are its whole lines.
struct AbandonedJournal {
    enum class State {
        Read,      // its lines are read
        OverBound, // larger than the bound: nothing of it is read
        NotAFile,  // something else under a journal's name (not held)
    };
    std::string path;
    State state = State::Read;
    std::vector<std::string> lines;
    UniqueFd lock;
    // Appends whole lines to the journal held.
    Result<void> append(std::string_view text);
};
// The entries of a folder whose names `isJournal` accepts and that no living
// writer holds: each regular file read in bounded pieces up to `maxBytes`
// (one over it is answered unread), and what is not a regular file answered
// as such. A missing folder has none. Only the user's own are read: a
// folder another user owns or can write in (the folder itself, not a link
// to it) is an error, and a file another user owns or can write is passed
// over, left as it is.
Result<std::vector<AbandonedJournal>> abandonedJournals(std::string_view folder,
                                                        const std::function<bool(std::string_view name)>& isJournal,
                                                        uint64_t maxBytes);
// Sets an abandoned journal (or whatever has a journal's name) aside under
// the name with `ending` after it, or after a cut of it where the whole would
// be too long for a name, with "-2", "-3"... while that is taken; never
// replacing anything. Answers the name it got.
Result<std::string> setJournalAside(std::string_view path, std::string_view ending);

// Test hooks of the interruption tests, armed only by calls (the tests, and
// the tests' own variants of the programs), never by anything a program reads.
// Every move to the Trash goes as across devices.
void setTrashCrossDeviceForTesting(bool crossDevice);
// "N:kill" (the process ends with SIGKILL just before its N-th move to the
// Trash), "N:kill-copying" (it ends with SIGKILL once the first file of the
// N-th move has been copied, or its copy made when it holds no file, when
// that move copies), "N:stop-copying" (it stops itself with SIGSTOP at that
// same moment: the copying thread copies nothing more, whatever the others are
// doing; it holds the item's claim, and goes on when continued, as a run
// stopped with Ctrl-Z does), "N:kill-placed" (it ends with SIGKILL once the copy of
// the N-th move has its real name, before the original is removed, when that
// move copies) or "N:ENOSPC" / "N:EIO" (the N-th move fails with that error
// and leaves the item where it is). "@NAME" after the kind counts only the
// moves of items named NAME ("1:stop-copying@Editor.app": the first move of
// an item of that name), whichever order a run moves its items in. Anything
// else (or "") arms nothing;
// answers whether a fault is armed.
bool setTrashFaultForTesting(std::string_view fault);
// The process ends with SIGKILL once the temporary of an atomic write of a
// file of that name (its last component) has its name, before it replaces
// the file; "" arms nothing.
void setAtomicWriteKillForTesting(std::string_view fileName);
// Test hook: called at each stage of a move across devices, so that a test
// can bring another run's clean-up or move in at that moment. The move finds
// the item claimed by another move and is about to wait for it, then holds
// the claim (or holds none where claims cannot be had);
// the hidden folder is made (not yet locked), locked (nothing in it yet),
// holds its first file, and has given the copy its real name (the original
// not yet removed).
enum class CrossDeviceMoveStage { WaitingForClaim, Claimed, HolderMade, HolderLocked, FileCopied, Placed };
void setCrossDeviceMoveObserverForTesting(std::function<void(CrossDeviceMoveStage)> observer);

}  // namespace platform
