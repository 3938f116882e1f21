/*
 * Collects, for one bundle identifier, the application copies and Library leftovers to remove, and
 * keeps a running byte total for a listener. initWithBundleWithListener sets the identifier and
 * name, records the bundle, scans the kRemainsPlaces table under the home folder, and then queues
 * a size task for every leftover. Each finished task adds its size and notifies the listener
 * through a weak pointer. The static other-copy test checks Launch Services first, then runs a
 * metadata search limited to the two Applications folders, and calls ok only when neither finds a
 * copy there.
 */
#include "helper/SimpleRemainsInfo.h"

#include "catalogue/SpotlightEasySearch.h"
#include "foundation/PathsGenerator.h"
#include "foundation/SimpleSizeCalculation.h"
#include "leftovers/RemainsPlaces.h"
#include "platform/FileManager.h"
#include "platform/LaunchServices.h"
#include "platform/PredicateQuoting.h"
#include "platform/Root.h"

namespace {

// A name usable as one path component: not empty, no "/", not "." or "..".
bool isSingleComponent(std::string_view name) {
    // Beyond the rule above, a name holding a NUL byte is refused too.
    return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != ".." &&
           name.find('\0') == std::string_view::npos;
}

// True only for a path strictly below the folder: "/Applications/X.app" passes (19 > 14, and
// character 13 is '/'), while "/Applications", "/Applications/" and "/ApplicationsOld/X" all fail.
bool isInsideFolder(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() + 1 && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

bool isInApplicationFolders(const std::string& path) {
    const std::string& user = PathsGenerator::GetInstance().buildUserApplicationsDirectory();
    // A path counts only when fileInfo also finds something at it, so a stale registration for a
    // deleted copy does not count.
    return (isInsideFolder(path, "/Applications") || isInsideFolder(path, user)) && platform::fileInfo(path, false);
}

}  // namespace

std::shared_ptr<SimpleRemainsInfo> SimpleRemainsInfo::initWithBundleWithListener(
    const std::shared_ptr<platform::Bundle>& bundle, std::weak_ptr<SimpleRemainsInfoListener> listener) {
    if (!bundle) return nullptr;
    // make_shared must come first, because addSizeOfPath calls shared_from_this, which needs an
    // owning shared_ptr.
    auto info = std::make_shared<SimpleRemainsInfo>();
    info->m_listener = std::move(listener);
    info->m_bundleId = bundle->bundleIdentifier();
    // When Info has no string CFBundleExecutable, the bundle folder's name without its extension
    // is used instead, so "/Applications/Foo.app" gives "Foo".
    if (const auto* executable = bundle->objectForInfoDictionaryKey("CFBundleExecutable");
        executable && executable->asString())
        info->m_name = *executable->asString();
    else
        info->m_name = platform::deletingPathExtension(platform::lastPathComponent(bundle->bundlePath()));
    info->addBundle(bundle);
    info->findRemains();
    // Leftovers are sized only after findRemains has filled m_remains.
    for (const auto& record : info->m_remains) info->addSizeOfPath(record->path());
    return info;
}

void SimpleRemainsInfo::addBundle(const std::shared_ptr<platform::Bundle>& bundle) {
    // Ignores bundles with another identifier, bundles without a path, and any bundle at all when
    // this info has no identifier.
    if (!bundle || !m_bundleId || bundle->bundleIdentifier() != m_bundleId || bundle->bundlePath().empty()) return;
    if (auto record = PathForRemove::initWithPathTypeForBundleId(bundle->bundlePath(), kGroupApplication, m_bundleId)) {
        m_apps.push_back(record);
        addSizeOfPath(record->path());
    }
}

void SimpleRemainsInfo::addRemoveObjectPathsToArray(std::vector<std::shared_ptr<PathForRemove>>& array) const {
    // Applications come first, then leftovers; entries already in the array are kept.
    array.insert(array.end(), m_apps.begin(), m_apps.end());
    array.insert(array.end(), m_remains.begin(), m_remains.end());
}

void SimpleRemainsInfo::findRemains() {
    // Set before the helpers run, because an empty home makes each of them return without adding
    // anything.
    m_home = PathsGenerator::GetInstance().getHomeDirectory();
    for (const auto& place : kRemainsPlaces) {
        switch (place.key) {
        case RemainsPlace::Key::Identifier: addFileWithSubPath(place.folder, m_bundleId, place.suffix, place.type); break;
        case RemainsPlace::Key::Name: addFileWithSubPath(place.folder, m_name, place.suffix, place.type); break;
        case RemainsPlace::Key::IdentifierPrefix:
            addPathInSubFolderWithPrefixSuffix(place.folder, m_bundleId, place.suffix, place.type);
            break;
        case RemainsPlace::Key::NamePrefix:
            addPathInSubFolderWithPrefixSuffix(place.folder, m_name, place.suffix, place.type);
            break;
        }
    }
}

void SimpleRemainsInfo::addFileWithSubPath(std::string_view folder, const std::optional<std::string>& name,
                                           std::string_view ext, int type) {
    // Looks for exactly one entry, home/folder/name+ext. For example, "com.example.app" with
    // ".plist" gives "<home>/<folder>/com.example.app.plist".
    if (m_home.empty() || folder.empty() || !name || !isSingleComponent(*name)) return;
    const std::string folderPath = platform::appendPathComponent(m_home, folder);
    const std::string candidate = platform::appendPathComponent(folderPath, *name + std::string(ext));
    // The containment check is a second guard that the candidate stayed inside the folder; the
    // entry must also exist.
    if (!isInsideFolder(candidate, folderPath) || !platform::fileInfo(candidate, false)) return;
    addPath(candidate, type);
}

void SimpleRemainsInfo::addPathInSubFolderWithPrefixSuffix(std::string_view folder,
                                                           const std::optional<std::string>& prefix,
                                                           std::string_view suffix, int type) {
    // An empty prefix would match every entry of the folder.
    if (m_home.empty() || folder.empty() || !prefix || !isSingleComponent(*prefix)) return;
    const std::string folderPath = platform::appendPathComponent(m_home, folder);
    auto info = platform::fileInfo(folderPath, false);
    // Only a real directory is scanned; a missing folder or a listing error adds nothing.
    if (!info || !info->isDirectory()) return;
    auto names = platform::contentsOfDirectory(folderPath);
    if (!names.ok()) return;
    for (const auto& entry : *names) {
        // The length test keeps the suffix compare in range and stops prefix and suffix from
        // overlapping. With prefix "Foo" and suffix ".log", "Foo.log" (7 characters) matches but
        // "Foo.lo" does not.
        if (entry.size() < prefix->size() + suffix.size()) continue;
        if (entry.compare(0, prefix->size(), *prefix) != 0) continue;
        if (entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        addPath(platform::appendPathComponent(folderPath, entry), type);
    }
}

void SimpleRemainsInfo::addPath(const std::string& path, int type) {
    // A null record from PathForRemove is dropped without notice; sizes are not queued here.
    if (auto record = PathForRemove::initWithPathTypeForBundleId(path, type, m_bundleId)) m_remains.push_back(record);
}

void SimpleRemainsInfo::addSizeOfPath(const std::string& path) {
    // The task holds this info as its listener, so every path's completion comes back through
    // onSimpleSizeCalculationTaskComplete.
    SimpleSizeCalculation::GetInstance().addTask(std::make_shared<SimpleSizeCalculationTask>(path, shared_from_this()));
}

void SimpleRemainsInfo::onSimpleSizeCalculationTaskComplete(const std::shared_ptr<SimpleSizeCalculationTask>& task) {
    // Every completion notifies, even with a null task, so the listener sees the total once per
    // path; a listener already destroyed is skipped.
    if (task) m_totalSize += task->itemSize.load();
    if (auto listener = m_listener.lock()) listener->onSimpleRemainsInfoChanged(shared_from_this());
}

std::string SimpleRemainsInfo::otherCopyPredicate(std::string_view bundleId) {
    // The identifier is quoted so a quote inside it cannot end the literal; LIKE '?*' requires a
    // non-empty path.
    return "kMDItemCFBundleIdentifier == '" + platform::quotedPredicateValue(bundleId) +
           "' AND kMDItemPath LIKE '?*'";
}

void SimpleRemainsInfo::calculateIsCanShowNotificationForBundleWithIDWithOkBlock(const std::string& bundleId,
                                                                                 std::function<void()> ok) {
    // An empty identifier or a missing ok ends the test without calling ok.
    if (bundleId.empty() || !ok) return;
    // A registered copy already in either Applications folder settles the test at once, with no
    // search.
    for (const auto& path : platform::applicationURLsForBundleIdentifier(bundleId))
        if (isInApplicationFolders(path)) return;
    auto search = SpotlightEasySearch::create();
    search->setMaxWaitTime(kSpotlightTimeLimit);
    // ok is captured by value so it outlives this call; a null query also means ok is never
    // called.
    search->setResultBlock([ok](const std::shared_ptr<SpotlightEasySearch>&,
                                const std::shared_ptr<platform::MetadataQuery>& query) {
        if (!query) return;
        for (const auto& item : query->results())
            if (isInApplicationFolders(item.path)) return;
        ok();
    });
    // These are the same two folders isInApplicationFolders accepts, and each result is checked
    // again for place and existence.
    search->startQueryInFolders(otherCopyPredicate(bundleId),
                                std::vector<std::string>{"/Applications",
                                                         PathsGenerator::GetInstance().buildUserApplicationsDirectory()});
}
