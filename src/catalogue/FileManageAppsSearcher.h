#pragma once

#include <memory>
#include <optional>
#include <string>

#include "leftovers/AppDependencyGroupName.h"
#include "platform/FileManager.h"

class FileManageAppsSearcherDelegate {
public:
    virtual ~FileManageAppsSearcherDelegate() = default;
    virtual bool isCanSearchInHomeFolder() = 0;
    virtual void onFileManageAppsSearcherStartScanningPath(const std::string& path) = 0;
    virtual void onFileManageAppsSearcherFoundAppWithPath(const std::string& path) = 0;
    virtual void onFileManageAppsSearcherDone() = 0;
};

// The second stage of the application search: a walk of every accessible
// scan location (two levels deep for "/Applications" and the user's
// Applications folder, without limit elsewhere) and of the user's Trash.
// The walk does not enter applications, other packages or folders with
// several hard links; an alias is followed one step, reported to the
// separation engine as an alias (16) when it leads to an application and as
// a broken alias (17) when its target is gone.
class FileManageAppsSearcher {
public:
    // Runs the whole walk on the calling queue; the delegate is held weakly.
    void findAppsWithDelegate(const std::shared_ptr<FileManageAppsSearcherDelegate>& delegate);

    // depth: levels examined below the folder (1 its direct contents); -1 no limit.
    void findAppsInFolderWithDepth(const std::string& folder, int depth);
    // One walked entry. Without an enumerator the entry is the target of an
    // alias: it is examined but never walked into, and an alias is not followed.
    void processURLWithEnumerator(const std::string& path, const std::optional<platform::FileInfo>& info,
                                  platform::DirectoryEnumerator* enumerator);
    void processAppPath(const std::string& path);

private:
    std::weak_ptr<FileManageAppsSearcherDelegate> m_pDelegate;
};
