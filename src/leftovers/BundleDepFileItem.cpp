/*
 * Builds bundle dependency items from file-tree nodes. The group comes from the file name, and in
 * the OpenedBundles variant from the node's folder facts as well; a bundle is then opened for the
 * path. initWithFileItemBundleWithGroup fills the path-derived flags and reads the identifier,
 * names and version from Info.plist once. Later accessors read that cached dictionary, while the
 * bundle object itself is opened lazily under m_bundleMutex. The class also derives the
 * removed-applications report kind and launches the bundle.
 */
#include "leftovers/BundleDepFileItem.h"

#include "foundation/BundleProperties.h"
#include "foundation/FileItem.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "leftovers/OpenedBundles.h"
#include "platform/Workspace.h"
#include "platform/CodeSignature.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Text.h"
#include "settings/BundleExcludeList.h"
#include "settings/ScanLocationManager.h"

namespace {

// substr clamps to the text's length, so a shorter text simply fails to match; for example, "/Vol"
// against "/Volumes/" gives false.
bool hasPrefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Being an application wins over any suffix. "kext" has no dot, so both "Foo.kext" and "Mykext"
// match.
APP_DEPENDENCY_GROUP_TYPE groupTypeByName(std::string_view path, bool isApplication) {
    if (isApplication) return APP_DEP_GROUP_EXECUTABLES;
    if (platform::hasSuffixIgnoringCase(path, ".prefPane")) return APP_DEP_GROUP_PREFERENCE_PANES;
    if (platform::hasSuffixIgnoringCase(path, "kext")) return APP_DEP_GROUP_KERNEL_EXTENSIONS;
    return APP_DEP_GROUP_NOT_DEFINED;
}

}  // namespace

std::shared_ptr<BundleDepFileItem> BundleDepFileItem::CreateFromFileItemWithGroup(
    const std::shared_ptr<FileItem>& fileItem, APP_DEPENDENCY_GROUP_TYPE group) {
    if (!fileItem) return nullptr;
    const std::string& path = fileItem->buildFullPath();
    // The group implied by the name overrides the caller's group, which is used only when the name
    // yields NOT_DEFINED; with neither defined there is no item.
    APP_DEPENDENCY_GROUP_TYPE type = GroupTypeByFileName(path);
    if (type == APP_DEP_GROUP_NOT_DEFINED) type = group;
    if (type == APP_DEP_GROUP_NOT_DEFINED) return nullptr;
    auto bundle = applicationBundleAtPath(path);
    if (!bundle) return nullptr;
    return initWithFileItemBundleWithGroup(fileItem, std::move(bundle), type);
}

std::shared_ptr<BundleDepFileItem> BundleDepFileItem::CreateFromFileItemWithGroup(
    const std::shared_ptr<FileItem>& fileItem, APP_DEPENDENCY_GROUP_TYPE group, OpenedBundles& bundles) {
    if (!fileItem) return nullptr;
    // The node's own facts decide whether it is an application, instead of a check on disk.
    APP_DEPENDENCY_GROUP_TYPE type = GroupTypeByFileItem(*fileItem);
    if (type == APP_DEP_GROUP_NOT_DEFINED) type = group;
    if (type == APP_DEP_GROUP_NOT_DEFINED) return nullptr;
    auto bundle = bundles.bundleOfFileItem(*fileItem);
    if (!bundle) return nullptr;
    return initWithFileItemBundleWithGroup(fileItem, std::move(bundle), type);
}

std::shared_ptr<BundleDepFileItem> BundleDepFileItem::ConvertFromDepFileItem(const std::shared_ptr<DepFileItem>& item) {
    if (!item) return nullptr;
    // The cast relies on isBundleDepItem being true only for BundleDepFileItem objects.
    if (item->isBundleDepItem()) return std::static_pointer_cast<BundleDepFileItem>(item);
    return CreateFromFileItemWithGroup(item->getFileItem(), item->getGroupType());
}

std::shared_ptr<BundleDepFileItem> BundleDepFileItem::ConvertFromDepFileItem(const std::shared_ptr<DepFileItem>& item,
                                                                             OpenedBundles& bundles) {
    if (!item) return nullptr;
    if (item->isBundleDepItem()) return std::static_pointer_cast<BundleDepFileItem>(item);
    return CreateFromFileItemWithGroup(item->getFileItem(), item->getGroupType(), bundles);
}

