#pragma once

#include <cstdint>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The virtual root. The code keeps the literal macOS paths ("/Applications",
// "~/Library/..."); every file access maps them under the folder named by
// BRISQO_ROOT (unset: "/"). What the layer hands back is always the logical
// path, never the physical one.
//
// Exceptions, the host folders: the running program's own bundle (or, for a
// tool outside a bundle, its own folder) stays visible at its real path, so
// that a program built in any folder finds its Info.plist and resources from
// where it really lies, and the private temporary folder lives in the host's
// temporary folder, which no tree controls. Paths at or under a host folder,
// after normalisation, map to themselves both ways.
//
// Every logical path is absolute; it is normalised before any test on it.
namespace platform {

// The physical folder that holds the logical "/", without a trailing "/";
// empty when the root is the machine's own "/".
std::string rootFolder();
bool hasVirtualRoot();

// Logical (macOS) path -> physical path on this machine. A relative (or
// empty) path names nothing: the answer is empty.
std::string toPhysical(std::string_view logical);

// A path read from outside (the tree, the preferences, a knowledge base):
// normalised when it is an absolute path without NUL bytes, nothing when it
// is relative, empty or otherwise unusable as a logical path.
std::optional<std::string> logicalPathFromOutside(std::string_view value);

// Whether a path kept in a stored list (of folders to skip, to scan, ...) can
// stand for what it names: absolute, without NUL bytes, and already in its
// normal form. Such lists test paths by prefix, so an empty or relative entry
// would match nearly everything; an entry written in another form would
// match nothing the program compares it with. Lists leave out the others
// where they are read, and so drop them when next written.
bool isUsableStoredPath(std::string_view value);

// Whether a normalised logical path lies at or under a host folder (and so
// names the machine's own file, not one in the tree).
bool isInHostFolder(std::string_view normalizedLogical);

// A host path that the desktop hands over (a panel's choice, a dropped file)
// as the logical path of the Mac's place it names: normalised first, so that
// ".." cannot climb out of the root's folder; nothing for a relative path or
// one outside that folder, which no logical path names (taken for the Mac's
// path of the same text, it would be another place). The program's own host
// folders outside the root's folder (its bundle, the private temporary
// folder) are no places of the Mac either. With the machine's own "/" as the
// root every absolute path is inside.
//
// The root's folder counts by either spelling: as BRISQO_ROOT names it, and
// with its links resolved, which is how the kernel names the current folder
// and a process's program, and how a panel may answer. The path itself is
// compared by text once cleaned: its own links are not followed, and a ".."
// after one is taken lexically.
std::optional<std::string> logicalPathInsideRoot(std::string_view hostPath);

// Physical path -> logical path, the root's folder by either spelling (as
// above). A physical path outside the root (which the layer never produces
// for callers) comes back unchanged.
std::string toLogical(std::string_view physical);

// Resolve a symbolic link's target text the way the kernel would inside the
// root: an absolute target is a logical path, a relative one is taken from the
// link's folder. Answers a normalised logical path.
std::string resolveLinkTarget(std::string_view linkLogicalPath, std::string_view target);

// Lexical clean-up: collapses "//", "/./" and "x/.." (never above "/").
std::string normalizePath(std::string_view path);

// Path helpers on logical paths (no file access).
std::string appendPathComponent(std::string_view path, std::string_view component);
std::string lastPathComponent(std::string_view path);
std::string deletingLastPathComponent(std::string_view path);
std::string pathExtension(std::string_view path);           // without the dot
std::string deletingPathExtension(std::string_view path);
std::vector<std::string> pathComponents(std::string_view path);  // "/" first for absolute paths

// Test hooks: replace the root for the rest of the process (or until reset),
// and name the folder whose contents map to themselves (the program's bundle).
void setRootForTesting(std::string physicalFolder);
// Counts the changes of root: what a cache derived from the tree (the user's
// home, say) was made for, to be made again once the root has changed.
uint64_t rootGeneration();
void setMainBundleFolder(std::string physicalFolder);
std::string mainBundleFolder();
// A further host folder (the program's own folder outside a bundle, the
// private temporary folder). Absolute physical paths only.
void addHostFolder(std::string physicalFolder);

}  // namespace platform
