#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/FileItem.h"
#include "platform/Dispatch.h"
#include "platform/FileWatcher.h"

class DirectoryWatcherDelegate {
public:
    virtual ~DirectoryWatcherDelegate() = default;
    virtual void onAddedAppWithPath(const std::string& path) = 0;
};

// Watches a folder for applications that arrive in it: directly, or inside
// a plain folder that arrives (its direct entries at once, its whole tree
// 2 s later). What lay there when watching began is never reported. Main
// thread only.
class DirectoryWatcher : public FileItemListener, public std::enable_shared_from_this<DirectoryWatcher> {
public:
    static constexpr double kRefreshDelay = 2.0;
    static constexpr double kSearchDelay = 2.0;

    static std::shared_ptr<DirectoryWatcher> initWithPath(std::string path,
                                                          std::weak_ptr<DirectoryWatcherDelegate> delegate);
    bool startWatching();
    void updateDirContent();
    bool notifyIsFileItemIsApp(const std::shared_ptr<FileItem>& node);
    void checkFolderForAppsWithPath(const std::string& path);
    std::shared_ptr<FileItem> getFileItemWithPath(std::string_view path) const;
    void onWatchedPathChanged();

    std::shared_ptr<FileItem> getFileItemParent() override { return nullptr; }
    void onAddedFileItemToParent(const std::shared_ptr<FileItem>& item, const std::shared_ptr<FileItem>& parent) override;
    void onRemovedFileItemFromParent(const std::shared_ptr<FileItem>&, const std::shared_ptr<FileItem>&) override {}

private:
    std::string m_path;
    std::shared_ptr<FileItem> m_root;
    std::unique_ptr<platform::FileWatcher> m_watcher;
    std::weak_ptr<DirectoryWatcherDelegate> m_delegate;
    platform::CancelToken m_pendingRefresh;
};
