/*
 * Tells the extension scanner where to look for installation files and which ones to keep. The
 * fast scan lists fixed folders and keeps files by name ending. The search-index scan keeps
 * existing files that lie outside the system folders and outside the user's Library. Each kept
 * path becomes a switched-off installation item bound to this group.
 */
#include "extensions/InstallationsExtGroup.h"

#include "extensions/InstallationExtItem.h"
#include "foundation/PathsGenerator.h"
#include "platform/FileManager.h"
#include "platform/Text.h"

std::vector<std::string> InstallationsExtGroup::pathsOfFoldersForFastScan() const {
    const auto& paths = PathsGenerator::GetInstance();
    std::vector<std::string> folders;
    // The Downloads folder is added only when the path generator returns a non-empty path. The two
    // media folders need a non-empty home directory.
    if (!paths.buildUserDownloadsDirectory().empty()) folders.push_back(paths.buildUserDownloadsDirectory());
    if (const auto& home = paths.getHomeDirectory(); !home.empty()) {
        folders.push_back(home + "/Music/iTunes/iTunes Media/Downloads");
        folders.push_back(home + "/Music/iTunes/iTunes Media/Mobile Applications");
    }
    return folders;
}

bool InstallationsExtGroup::isCanBuildItemWithFileNameDuringFastScan(const std::string& name) const {
    // The fast scan also accepts ".ipa", which the search query does not ask for.
    for (std::string_view ending : {".dmg", ".pkg", ".ipa"})
        if (platform::hasSuffixIgnoringCase(name, ending)) return true;
    return false;
}

bool InstallationsExtGroup::isCanBuildItemWithPathDuringSpotlightScan(const std::string& path) const {
    // A path with no file info is dropped before any folder is checked.
    if (!platform::fileInfo(path, false)) return false;
    for (std::string_view folder : {"/bin/", "/cores/", "/Library/", "/Network/", "/private/", "/sbin/", "/System/", "/usr/"})
        if (path.starts_with(folder)) return false;
    const auto& library = PathsGenerator::GetInstance().buildUserLibraryDirectory();
    // The added slash limits the check to the Library folder itself, so a file in a sibling folder
    // such as "~/Library2/a.dmg" is kept.
    if (!library.empty() && path.starts_with(library + "/")) return false;
    return true;
}

std::shared_ptr<GenericExtItem> InstallationsExtGroup::buildItemWithContentPath(const std::string& path) {
    return InstallationExtItem::initWithGroupAndContentPath(shared_from_this(), path);
}
