#include "helper/UpdateRestarter.h"

#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/RunningApplications.h"

UpdateRestarter& UpdateRestarter::GetInstance() {
    static UpdateRestarter instance;
    return instance;
}

UpdateRestarter::UpdateRestarter() {
    const std::string path = platform::Bundle::mainBundle()->bundlePath();
    if (path.empty()) return;
    m_bundlePath = path;
    auto watcher = platform::FileWatcher::watch(path, [] { UpdateRestarter::GetInstance().onWatchedPathChanged(); });
    if (watcher.ok()) m_watcher = std::move(*watcher);
}

void UpdateRestarter::onWatchedPathChanged() {
    if (m_bundlePath && platform::fileInfo(*m_bundlePath, false)) return;
    if (m_quit) m_quit();
}
