#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leftovers/AppItemSupportedFileType.h"
#include "leftovers/DepFileItem.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/Workspace.h"
#include "removal/RemovedItemDataCollected.h"

class OpenedBundles;

// A found file that is itself a bundle, as a rule an application, a
// preference pane or a kernel extension. It reads the bundle's
// Contents/Info.plist once and keeps its identifier, names and version, with
// a few flags about where the bundle lies.
class BundleDepFileItem final : public DepFileItem {
public:
    // The kinds of the anonymous removed-applications report.
    enum RemoveDataKind : int32_t {
        kRemoveDataNotSandboxedApp = 0,
        kRemoveDataSandboxedApp = 1,
        kRemoveDataScreenSaver = 4,
        kRemoveDataPreferencePane = 5,
    };

    // A bundle item for the node: the group its file name names, else the
    // given one. Nothing without a node, without a group, or when the path
    // does not open as a bundle with a non-empty information dictionary.
    static std::shared_ptr<BundleDepFileItem> CreateFromFileItemWithGroup(const std::shared_ptr<FileItem>& fileItem,
                                                                          APP_DEPENDENCY_GROUP_TYPE group);
    // The same, with the bundles a separation run has opened: the node's
    // facts answer what they know, and each bundle is read once per run.
    static std::shared_ptr<BundleDepFileItem> CreateFromFileItemWithGroup(const std::shared_ptr<FileItem>& fileItem,
                                                                          APP_DEPENDENCY_GROUP_TYPE group,
                                                                          OpenedBundles& bundles);
    // The file itself when it already is a bundle item, else CreateFromFileItemWithGroup.
    static std::shared_ptr<BundleDepFileItem> ConvertFromDepFileItem(const std::shared_ptr<DepFileItem>& item);
    static std::shared_ptr<BundleDepFileItem> ConvertFromDepFileItem(const std::shared_ptr<DepFileItem>& item,
                                                                     OpenedBundles& bundles);
    // 0 for an application, 1 for a name ending in ".prefPane", 2 for one
    // ending in "kext" (both without regard to case), -1 otherwise.
    static APP_DEPENDENCY_GROUP_TYPE GroupTypeByFileName(std::string_view path);
    // The same for the node's path, the node telling whether it is a folder.
    static APP_DEPENDENCY_GROUP_TYPE GroupTypeByFileItem(const FileItem& item);
    // The groups that hold application bundles: 0, 1 and 2.
    static bool IsAppInfoDepGroup(APP_DEPENDENCY_GROUP_TYPE type);
    // The path contains ".framework/" or ".plugin/", without regard to case.
    static bool isPathInFramework(std::string_view path);
    // Containment without regard to case; NO when either is missing.
    static bool strContains(std::optional<std::string_view> text, std::optional<std::string_view> part);

    // initWithFileItem:bundle:withGroup: — takes the bundle data from the
    // bundle when it was read from the node's Contents/Info.plist (else
    // reads that file) and works out the names.
    static std::shared_ptr<BundleDepFileItem> initWithFileItemBundleWithGroup(const std::shared_ptr<FileItem>& fileItem,
                                                                             std::shared_ptr<platform::Bundle> bundle,
                                                                             APP_DEPENDENCY_GROUP_TYPE group);

    bool isBundleDepItem() const override { return true; }
    // Launch. A preference pane with a bundle identifier is shown where
    // panes are managed: this desktop has no settings application, so the
    // pane itself is shown selected in the file manager, as the extensions'
    // pane button shows it. Anything else opens with the desktop's default
    // handler. The path goes over as data, never through a shell. When
    // nothing could open the bundle, `notOpened` hears it; when nothing
    // could show the pane, `notShown` (both on the main queue).
    void performLaunchAction(platform::Workspace::FailureHandler notOpened = {},
                             platform::Workspace::FailureHandler notShown = {}) const;
    // Whether Launch shows the bundle as a preference pane.
    bool isLaunchedAsPreferencePane() const;

