#include "platform/Root.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>

namespace platform {

namespace {

struct RootState {
    std::shared_mutex mutex;
    std::string root;        // physical, no trailing "/"; empty = "/"
    // The root with its links resolved, once it could be read; empty until
    // then, and when it is the root as named.
    std::string resolvedRoot;
    bool resolved = false;
    std::string mainBundle;  // physical folder mapped to itself
    std::vector<std::string> hostFolders;  // further folders mapped to themselves
    bool initialised = false;
};

RootState& state() {
    static auto* s = new RootState;  // lives for the process: background queues use it until the end
    return *s;
}

std::string stripTrailingSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p == "/") p.clear();
    return p;
}

void ensureInitialised() {
    auto& s = state();
    {
        std::shared_lock lock(s.mutex);
        if (s.initialised) return;
    }
    std::unique_lock lock(s.mutex);
    if (s.initialised) return;
    const char* env = std::getenv("BRISQO_ROOT");
    s.root = env ? stripTrailingSlashes(normalizePath(env)) : std::string();
    s.initialised = true;
}

bool hasPrefixFolder(std::string_view path, std::string_view folder) {
    return !folder.empty() && path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

bool inHostFolderLocked(const RootState& s, std::string_view normalized) {
    if (hasPrefixFolder(normalized, s.mainBundle)) return true;
    for (const auto& folder : s.hostFolders)
        if (hasPrefixFolder(normalized, folder)) return true;
    return false;
}

// The root's folder by its other spelling: the folder named by BRISQO_ROOT
// with its links resolved, as the kernel names it in the current folder
// (getcwd), in /proc and in what the desktop hands over. Empty when there is
// none (the machine's own "/", a root named without links, or one that
// cannot be read yet: asked again next time).
std::string resolvedRootFolder() {
    ensureInitialised();
    auto& s = state();
    std::string named;
    {
        std::shared_lock lock(s.mutex);
        if (s.root.empty() || s.resolved) return s.resolvedRoot;
        named = s.root;
    }
    char* real = ::realpath(named.c_str(), nullptr);
    if (!real) return {};
    std::string resolved = stripTrailingSlashes(real);
    std::free(real);
    if (resolved == named) resolved.clear();
    std::unique_lock lock(s.mutex);
    // The root may have been replaced meanwhile: the answer was for another.
    if (s.root != named) return {};
    s.resolvedRoot = resolved;
    s.resolved = true;
    return resolved;
}

// The logical path of a physical path at or under the root's folder, by
// either spelling of it; nothing for a path outside both. Compared by text:
// the path is not resolved itself, so a link inside the tree stays the Mac's
// link, and ".." has been cleaned lexically before.
std::optional<std::string> logicalUnderRoot(std::string_view physical) {
    auto under = [physical](const std::string& root) -> std::optional<std::string> {
        if (!hasPrefixFolder(physical, root)) return std::nullopt;
        if (physical.size() == root.size()) return std::string("/");
        return std::string(physical.substr(root.size()));
    };
    const std::string named = rootFolder();
    if (named.empty()) return std::string(physical);
    if (auto logical = under(named)) return logical;
    return under(resolvedRootFolder());
}

}  // namespace

// Copies under the lock: a background task of one test may still read the
// root while the next test replaces it.
std::string rootFolder() {
    ensureInitialised();
    auto& s = state();
    std::shared_lock lock(s.mutex);
    return s.root;
}

bool hasVirtualRoot() { return !rootFolder().empty(); }

std::string toPhysical(std::string_view logical) {
    ensureInitialised();
    auto& s = state();
    std::shared_lock lock(s.mutex);
    if (logical.empty() || logical[0] != '/') return {};
    std::string norm = normalizePath(logical);
    if (s.root.empty() || inHostFolderLocked(s, norm)) return norm;
    std::string out;
    out.reserve(s.root.size() + norm.size());
    out += s.root;
    if (norm != "/") out += norm;
    return out;
}

std::optional<std::string> logicalPathFromOutside(std::string_view value) {
    if (value.empty() || value[0] != '/' || value.find('\0') != std::string_view::npos) return std::nullopt;
    return normalizePath(value);
}

bool isUsableStoredPath(std::string_view value) {
    if (value.empty() || value[0] != '/' || value.find('\0') != std::string_view::npos) return false;
    return normalizePath(value) == value;
}

