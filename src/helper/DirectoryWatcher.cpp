/*
 * Detects applications that appear in one watched folder. A tree of the folder is loaded first as
 * the baseline. File-system change events are debounced into a rescan of that tree, whose listener
 * callback receives new entries. A new application goes to the delegate at once; a new plain
 * folder is searched for applications after kSearchDelay.
 */
#include "helper/DirectoryWatcher.h"

#include "leftovers/ApplicationDirectoryUtils.h"
#include "platform/Root.h"

std::shared_ptr<DirectoryWatcher> DirectoryWatcher::initWithPath(std::string path,
                                                                 std::weak_ptr<DirectoryWatcherDelegate> delegate) {
    auto watcher = std::make_shared<DirectoryWatcher>();
    watcher->m_path = std::move(path);
    watcher->m_delegate = std::move(delegate);
    // Loaded before the watcher listens: what is there now is not news.
    watcher->m_root = FileItem::createTreeForPathWithDeep(watcher->m_path, 1);
    if (watcher->m_root) watcher->m_root->setListener(watcher);
    watcher->startWatching();
    return watcher;
}

bool DirectoryWatcher::startWatching() {
    std::weak_ptr<DirectoryWatcher> weak = weak_from_this();
    auto watcher = platform::FileWatcher::watch(m_path, [weak] {
        if (auto self = weak.lock()) self->onWatchedPathChanged();
    });
    if (watcher.ok()) m_watcher = std::move(*watcher);
    // Answers true even when the watch could not be set up. In that case m_watcher stays as it
    // was, and no change triggers a rescan.
    return true;
}

void DirectoryWatcher::onWatchedPathChanged() {
    // Debounce: each change cancels the pending refresh and schedules a new one. A burst of events
    // ending at time t gives one rescan at t + 2 s.
    if (m_pendingRefresh) m_pendingRefresh->cancel();
    std::weak_ptr<DirectoryWatcher> weak = weak_from_this();
    m_pendingRefresh = platform::mainQueue().after(kRefreshDelay, [weak] {
        if (auto self = weak.lock()) self->updateDirContent();
    });
}

void DirectoryWatcher::updateDirContent() {
    if (m_root) m_root->updateContentOfDir();
}

void DirectoryWatcher::onAddedFileItemToParent(const std::shared_ptr<FileItem>& item, const std::shared_ptr<FileItem>&) {
    // An application is reported here and not searched further. Plain files are ignored.
    if (!item || notifyIsFileItemIsApp(item)) return;
    if (!item->isDir()) return;
    std::weak_ptr<DirectoryWatcher> weak = weak_from_this();
    const std::string path = item->buildFullPath();
    // The path, not the item, is captured, and the folder is read afresh after the delay.
    platform::mainQueue().after(kSearchDelay, [weak, path] {
        if (auto self = weak.lock()) self->checkFolderForAppsWithPath(path);
    });
}

bool DirectoryWatcher::notifyIsFileItemIsApp(const std::shared_ptr<FileItem>& node) {
    if (!node || !node->isDir()) return false;
    const std::string path = node->buildFullPath();
    if (!ApplicationDirectoryUtils::isApplicationAtPath(path)) return false;
    if (ApplicationDirectoryUtils::parentBundlePathForPath(path)) return false;
    if (auto delegate = m_delegate.lock()) delegate->onAddedAppWithPath(path);
    // Answers true for a top-level application even when the delegate is gone, so callers still
    // skip descending into it.
    return true;
}

void DirectoryWatcher::checkFolderForAppsWithPath(const std::string& path) {
    auto tree = FileItem::createTreeForPathWithDeep(path, -1);
    if (!tree) return;
    // Breadth-first, level by level. Example: a folder holding X.app and sub/Y.app reports X.app
    // on the first level and queues sub, then reports Y.app on the second. Nothing inside an
    // application is visited.
    std::vector<std::shared_ptr<FileItem>> level{tree};
    while (!level.empty()) {
        std::vector<std::shared_ptr<FileItem>> next;
        for (const auto& folder : level) {
            const auto* children = folder->getChildren();
            if (!children) continue;
            for (const auto& [name, child] : *children) {
                if (!child->isDir()) continue;
                if (!notifyIsFileItemIsApp(child)) next.push_back(child);
            }
        }
        level = std::move(next);
    }
}

std::shared_ptr<FileItem> DirectoryWatcher::getFileItemWithPath(std::string_view path) const {
    if (!m_root) return nullptr;
    if (path == m_path) return m_root;
    // Only m_path followed by "/" and at least one more character qualifies. With m_path "/T", the
    // path "/Ta" fails the slash test.
    if (path.size() <= m_path.size() + 1 || path.substr(0, m_path.size()) != m_path || path[m_path.size()] != '/')
        return nullptr;
    auto node = m_root;
    std::string_view rest = path.substr(m_path.size() + 1);
    while (node && !rest.empty()) {
        const size_t slash = rest.find('/');
        node = node->getChildrenWithName(rest.substr(0, slash));
        // Walks one component per step. A trailing slash ends the walk at the last named child,
        // and a missing component yields null.
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return node;
}