    // "CFBundleIdentifier" when it is a text.
    const std::optional<std::string>& getBundleID() const { return m_sBundleID; }
    const std::string& getDisplayName() const { return m_sDisplayName; }
    // The executable's name, which files are matched by.
    const std::string& getBinaryName() const { return m_sBinaryName; }
    // "CFBundleShortVersionString" when it is a text.
    const std::optional<std::string>& getVersion() const { return m_sVersion; }
    bool isSystem() const { return m_bIsSystem; }
    bool isInFramework() const { return m_bIsInFramework; }
    bool isInVolumes() const { return m_bIsInVolumes; }
    bool isAtAdditionalPath() const { return m_bIsAtAdditionalPath; }
    bool isVisibleByUser() const { return m_bIsVisibleByUser; }
    // YES also takes the file out of the skip list.
    void setIsVisibleByUser(bool visible);
    // The outermost application, preference pane or kernel extension around the path.
    const std::optional<std::string>& parentBundlePath() const { return _parentBundlePath; }
    void setParentBundlePath(std::optional<std::string> path) { _parentBundlePath = std::move(path); }
    const std::optional<std::string>& parentAppPath() const { return _parentBundlePath; }
    bool isInOtherApp() const { return _parentBundlePath.has_value(); }
    // Inside a scan location, or not under "/Volumes/".
    bool isInAppropriateForDisplayPath() const { return m_bIsAtAdditionalPath || !m_bIsInVolumes; }

    // The bundle given at creation, else opened from the path on first request.
    std::shared_ptr<platform::Bundle> getBundle();
    // The information-dictionary value when it is a non-empty text.
    std::optional<std::string> getBundleObjectForKey(std::string_view key) const;
    std::optional<std::string> getBundleNameFromBundle() const;            // "CFBundleName"
    std::optional<std::string> getBundleExecutableNameFromBundle() const;  // "CFBundleExecutable"
    // "CFBundleDisplayName" for an application, "CFBundleName" for the other groups.
    std::optional<std::string> getDisplayNameFromBundle() const;
    // A preference pane's icon file when it has one; otherwise the bundle itself.
    std::string getIconPath();
    std::vector<AppItemSupportedFileType::Ptr> createListOfAllSupportedFileTypesFromBunle();
    const std::optional<platform::PlistDict>& getBundleInfoDictionary() const { return m_pBundleInfo; }

    // Whether the bundle's code signature asks for the app sandbox.
    bool isSandboxed() const;
    // The kind the removed-applications report gives the bundle: 5 for the
    // path extension "prefPane", 4 for "saver" (exactly), otherwise 1 when
    // sandboxed and 0 when not.
    int32_t removeDataKind() const;
    // The bundle's usage record for the removed-applications report, under
    // the key this bundle item drew when it was made.
    RemovedItemDataCollected generateRemoveDataForSending() const;
    const std::string& removeDataSourceKey() const { return m_sourceKey.value(); }

    BundleDepFileItem(Private, const std::shared_ptr<FileItem>& fileItem, APP_DEPENDENCY_GROUP_TYPE group);

private:
    void initDataUsingPath(const std::string& path, const platform::Bundle* bundle);
    void calculateDisplayAndBinaryName();

    std::string m_sPath;
    mutable std::mutex m_bundleMutex;
    std::shared_ptr<platform::Bundle> m_pBundle;
    std::optional<platform::PlistDict> m_pBundleInfo;
    std::optional<std::string> m_sBundleID;
    std::string m_sDisplayName;
    std::string m_sBinaryName;
    std::optional<std::string> m_sVersion;
    bool m_bIsVisibleByUser = true;
    bool m_bIsInFramework = false;
    bool m_bIsInVolumes = false;
    bool m_bIsAtAdditionalPath = false;
    bool m_bIsSystem = false;
    std::optional<std::string> _parentBundlePath;
    RemoveDataSourceKey m_sourceKey;
};
