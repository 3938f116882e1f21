/*
 * Checks each workspace request, turns its logical path into an existing physical one, and passes
 * it to an opener: the one a test installed, else one shared desktop opener that starts xdg-open
 * detached. A failure reaches the caller through the returned result and, when a handler is given,
 * through that handler on the main queue; reported() covers the immediate failure and
 * onMainQueue() the late one from the opener's exit code. The info presenter and the test opener
 * share one mutex and are copied out before use, so neither is called under the lock. Icons and
 * display names come from the path and the bundle alone.
 */
#include "platform/Workspace.h"

#include "platform/LoginItems.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/Bundle.h"
#include "platform/ChildProcess.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/SystemLog.h"

namespace platform {
namespace {

// Guards m_testOpener and m_infoPresenter; it is global, so every Workspace instance shares it.
std::mutex g_openerMutex;

Error workspaceError(int64_t code, std::string message) {
    return Error{std::string(kWorkspaceErrorDomain), code, std::move(message), nullptr};
}

// Starts the desktop's opener with one argument and lets it run on its own;
// its exit is collected in the background so no zombie stays. An opener that
// ends with a failure found nothing to open the item with (xdg-open: 3 no
// program for it, 4 the program failed to start); `failed` hears it.
Result<void> spawnOpener(const std::string& argument, WorkspaceOpener::LateFailure failed) {
    ChildExit exited;
    if (failed)
        exited = [argument, failed = std::move(failed)](int code) {
            if (code != 0)
                failed(workspaceError(kWorkspaceOpenerFailedCode, "xdg-open could not open " + argument + " (exit code " +
                                                             std::to_string(code) + ")"));
        };
    // Without a handler `exited` stays empty, so nothing is told of the exit code.
    return startDetached({"xdg-open", argument}, std::move(exited));
}

// The freedesktop opener cannot select an item; the folder holding it is the
// nearest it can show.
std::string folderShowing(const std::string& physicalPath) {
    const auto slash = physicalPath.find_last_of('/');
    // "/home/u/a.txt" gives "/home/u"; "/a.txt" (slash at 0) and a path with no slash give "/";
    // "/home/u/" gives "/home/u", the item itself.
    return slash == 0 || slash == std::string::npos ? std::string("/") : physicalPath.substr(0, slash);
}

class DesktopOpener final : public WorkspaceOpener {
public:
    // The plain requests pass no handler, so a late failure of the opener goes unheard.
    Result<void> openURL(const std::string& url) override { return spawnOpener(url, {}); }
    Result<void> openFile(const std::string& physicalPath) override { return spawnOpener(physicalPath, {}); }
    Result<void> revealFile(const std::string& physicalPath) override { return spawnOpener(folderShowing(physicalPath), {}); }

