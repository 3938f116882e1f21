#include "helper/UpdateRestarter.h"

#include <sys/stat.h>

#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

UpdateRestarter& UpdateRestarter::GetInstance() {
    static UpdateRestarter instance;
    return instance;
}

UpdateRestarter::UpdateRestarter() {
    auto changed = [] { UpdateRestarter::GetInstance().onWatchedPathChanged(); };
    const std::string path = platform::Bundle::mainBundle()->bundlePath();
    if (!path.empty()) {
        m_bundlePath = path;
        auto watcher = platform::FileWatcher::watch(path, changed);
        if (watcher.ok()) m_watcher = std::move(*watcher);
    }
    if (platform::hasVirtualRoot()) {
        auto watcher = platform::FileWatcher::watch("/", changed);
        if (watcher.ok()) m_rootWatcher = std::move(*watcher);
    }
}

bool UpdateRestarter::isStillInPlace() const {
    if (!m_bundlePath || !platform::fileInfo(*m_bundlePath, false)) return false;
    // The root folder itself, by its physical path: the tree's "/" is never
    // missing to the paths inside it.
    struct stat st {};
    if (platform::hasVirtualRoot() && (::stat(platform::rootFolder().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return false;
    return true;
}

void UpdateRestarter::setQuitAction(std::function<void()> quit) {
    m_quit = std::move(quit);
    // Gone before the watchers were set up: no event will tell.
    if (!isStillInPlace() && m_quit) m_quit();
}

void UpdateRestarter::onWatchedPathChanged() {
    if (isStillInPlace()) return;
    if (m_quit) m_quit();
}