APP_DEPENDENCY_GROUP_TYPE BundleDepFileItem::GroupTypeByFileName(std::string_view path) {
    return groupTypeByName(path, ApplicationDirectoryUtils::isApplicationAtPath(path));
}

APP_DEPENDENCY_GROUP_TYPE BundleDepFileItem::GroupTypeByFileItem(const FileItem& item) {
    const std::string& path = item.buildFullPath();
    // Only a folder with an application-like name that is not a container folder counts as an
    // application; a plain file with such a name does not.
    return groupTypeByName(path, item.resolvesToFolder() && ApplicationDirectoryUtils::hasApplicationName(path) &&
                                     !platform::isContainerFolder(path));
}

bool BundleDepFileItem::IsAppInfoDepGroup(APP_DEPENDENCY_GROUP_TYPE type) {
    // Relies on the enum numbering: 0, 1 and 2 pass, while NOT_DEFINED (-1) converts to 4294967295
    // and fails.
    return static_cast<uint32_t>(type) <= static_cast<uint32_t>(APP_DEP_GROUP_KERNEL_EXTENSIONS);
}

bool BundleDepFileItem::isPathInFramework(std::string_view path) {
    // The trailing slash means only paths inside a framework or plugin match; a path ending at
    // "X.framework" itself does not.
    return strContains(path, ".framework/") || strContains(path, ".plugin/");
}

bool BundleDepFileItem::strContains(std::optional<std::string_view> text, std::optional<std::string_view> part) {
    // Every found file's path is asked: compared in place, not lowered into copies.
    return text && part && platform::containsIgnoringCase(*text, *part);
}

std::shared_ptr<BundleDepFileItem> BundleDepFileItem::initWithFileItemBundleWithGroup(
    const std::shared_ptr<FileItem>& fileItem, std::shared_ptr<platform::Bundle> bundle,
    APP_DEPENDENCY_GROUP_TYPE group) {
    // Data is filled before names because calculateDisplayAndBinaryName needs m_pBundleInfo. With
    // a null node, no dictionary is read and the names stay empty. The bundle is stored last,
    // after its raw pointer was used.
    auto item = std::make_shared<BundleDepFileItem>(Private{}, fileItem, group);
    if (fileItem) item->initDataUsingPath(fileItem->buildFullPath(), bundle.get());
    item->calculateDisplayAndBinaryName();
    item->m_pBundle = std::move(bundle);
    return item;
}

BundleDepFileItem::BundleDepFileItem(Private tag, const std::shared_ptr<FileItem>& fileItem,
                                     APP_DEPENDENCY_GROUP_TYPE group)
    : DepFileItem(tag, fileItem, group) {}

void BundleDepFileItem::initDataUsingPath(const std::string& path, const platform::Bundle* bundle) {
    // An empty path leaves every field at its default.
    if (path.empty()) return;
    m_sPath = path;
    // A bundle of the usual layout at this path read the very file; an empty
    // dictionary may stand for one that did not read, so that one is asked.
    if (bundle && !bundle->isFlat() && bundle->bundlePath() == path && !bundle->infoDictionary().empty())
        m_pBundleInfo = bundle->infoDictionary();
    else
        m_pBundleInfo = platform::readPropertyListDictionary(
            platform::appendPathComponent(platform::appendPathComponent(path, "Contents"), "Info.plist"));
    // The bundle identifier is set only when a dictionary was read and its value is text.
    if (m_pBundleInfo) m_sBundleID = platform::plistString(*m_pBundleInfo, "CFBundleIdentifier");
    m_bIsVisibleByUser = true;
    _parentBundlePath = ApplicationDirectoryUtils::parentBundlePathForPath(path);
    m_bIsInFramework = isPathInFramework(path);
    m_bIsInVolumes = hasPrefix(path, "/Volumes/");
    m_bIsAtAdditionalPath = ScanLocationManager::shared().containsPath(path);
    // A bundle counts as system when it lies under /System/ or when its identifier is on the
    // exclude list.
    m_bIsSystem = hasPrefix(path, "/System/") ||
                  (m_sBundleID && BundleExcludeList::GetInstance().isSystemBundleID(*m_sBundleID));
}

