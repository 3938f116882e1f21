/*
 * Decides whether a path is an application and finds the bundle that encloses a path. It walks the
 * path's ancestors from the root inwards and returns the first one that qualifies, so with nested
 * bundles the outermost wins.
 */
#include "leftovers/ApplicationDirectoryUtils.h"

#include <functional>

#include "foundation/MacOSVersion.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Text.h"

namespace {

std::optional<std::string> outermostAncestor(std::string_view path,
                                             const std::function<bool(const std::string&)>& qualifies) {
    auto components = platform::pathComponents(path);
    // A path with fewer than two components has no proper ancestor. For /A.app/Contents/B.app/x,
    // "/" is tested and then "/A.app", which is returned instead of the inner B.app.
    if (components.size() < 2) return std::nullopt;
    std::string ancestor;
    // Proper ancestors only, from the outermost inwards; the path itself is never tested.
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        ancestor = i == 0 ? components[0] : platform::appendPathComponent(ancestor, components[i]);
        if (qualifies(ancestor)) return ancestor;
    }
    return std::nullopt;
}

}  // namespace

bool ApplicationDirectoryUtils::isApplicationAtPath(std::optional<std::string_view> path) {
    if (!path || path->empty()) return false;
    // The name check comes first; the folder tests run only for names that pass it.
    return hasApplicationName(*path) && !platform::isContainerFolder(*path) && platform::isDirectory(*path);
}

bool ApplicationDirectoryUtils::hasApplicationName(std::string_view path) {
    if (path.empty()) return false;
    // Example: "Foo.APP" passes here but fails the older exact rule; a bare ".app" fails that rule
    // because its name must be longer than four characters.
    if (MacOSVersion::GetInstance().is_10_11_orHigher())
        return platform::equalsIgnoringCase(platform::pathExtension(path), "app");
    // Older systems go by the package rule, whose ".app" is exact.
    const std::string name = platform::lastPathComponent(path);
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0;
}

std::optional<std::string> ApplicationDirectoryUtils::parentAppPathForPath(std::string_view path) {
    return outermostAncestor(path, [](const std::string& p) { return isApplicationAtPath(p); });
}

std::optional<std::string> ApplicationDirectoryUtils::parentBundlePathForPath(std::string_view path) {
    return outermostAncestor(path, [](const std::string& p) {
        // The ".prefpane" and ".kext" suffixes match regardless of case.
        return platform::hasSuffixIgnoringCase(p, ".prefpane") || platform::hasSuffixIgnoringCase(p, ".kext") ||
               isApplicationAtPath(p);
    });
}