    Result<void> openURLWatched(const std::string& url, LateFailure failed) override {
        return spawnOpener(url, std::move(failed));
    }
    Result<void> openFileWatched(const std::string& physicalPath, LateFailure failed) override {
        return spawnOpener(physicalPath, std::move(failed));
    }
    Result<void> revealFileWatched(const std::string& physicalPath, LateFailure failed) override {
        return spawnOpener(folderShowing(physicalPath), std::move(failed));
    }
    Result<void> showInfoWatched(const std::string& physicalPath, LateFailure failed) override {
        // No information window is opened here: the request falls back to showing the folder that
        // holds the item.
        return revealFileWatched(physicalPath, std::move(failed));
    }
    Result<void> openLoginItemsSettingsWatched(LateFailure failed) override {
        // With no list yet the error returns before anything is started; otherwise the folder
        // holding the list is shown, as revealFileWatched goes through folderShowing.
        auto list = loginItemsListToShow();
        if (!list) return list.error();
        return revealFileWatched(*list, std::move(failed));
    }
};

// The handler as the opener calls it (on any thread): it hears the failure on
// the main queue.
WorkspaceOpener::LateFailure onMainQueue(const Workspace::FailureHandler& failed) {
    // An empty handler yields an empty LateFailure, which spawnOpener takes as none and so sets no
    // exit callback.
    if (!failed) return {};
    // The error is copied into the queued task because the reference it arrives as does not
    // outlive this call.
    return [failed](const Error& error) { mainQueue().async([failed, error] { failed(error); }); };
}

// The request's immediate failure goes to the handler too.
Result<void> reported(Result<void> result, const Workspace::FailureHandler& failed) {
    // Only a failure is posted; the handler never hears of success. Late failures do not come
    // through here but through the LateFailure handed to the opener.
    if (!result && failed) onMainQueue(failed)(result.error());
    return result;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    // Goes through unsigned char because std::tolower is undefined for negative char values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// A logical path inside the root that exists, as its physical path.
Result<std::string> existingPhysical(std::string_view logicalPath) {
    const auto logical = logicalPathFromOutside(logicalPath);
    // Code 1 marks a path that logicalPathFromOutside would not take as absolute.
    if (!logical) return workspaceError(1, "not an absolute path: " + std::string(logicalPath));
    // Checked with links followed, so a link whose target is gone counts as missing.
    if (!fileInfo(*logical, true)) return Error::posix(ENOENT, "no such item: " + *logical);
    auto physical = resolvedPhysicalPath(*logical, true);
    if (!physical) return Error::posix(ENOENT, "cannot resolve " + *logical);
    return *physical;
}

}  // namespace

Result<std::string> WorkspaceOpener::loginItemsListToShow() {
    // This system keeps the session's login items in one list file: where
    // they are managed is that file, shown in the file manager.
    const std::string list = sessionLoginItemsFile();
    auto physical = existingPhysical(list);
    // Only logged here; the error still goes back to the caller, and through Workspace also to its
    // handler.
    if (!physical) systemLog("Workspace: the login items settings were asked for; there is no login items list yet");
    return physical;
}

Result<void> WorkspaceOpener::openLoginItemsSettings() {
    auto list = loginItemsListToShow();
    if (!list) return list.error();
    // The unwatched form; Workspace calls the watched one, which the desktop opener overrides.
    return revealFile(*list);
}

Workspace& Workspace::sharedWorkspace() {
    // A function-local static, built once on first use even when several threads call at once.
    static Workspace workspace;
    return workspace;
}

bool Workspace::isOpenableURL(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string scheme = lowerAscii(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    // A mailto address needs only something after the colon; "mailto:" alone is refused.
    if (scheme == "mailto") return !rest.empty();
    if (scheme != "https" || rest.substr(0, 2) != "//") return false;
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    const std::string_view host = authority.substr(authority.find('@') == std::string_view::npos ? 0 : authority.find('@') + 1);
    return !host.empty() && host[0] != ':';
}

Result<void> Workspace::openURL(std::string_view url, FailureHandler failed) {
    // A refused address never reaches the opener; it fails with code 2, and a given handler hears
    // it too.
    if (!isOpenableURL(url)) return reported(workspaceError(2, "refused to open the address " + std::string(url)), failed);
    return reported(opener()->openURLWatched(std::string(url), onMainQueue(failed)), failed);
}

Result<void> Workspace::openFile(std::string_view logicalPath, FailureHandler failed) {
    auto physical = existingPhysical(logicalPath);
    if (!physical) return reported(physical.error(), failed);
    return reported(opener()->openFileWatched(*physical, onMainQueue(failed)), failed);
}

Result<void> Workspace::activateFileViewerSelectingFile(std::string_view logicalPath, FailureHandler failed) {
    auto physical = existingPhysical(logicalPath);
    if (!physical) return reported(physical.error(), failed);
    return reported(opener()->revealFileWatched(*physical, onMainQueue(failed)), failed);
}

Result<void> Workspace::showInfoForFile(std::string_view logicalPath, FailureHandler failed) {
    auto physical = existingPhysical(logicalPath);
    if (!physical) return reported(physical.error(), failed);
    // Copied under the lock and called after it, so a presenter that calls setInfoPresenter does
    // not deadlock on the non-recursive mutex.
    std::function<void(const std::string&)> presenter;
    {
        std::lock_guard lock(g_openerMutex);
        presenter = m_infoPresenter;
    }
    if (presenter) {
        // The program's own window gets the normalized logical path, not the physical one, and
        // counts as success, so the handler hears nothing.
        presenter(normalizePath(logicalPath));
        return {};
    }
    return reported(opener()->showInfoWatched(*physical, onMainQueue(failed)), failed);
}

void Workspace::setInfoPresenter(std::function<void(const std::string& logicalPath)> presenter) {
    std::lock_guard lock(g_openerMutex);
    m_infoPresenter = std::move(presenter);
}

Result<void> Workspace::openLoginItemsSettings(FailureHandler failed) {
    return reported(opener()->openLoginItemsSettingsWatched(onMainQueue(failed)), failed);
}

WorkspaceIcon Workspace::iconForFile(std::string_view logicalPath) const {
    WorkspaceIcon icon;
    const auto logical = logicalPathFromOutside(logicalPath);
    bool folder = false;
    // A path outside the root or an item that is gone keeps the kind Missing; fileExists also
    // reports whether the item is a folder.
    if (!logical || !fileExists(*logical, &folder)) return icon;
    if (isApplication(*logical)) {
        icon.kind = WorkspaceIcon::Kind::Application;
        if (auto bundle = Bundle::bundleWithPath(*logical)) {
            const PlistValue* name = bundle->objectForInfoDictionaryKey("CFBundleIconFile");
            const std::string* text = name ? name->asString() : nullptr;
            if (text && !text->empty()) {
                // An icon name without extension is looked up as ".icns": "App" gives App.icns,
                // while "App.png" looks up App.png among the bundle's resources.
                const std::string file = *text;
                const std::string ext = pathExtension(file);
                icon.iconFile = bundle->pathForResource(ext.empty() ? file : deletingPathExtension(file),
                                                        ext.empty() ? "icns" : ext);
            }
        }
        // An application without a readable bundle or icon entry still gets kind Application, with
        // no iconFile.
        return icon;
    }
    icon.kind = folder ? WorkspaceIcon::Kind::Folder : WorkspaceIcon::Kind::Document;
    // Folders carry no extension; a document's is lowered, so "A.PDF" gives "pdf".
    if (!folder) icon.extension = lowerAscii(pathExtension(*logical));
    return icon;
}

std::string Workspace::displayNameAtPath(std::string_view logicalPath) {
    const std::string name = lastPathComponent(logicalPath);
    const std::string ext = lowerAscii(pathExtension(name));
    // The extension is matched without case and a name that is only the extension keeps it:
    // "Mail.APP" gives "Mail", ".app" stays ".app".
    if ((ext == "app" || ext == "localized") && name.size() > ext.size() + 1)
        return name.substr(0, name.size() - ext.size() - 1);
    return name;
}

void Workspace::setOpenerForTesting(std::shared_ptr<WorkspaceOpener> opener) {
    std::lock_guard lock(g_openerMutex);
    m_testOpener = std::move(opener);
}

std::shared_ptr<WorkspaceOpener> Workspace::opener() const {
    std::lock_guard lock(g_openerMutex);
    // A test opener takes precedence; after setOpenerForTesting(nullptr) requests go to the
    // desktop opener again.
    if (m_testOpener) return m_testOpener;
    // One desktop opener per process, made on first use while the lock is held.
    static const auto desktop = std::make_shared<DesktopOpener>();
    return desktop;
}

}  // namespace platform
