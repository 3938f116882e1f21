#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"

// The desktop's workspace: web addresses and mail drafts go to the user's
// default programs, files open with their default program or are shown in
// the file manager, and a path has an icon. Only "https" and "mailto"
// addresses are opened; files are handed over by path, never as text that a
// shell reads. Tests replace the opener, so nothing real is started.
namespace platform {

inline constexpr std::string_view kWorkspaceErrorDomain = "Workspace";
// The code of the failure of a request the desktop's opener could not carry out.
inline constexpr int64_t kWorkspaceOpenerFailedCode = 3;

// What actually hands a request to the desktop. Receives only requests the
// workspace has checked; paths are physical.
class WorkspaceOpener {
public:
    // A request handed over may still fail afterwards, when the desktop's
    // opener finds nothing to open it with: this hears it, on any thread.
    using LateFailure = std::function<void(const Error&)>;

    virtual ~WorkspaceOpener() = default;
    virtual Result<void> openURL(const std::string& url) = 0;
    virtual Result<void> openFile(const std::string& physicalPath) = 0;
    virtual Result<void> revealFile(const std::string& physicalPath) = 0;
    // The file manager's information window of the item; desktops without
    // one show the item selected instead.
    virtual Result<void> showInfo(const std::string& physicalPath) { return revealFile(physicalPath); }
    // Where the items opened at login are managed: this system keeps them in
    // the session login items list (LoginItems.h), which is shown selected
    // in the file manager; an error, written to the system log, while there
    // is no list yet.
    virtual Result<void> openLoginItemsSettings();

    // The same requests, for an opener that learns of a failure only after
    // it handed the request over; by default the plain request, which has
    // none to report.
    virtual Result<void> openURLWatched(const std::string& url, LateFailure) { return openURL(url); }
    virtual Result<void> openFileWatched(const std::string& physicalPath, LateFailure) { return openFile(physicalPath); }
    virtual Result<void> revealFileWatched(const std::string& physicalPath, LateFailure) { return revealFile(physicalPath); }
    virtual Result<void> showInfoWatched(const std::string& physicalPath, LateFailure) { return showInfo(physicalPath); }
    virtual Result<void> openLoginItemsSettingsWatched(LateFailure) { return openLoginItemsSettings(); }

protected:
    // The physical path of the session login items list, or why there is none.
    static Result<std::string> loginItemsListToShow();
};

// How a path looks: the bundle's own icon file when it has one, else the
// kind the desktop draws an icon for.
struct WorkspaceIcon {
    enum class Kind { Application, Folder, Document, Missing };
    Kind kind = Kind::Missing;
    std::optional<std::string> iconFile;  // logical path of an application's own icon
    std::string extension;                // of a document, lower case
    friend bool operator==(const WorkspaceIcon&, const WorkspaceIcon&) = default;
};

class Workspace {
public:
    static Workspace& sharedWorkspace();

    // An absolute "https://host..." or "mailto:..." address; any other scheme,
    // a missing host, blanks or control characters are refused.
    static bool isOpenableURL(std::string_view url);

    // Told, on the main queue, when a request failed: at once (no opener
    // could be started, the item is gone) or later (the desktop's opener
    // found nothing to open it with). Never told of a success.
    using FailureHandler = std::function<void(const Error&)>;

    // Each request answers its immediate failure; a handler, when given,
    // hears every failure of the request, the immediate one included.
    Result<void> openURL(std::string_view url, FailureHandler failed = {});
    // A file or folder inside the root, opened with its default program.
    Result<void> openFile(std::string_view logicalPath, FailureHandler failed = {});
    // Shows the item selected in the file manager.
    Result<void> activateFileViewerSelectingFile(std::string_view logicalPath, FailureHandler failed = {});
    // Opens an information window ("Get Info") of the item: the program's own
    // when it installed one, else the file manager's.
    Result<void> showInfoForFile(std::string_view logicalPath, FailureHandler failed = {});
    // The program's information window, called with the item's logical path
    // (on the calling thread); nullptr goes back to the file manager's.
    void setInfoPresenter(std::function<void(const std::string& logicalPath)> presenter);
    // Opens the system settings where the user manages the items opened at
    // login.
    Result<void> openLoginItemsSettings(FailureHandler failed = {});
    WorkspaceIcon iconForFile(std::string_view logicalPath) const;
    // The name the file manager shows: the last component, without the
    // ".app" of an application or the ".localized" of a folder.
    static std::string displayNameAtPath(std::string_view logicalPath);

    // Tests: requests go to `opener` until called with nullptr.
    void setOpenerForTesting(std::shared_ptr<WorkspaceOpener> opener);

private:
    std::shared_ptr<WorkspaceOpener> opener() const;
    std::shared_ptr<WorkspaceOpener> m_testOpener;
    std::function<void(const std::string&)> m_infoPresenter;
};

}  // namespace platform
