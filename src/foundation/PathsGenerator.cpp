/*
 * Builds the user's name, home and the folders under it, and serves them from one instance per
 * root generation. GetInstance replaces the instance when the generation changes, and
 * resetForTesting drops it unconditionally. Both move the old instance into a list that is never
 * freed.
 */
#include "foundation/PathsGenerator.h"

#include <memory>
#include <mutex>

#include "foundation/StringUtils.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/Metadata.h"
#include "platform/Root.h"
#include "platform/UserDatabase.h"

namespace {
std::mutex g_mutex;
std::unique_ptr<PathsGenerator>* g_instance = new std::unique_ptr<PathsGenerator>;
}  // namespace

namespace {
// Instances made for an earlier root (or reset by a test), kept alive:
// references handed out earlier must not dangle.
void retire(std::unique_ptr<PathsGenerator> instance) {
    // Heap-allocated and never freed, so retired instances also outlive static destruction.
    static auto* retired = new std::vector<std::unique_ptr<PathsGenerator>>;
    if (instance) retired->push_back(std::move(instance));
}
}  // namespace

PathsGenerator& PathsGenerator::GetInstance() {
    std::lock_guard lock(g_mutex);
    // The home and the folders in it are the tree's: made again for a new root.
    const uint64_t generation = platform::rootGeneration();
    // After a root change the next lines build a fresh instance whose paths come from the new
    // root.
    if (*g_instance && (*g_instance)->m_rootGeneration != generation) retire(std::move(*g_instance));
    if (!*g_instance) {
        g_instance->reset(new PathsGenerator);
        (*g_instance)->m_rootGeneration = generation;
    }
    return **g_instance;
}

void PathsGenerator::resetForTesting() {
    std::lock_guard lock(g_mutex);
    retire(std::move(*g_instance));
}

PathsGenerator::PathsGenerator() : m_userName(findUserName()), m_sHomeDirectory(findHomeDirectory()) {
    using platform::appendPathComponent;
    m_sUserApplicationDirectory = appendPathComponent(m_sHomeDirectory, "/Applications");
    m_sUserTrashDirectory = appendPathComponent(m_sHomeDirectory, "/.Trash");
    m_sUserDownloadsDirectory = appendPathComponent(m_sHomeDirectory, "Downloads");
    m_sUserLibraryDirectory = appendPathComponent(m_sHomeDirectory, "Library");
    m_sUserApplicationSupportDirectory = appendPathComponent(m_sUserLibraryDirectory, "Application Support");
    m_sUserPreferencePanesDirectory = appendPathComponent(m_sUserLibraryDirectory, "PreferencePanes");
}

std::string PathsGenerator::findUserName() {
    // Falls back to the platform's user name when the user database has no entry.
    if (auto entry = platform::currentUserEntry()) return entry->name;
    return platform::platformUserName();
}

std::string PathsGenerator::findHomeDirectory() {
    return platform::homeDirectory();
}

bool PathsGenerator::pathInTrash(std::optional<std::string_view> path) const {
    // No path is never in the trash. Otherwise the test is containment in the home's .Trash.
    return path && isInFolder(*path, m_sUserTrashDirectory);
}

std::optional<std::string> PathsGenerator::buildApplicationFolderPathInApplicationSupport() const {
    // Uses the platform's support folder, not the home-based one built in the constructor, with a
    // leading "~/" expanded against this home.
    std::string support = expandTildeInPath(platform::userApplicationSupportDirectory());
    auto bundle = platform::Bundle::mainBundle();
    auto identifier = bundle ? bundle->bundleIdentifier() : std::nullopt;
    // An empty support path, or a missing or empty identifier, gives nothing rather than the
    // support root.
    if (support.empty() || !identifier || identifier->empty()) return std::nullopt;
    return platform::appendPathComponent(support, *identifier);
}

std::optional<std::string> PathsGenerator::buildFolderInApplicationSupportWithName(std::string_view name) const {
    auto folder = buildApplicationFolderPathInApplicationSupport();
    if (!folder) return std::nullopt;
    std::string path = platform::appendPathComponent(*folder, name);
    (void)platform::createDirectory(path, true);
    return path;
}

std::string PathsGenerator::expandTildeInPath(std::string_view path) const {
    // Only a "~/" prefix is expanded: "~/Library" becomes home plus "Library", while "~" alone or
    // "~x/y" comes back unchanged.
    if (path.size() >= 2 && path[0] == '~' && path[1] == '/')
        return platform::appendPathComponent(m_sHomeDirectory, path.substr(2));
    return std::string(path);
}
