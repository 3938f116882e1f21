/*
 * Keeps one guarded set of skipped paths. Its built-in members, derived from the home folder, are
 * put back by every reset, clear and replace. contains compares exactly, while touches checks
 * ancestry in both directions by scanning the whole set.
 */
#include "foundation/SystemSkipList.h"

#include "foundation/PathsGenerator.h"

SystemSkipList& SystemSkipList::shared() {
    static SystemSkipList* instance = new SystemSkipList;  // kept for the run
    return *instance;
}

void SystemSkipList::resetSharedForTesting() { shared().resetToBuiltInContent(); }

SystemSkipList::SystemSkipList() { resetToBuiltInContent(); }

std::vector<std::string> SystemSkipList::builtInPathsForHome(std::string_view home) {
    std::string h(home);
    return {h + "/Library/Application Support/AddressBook", h + "/Library/Preferences/com.apple.AddressBook.plist",
            h + "/Library/Calendars"};
}

// The home folder is read before the lock is taken, so PathsGenerator is never called while it is
// held.
void SystemSkipList::resetToBuiltInContent() {
    // The home folder of the user database (never a container's or the environment's).
    auto builtIn = builtInPathsForHome(PathsGenerator::GetInstance().getHomeDirectory());
    std::lock_guard lock(m_mutex);
    m_builtInPaths = std::move(builtIn);
    skipItems = {m_builtInPaths.begin(), m_builtInPaths.end()};
}

void SystemSkipList::clearContent() {
    std::lock_guard lock(m_mutex);
    skipItems = {m_builtInPaths.begin(), m_builtInPaths.end()};
}

void SystemSkipList::addPath(std::string_view path) {
    std::lock_guard lock(m_mutex);
    skipItems.emplace(path);
}

void SystemSkipList::replaceContent(const std::vector<std::string>& paths) {
    // The new set is built outside the lock and swapped in whole, so readers see either the old
    // content or the new, never a mix.
    std::set<std::string, std::less<>> items(paths.begin(), paths.end());
    std::lock_guard lock(m_mutex);
    // m_builtInPaths is read under the lock because resetToBuiltInContent may rewrite it.
    items.insert(m_builtInPaths.begin(), m_builtInPaths.end());
    skipItems = std::move(items);
}

bool SystemSkipList::contains(std::string_view path) const {
    std::lock_guard lock(m_mutex);
    return skipItems.find(path) != skipItems.end();
}

bool SystemSkipList::touches(std::string_view path) const {
    if (path.empty()) return false;
    auto below = [](std::string_view inner, std::string_view outer) {
        // inner must be longer than outer plus one character, so "/a/" does not count as below
        // "/a", while "/a/b" does.
        return inner.size() > outer.size() + 1 && inner.starts_with(outer) && inner[outer.size()] == '/';
    };
    std::lock_guard lock(m_mutex);
    for (const auto& item : skipItems)
        if (item == path || below(item, path) || below(path, item)) return true;
    return false;
}