bool isInHostFolder(std::string_view normalizedLogical) {
    ensureInitialised();
    auto& s = state();
    std::shared_lock lock(s.mutex);
    return inHostFolderLocked(s, normalizedLogical);
}

std::optional<std::string> logicalPathInsideRoot(std::string_view hostPath) {
    std::optional<std::string> normalized = logicalPathFromOutside(hostPath);
    if (!normalized) return std::nullopt;
    if (!hasVirtualRoot()) return normalized;
    if (isInHostFolder(*normalized)) return hasPrefixFolder(*normalized, rootFolder()) ? normalized : std::nullopt;
    return logicalUnderRoot(*normalized);
}

std::string toLogical(std::string_view physical) {
    if (!hasVirtualRoot() || isInHostFolder(physical)) return std::string(physical);
    return logicalUnderRoot(physical).value_or(std::string(physical));
}

namespace {

// An absolute path without empty, "." or ".." components and without a
// trailing slash is its own normal form: most paths asked about already are.
bool isNormalAbsolute(std::string_view path) {
    if (path.empty() || path[0] != '/') return false;
    if (path.size() == 1) return true;
    size_t begin = 1;
    for (;;) {
        size_t end = path.find('/', begin);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(begin, end - begin);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == path.size()) return true;
        begin = end + 1;
    }
}

}  // namespace

std::string normalizePath(std::string_view path) {
    if (path.empty()) return {};
    if (isNormalAbsolute(path)) return std::string(path);
    const bool absolute = path[0] == '/';
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!absolute) parts.push_back(part);
        } else {
            parts.push_back(part);
        }
        i = j + 1;
    }
    if (parts.empty()) return std::string(absolute ? "/" : ".");
    std::string out;
    for (const auto& part : parts) {
        if (absolute || !out.empty()) out += '/';
        out += part;
    }
    return out;
}

std::string resolveLinkTarget(std::string_view linkLogicalPath, std::string_view target) {
    if (!target.empty() && target[0] == '/') return normalizePath(target);
    std::string base = deletingLastPathComponent(linkLogicalPath);
    return normalizePath(appendPathComponent(base, target));
}

std::string appendPathComponent(std::string_view path, std::string_view component) {
    std::string out(path);
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    if (component.empty()) return out;
    if (out.empty()) return std::string(component);
    if (out.back() != '/') out += '/';
    out += component;
    return out;
}

std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return "/";
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string deletingLastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string pathExtension(std::string_view path) {
    std::string name = lastPathComponent(path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

std::string deletingPathExtension(std::string_view path) {
    std::string ext = pathExtension(path);
    std::string p(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (ext.empty()) return p;
    return p.substr(0, p.size() - ext.size() - 1);
}

std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> out;
    if (path.empty()) return out;
    if (path[0] == '/') out.emplace_back("/");
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i) out.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

namespace {
std::atomic<uint64_t> g_rootGeneration{0};
}  // namespace

void setRootForTesting(std::string physicalFolder) {
    ensureInitialised();
    auto& s = state();
    std::unique_lock lock(s.mutex);
    s.root = stripTrailingSlashes(normalizePath(physicalFolder));
    s.resolvedRoot.clear();
    s.resolved = false;
    g_rootGeneration.fetch_add(1, std::memory_order_release);
}

uint64_t rootGeneration() { return g_rootGeneration.load(std::memory_order_acquire); }

void setMainBundleFolder(std::string physicalFolder) {
    ensureInitialised();
    auto& s = state();
    std::unique_lock lock(s.mutex);
    s.mainBundle = stripTrailingSlashes(normalizePath(physicalFolder));
}

std::string mainBundleFolder() {
    ensureInitialised();
    auto& s = state();
    std::shared_lock lock(s.mutex);
    return s.mainBundle;
}

}  // namespace platform

namespace platform {

void addHostFolder(std::string physicalFolder) {
    if (physicalFolder.empty() || physicalFolder[0] != '/') return;
    ensureInitialised();
    auto& s = state();
    std::unique_lock lock(s.mutex);
    std::string folder = stripTrailingSlashes(normalizePath(physicalFolder));
    if (folder.empty()) return;  // never the whole machine
    if (std::find(s.hostFolders.begin(), s.hostFolders.end(), folder) == s.hostFolders.end())
        s.hostFolders.push_back(std::move(folder));
}

}  // namespace platform