void BundleDepFileItem::calculateDisplayAndBinaryName() {
    if (!m_pBundleInfo) return;
    // The fallback is the file name without its extension; for example, "/Applications/Foo.app"
    // gives "Foo" when the key is missing or empty.
    const std::string fileName = platform::deletingPathExtension(platform::lastPathComponent(m_sPath));
    m_sDisplayName = getDisplayNameFromBundle().value_or(fileName);
    m_sBinaryName = getBundleExecutableNameFromBundle().value_or(fileName);
    m_sVersion = platform::plistString(*m_pBundleInfo, "CFBundleShortVersionString");
}

void BundleDepFileItem::setIsVisibleByUser(bool visible) {
    m_bIsVisibleByUser = visible;
    // Hiding an item leaves its skip-list state unchanged.
    if (visible) setIsInSkipList(false);
}

std::shared_ptr<platform::Bundle> BundleDepFileItem::getBundle() {
    std::lock_guard lock(m_bundleMutex);
    // When opening fails, the pointer stays null and the next call tries again.
    if (!m_pBundle && !m_sPath.empty()) m_pBundle = platform::Bundle::bundleWithPath(m_sPath);
    return m_pBundle;
}

std::optional<std::string> BundleDepFileItem::getBundleObjectForKey(std::string_view key) const {
    if (!m_pBundleInfo) return std::nullopt;
    auto value = platform::plistString(*m_pBundleInfo, key);
    // An empty string counts as missing, so the callers' fallbacks apply.
    if (!value || value->empty()) return std::nullopt;
    return value;
}

std::optional<std::string> BundleDepFileItem::getBundleNameFromBundle() const {
    return getBundleObjectForKey("CFBundleName");
}

std::optional<std::string> BundleDepFileItem::getBundleExecutableNameFromBundle() const {
    return getBundleObjectForKey("CFBundleExecutable");
}

std::optional<std::string> BundleDepFileItem::getDisplayNameFromBundle() const {
    return getBundleObjectForKey(getGroupType() == APP_DEP_GROUP_EXECUTABLES ? "CFBundleDisplayName" : "CFBundleName");
}

std::string BundleDepFileItem::getIconPath() {
    if (getGroupType() == APP_DEP_GROUP_PREFERENCE_PANES) {
        // A pane without a bundle or an icon falls back to its own path.
        if (auto bundle = getBundle())
            if (auto icon = preferencesPaneIconPath(*bundle)) return *icon;
    }
    return m_sPath;
}

std::vector<AppItemSupportedFileType::Ptr> BundleDepFileItem::createListOfAllSupportedFileTypesFromBunle() {
    return AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundleWithBundleInfo(
        getBundle(), m_pBundleInfo ? &*m_pBundleInfo : nullptr);
}

bool BundleDepFileItem::isSandboxed() const { return !m_sPath.empty() && platform::isBundleSandboxed(m_sPath); }

RemovedItemDataCollected BundleDepFileItem::generateRemoveDataForSending() const {
    return RemovedItemDataCollected(m_sDisplayName, m_sVersion, m_sBundleID, removeDataKind(), m_sourceKey.value());
}

int32_t BundleDepFileItem::removeDataKind() const {
    // The extension comparison is exact and case-sensitive, so "PrefPane" falls through to the
    // sandbox check.
    const std::string extension = platform::pathExtension(m_sPath);
    if (extension == "prefPane") return kRemoveDataPreferencePane;
    if (extension == "saver") return kRemoveDataScreenSaver;
    return isSandboxed() ? kRemoveDataSandboxedApp : kRemoveDataNotSandboxedApp;
}

bool BundleDepFileItem::isLaunchedAsPreferencePane() const {
    // A pane without a bundle identifier is opened with openFile instead of being shown in the
    // file manager.
    return getGroupType() == APP_DEP_GROUP_PREFERENCE_PANES && m_sBundleID && !m_sBundleID->empty();
}

void BundleDepFileItem::performLaunchAction(platform::Workspace::FailureHandler notOpened,
                                            platform::Workspace::FailureHandler notShown) const {
    auto& workspace = platform::Workspace::sharedWorkspace();
    // The return values are discarded; failures are reported only through the handlers.
    if (isLaunchedAsPreferencePane())
        (void)workspace.activateFileViewerSelectingFile(getPath(), std::move(notShown));
    else
        (void)workspace.openFile(getPath(), std::move(notOpened));
}
