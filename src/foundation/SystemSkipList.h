#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Exact paths that folder trees treat as missing, so that no scan ever sees
// them. The list starts with three paths of the user's address book and
// calendars; the knowledge base refills it from its skip-list section. Those
// three paths survive every refill, even one with an empty or missing
// section: a knowledge base without a skip list must not lift the protection
// of the user's contacts and calendars.
//
// The folder tree reads the list on the scan's queues while the knowledge
// base rewrites it on its own, so the list is guarded; a whole refill is best
// made with replaceContent(), which readers see either before or after.
class SystemSkipList {
public:
    // The single instance, made on first use with the built-in content.
    static SystemSkipList& shared();
    // Test hook: the shared list reads the home folder again (from
    // PathsGenerator, which a test resets first) and goes back to its built-in content.
    static void resetSharedForTesting();

    // init — the built-in content for the current user's home folder.
    SystemSkipList();
    SystemSkipList(const SystemSkipList&) = delete;
    SystemSkipList& operator=(const SystemSkipList&) = delete;

    // Drops every path but the built-in ones.
    void clearContent();
    // Adds the path; adding a present path changes nothing.
    void addPath(std::string_view path);
    // The built-in paths and the given ones, replacing the content at once.
    void replaceContent(const std::vector<std::string>& paths);
    // Only a path equal to a member; a path below a member is not contained.
    bool contains(std::string_view path) const;
    // A member is the path, lies below it, or holds it: removing the path
    // would remove or reach into a skipped path.
    bool touches(std::string_view path) const;

    // The three built-in paths below a home folder.
    static std::vector<std::string> builtInPathsForHome(std::string_view home);

private:
    void resetToBuiltInContent();

    mutable std::mutex m_mutex;
    std::vector<std::string> m_builtInPaths;
    std::set<std::string, std::less<>> skipItems;
};
