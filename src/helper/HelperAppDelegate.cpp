/*
 * Runs the helper's side. It takes exclude and cancel-exclude command files from the program and
 * keeps a list of name filters built from them. For each application the Trash watcher reports, a
 * matching filter on its Trash name drops it; otherwise it goes to the notification window or a
 * test hook. Pending command files are replayed at launch before the Trash watch starts, so their
 * filters are in place before the first arrival is judged.
 */
#include "helper/HelperAppDelegate.h"

#include <algorithm>
#include <set>

#include "foundation/FileMessage.h"
#include "foundation/MessageFolder.h"
#include "foundation/PathsGenerator.h"
#include "foundation/WatcherSettings.h"
#include "helper/UpdateRestarter.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

void HelperAppDelegate::applicationDidFinishLaunching() {
    m_excluders.clear();
    m_notification = RichNotificationWC::create();
    // Only touches the singleton so that it exists from launch on.
    UpdateRestarter::GetInstance();
    // Commands sent while the helper did not listen yet: the program's
    // removals they announce are left alone like any other.
    processPendingCommands();
    startWatching();
}

void HelperAppDelegate::processPendingCommands() {
    const std::string folder = message_folder::path();
    auto names = platform::contentsOfDirectory(folder);
    // Without a readable folder, nothing is replayed.
    if (!names.ok()) return;
    struct Pending {
        platform::TimePoint written;
        std::string path;
    };
    std::vector<Pending> pending;
    for (const auto& name : *names) {
        const std::string path = platform::appendPathComponent(folder, name);
        if (platform::pathExtension(name) != FileMessage::kExtension) continue;
        auto info = platform::fileInfo(path, false);
        // Only regular files carrying the message extension are queued.
        if (info && info->isRegular()) pending.push_back({info->modificationDate, path});
    }
    // A run's clear command comes after its exclude commands.
    std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
        // The stable sort keeps directory order among files with equal times.
        return a.written < b.written;
    });
    for (const auto& file : pending) processOpenFileWithPath(file.path);
}

void HelperAppDelegate::startWatching() { m_watcher = AppsInTrashWatcher::initWithListener(weak_from_this()); }

bool HelperAppDelegate::applicationOpenFile(const std::string& path) {
    processOpenFileWithPath(path);
    return true;
}

void HelperAppDelegate::applicationOpenFiles(const std::vector<std::string>& paths) {
    for (const auto& path : paths) processOpenFileWithPath(path);
}

void HelperAppDelegate::processOpenFileWithPath(const std::string& path) {
    if (platform::pathExtension(path) != FileMessage::kExtension) return;
    auto message = FileMessage::loadFromFile(path);
    if (FileMessage::ReadCancelExcludeRemovedPathsFromMessage(message)) {
        // Filters that exist now go 5 s later; newer ones stay.
        std::set<const NameExcluder*> snapshot;
        // Filters are remembered by address. When the delayed removal runs, those still present
        // from the snapshot are dropped, and any added since survive.
        for (const auto& excluder : m_excluders) snapshot.insert(excluder.get());
        std::weak_ptr<HelperAppDelegate> weak = weak_from_this();
        platform::mainQueue().after(kClearExcludeDelay, [weak, snapshot] {
            auto self = weak.lock();
            if (!self) return;
            std::vector<std::shared_ptr<NameExcluder>> kept;
            for (auto& excluder : self->m_excluders)
                if (!snapshot.count(excluder.get())) kept.push_back(excluder);
            self->m_excluders = std::move(kept);
        });
        return;
    }
    std::vector<std::string> paths;
    // A message of neither kind changes nothing.
    if (!FileMessage::ReadExcludePathsFromMessage(paths, message)) return;
    for (const auto& excluded : paths) {
        // An empty name ("/" or ".app") would silence every arrival.
        const std::string prefix = platform::deletingPathExtension(platform::lastPathComponent(excluded));
        if (prefix.empty() || prefix == "/") continue;
        m_excluders.push_back(std::make_shared<NameExcluder>(prefix));
    }
}

void HelperAppDelegate::onAppMovedToTrash(const std::shared_ptr<platform::Bundle>& bundle) {
    if (!bundle) return;
    // Nothing is shown once the helper's own bundle is gone from disk.
    if (!platform::fileExists(platform::Bundle::mainBundle()->bundlePath())) return;
    std::string name = bundle->bundlePath();
    const std::string trashPrefix = PathsGenerator::GetInstance().buildTrashDirectory() + "/";
    // Only paths inside the Trash are tested against filters, using the name relative to it, such
    // as "Foo 3.app". Any other path skips the filters and is shown.
    if (name.compare(0, trashPrefix.size(), trashPrefix) == 0) {
        name = name.substr(trashPrefix.size());
        // Newest filters are tried first; any match suppresses the arrival.
        for (auto it = m_excluders.rbegin(); it != m_excluders.rend(); ++it)
            if ((*it)->isExcludedName(name)) return;
    }
    if (m_showForTesting) return m_showForTesting(bundle);
    if (m_notification) m_notification->showNotificationForApp(bundle);
}
