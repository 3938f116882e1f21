/*
 * One extension item: a file with a name, a bundle id, enable, selection and newest flags, its own
 * size and a total that adds its dependency files. Sizes come from the shared size calculator:
 * onSimpleSizeCalculationTaskComplete feeds setItemSize, then checkTotalSize. Each state change is
 * bracketed by notifyWillChange and notifyWasChanged, so listeners, first the group registered in
 * the constructor, can take out and re-add the item's totals. updateDepItems rebuilds the
 * dependency files from a cached listing or the dependency tree. The item also builds its
 * skip-list key, its removal display items and its removal report.
 */
#include "extensions/GenericExtItem.h"

#include <set>

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "extensions/ExtensionDependencyItemDisplayData.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItemDisplayData.h"
#include "extensions/SelectionAccess.h"
#include "foundation/AppNotification.h"
#include "foundation/FileManagerUtils.h"
#include "foundation/SimpleSizeCalculation.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "leftovers/DepFileItem.h"
#include "platform/Bundle.h"
#include "platform/Root.h"
#include "review/RemoveDisplayFileItem.h"
#include "review/RemoveDisplayGroupedExtensionItem.h"
#include "settings/ExtSkipList.h"

namespace {

AppIcon imageNamed(std::string name) { return {AppIcon::Kind::ImageResource, std::move(name)}; }

// Nothing when the key is missing or its value is not a string.
std::optional<std::string> infoText(const platform::Bundle& bundle, std::string_view key) {
    const platform::PlistValue* value = bundle.objectForInfoDictionaryKey(key);
    const std::string* text = value ? value->asString() : nullptr;
    if (!text) return std::nullopt;
    return *text;
}

}  // namespace

// The group is held weakly. Its type is copied so the item keeps it after leaving the group, and a
// null group gives ExtGroupTypeNone.
GenericExtItem::GenericExtItem(const std::shared_ptr<GenericExtGroup>& group)
    : m_extGroup(group), m_groupType(group ? ExtGroupType(group->type()) : ExtGroupTypeNone) {
    m_listeners.add(std::static_pointer_cast<GenericExtItemListener>(group));
}

GenericExtItem::~GenericExtItem() = default;

// Needs the item to be owned by a shared_ptr, since shared_from_this is used below. Sizes are
// reset to not calculated, and createItemWithPath may replace the name taken from the path.
void GenericExtItem::setUpWithEnableStateAndContentPath(bool enabled, const std::string& path) {
    m_name = platform::lastPathComponent(path);
    m_executablePath = path;
    m_isEnabled = enabled;
    m_fileSize = 0;
    m_fileSizeCalculated = false;
    m_totalSize = 0;
    m_totalSizeCalculated = false;
    m_canBeDisabled = true;
    createItemWithPath(path);
    // The item may be on a scanner's thread and in no group yet: a path to
    // measure goes to the size calculator, whose answer comes on the main
    // queue; no path means size 0 at once, with nobody to tell.
    if (auto toDelete = pathToDelete()) {
        SimpleSizeCalculation::GetInstance().addTask(std::make_shared<SimpleSizeCalculationTask>(*toDelete, shared_from_this()));
    } else {
        m_fileSizeCalculated = true;
        // With no own file to measure, the total is complete only when there are no dependency
        // files waiting for sizes.
        m_totalSizeCalculated = !hasDependencies();
    }
}

// Leaves the name and paths as they are and sends no notifications.
void GenericExtItem::setUpWithEnableStateWithoutPath(bool enabled) {
    m_isEnabled = enabled;
    m_canBeDisabled = true;
    m_fileSize = 0;
    m_fileSizeCalculated = true;
    m_totalSize = 0;
    m_totalSizeCalculated = !hasDependencies();
}

void GenericExtItem::createItemWithPath(const std::string& path) { readBundleAtPathWithNameKey(path, "CFBundleName"); }

// When no bundle opens, the fields set by the caller stay. A missing or empty name falls back to
// the last path component, and the main application path is cleared.
void GenericExtItem::readBundleAtPathWithNameKey(const std::string& path, std::string_view nameKey) {
    auto bundle = platform::Bundle::bundleWithPath(path);
    if (!bundle) return;
    auto name = infoText(*bundle, nameKey);
    m_bundleID = bundle->bundleIdentifier();
    m_executablePath = path;
    m_mainAppPath.reset();
    m_name = name && !name->empty() ? *name : platform::lastPathComponent(path);
}

std::shared_ptr<ExtSkipItemGroup> GenericExtItem::extGroup() const { return m_extGroup.lock(); }

void GenericExtItem::notifyWillChange() {
    // Held so the item outlives any listener that lets go of it during the notification.
    auto self = shared_from_this();
    m_listeners.notify([&](GenericExtItemListener& l) { l.onExtItemWillChanged(self); });
}

void GenericExtItem::notifyWasChanged() {
    auto self = shared_from_this();
    m_listeners.notify([&](GenericExtItemListener& l) { l.onExtItemWasChanged(self); });
}

void GenericExtItem::postSelectionChangedIfSelected() {
    if (isSelected()) AppNotification::CreateItemSelectionChangedNotification();
}

// Notifies even when the value is unchanged. The group's paired will/was handlers subtract and
// re-add, so its counts stay right.
void GenericExtItem::setIsNewest(bool value) {
    notifyWillChange();
    m_isNewest = value;
    notifyWasChanged();
}

// The flag changes without a will/was pair, since no group total depends on it.
void GenericExtItem::setIsEnabled(bool value) {
    m_isEnabled = value;
    auto self = shared_from_this();
    m_listeners.notify([&](GenericExtItemListener& l) { l.onExtItemChangedEnableState(self); });
}

std::string GenericExtItem::displayName() const { return m_name.empty() ? std::string("No name yet") : m_name; }

// With a path the answer comes later through the size calculator; without one the size is 0 at
// once, and listeners are told through setItemSize.
void GenericExtItem::calculateSize() {
    if (auto toDelete = pathToDelete())
        SimpleSizeCalculation::GetInstance().addTask(std::make_shared<SimpleSizeCalculationTask>(*toDelete, shared_from_this()));
    else
        setItemSize(0);
}

void GenericExtItem::setItemSize(uint64_t size) {
    m_fileSize = size;
    m_fileSizeCalculated = true;
    checkTotalSize();
}

// Adds the dependency sizes, stopping at the first one not yet measured. Example: own 10 measured
// and dependencies of 5 and pending give a total of 15, not calculated. Listeners hear only of a
// real change.
void GenericExtItem::checkTotalSize() {
    uint64_t total = m_fileSize;
    bool calculated = m_fileSizeCalculated;
    if (m_depItems) {
        for (const auto& dependency : *m_depItems) {
            if (!dependency->isFileSizeCalculated()) {
                calculated = false;
                break;
            }
            total += dependency->fileSize();
        }
    }
    if (total == m_totalSize && calculated == m_totalSizeCalculated) return;
    notifyWillChange();
    m_totalSize = total;
    m_totalSizeCalculated = calculated;
    notifyWasChanged();
    // The selected size changed.
    postSelectionChangedIfSelected();
}

void GenericExtItem::onSimpleSizeCalculationTaskComplete(const std::shared_ptr<SimpleSizeCalculationTask>& task) {
    // A null task counts as size 0.
    setItemSize(task ? task->itemSize.load() : 0);
}

// Only items with a file to delete can be selected.
bool GenericExtItem::isCanBeSelected() const { return pathToDelete().has_value(); }

void GenericExtItem::applySelectionStateWithAccess(const SelectionAccess& access) {
    // Nothing happens when the access is not allowed or the state already matches.
    if (!isCanBeSelected() || !access.isAllowed()) return;
    if (access.isSelected() == m_isSelected) return;
    notifyWillChange();
    m_isSelected = access.isSelected();
    notifyWasChanged();
    AppNotification::CreateItemSelectionChangedNotification();
}

// An item without a deletion path counts as removed. Symbolic links are not followed, so a link
// still counts as present when its target is gone.
bool GenericExtItem::isRemoved() const {
    auto toDelete = pathToDelete();
    return !toDelete || !fileExistsWithoutTraversingSymbolicLinkAtPath(*toDelete);
}

void GenericExtItem::notifyListenersThatItemRemoved() {
    // Works only while the item is removed and still linked to a live group. After the notice its
    // listeners and group link are dropped, so later calls do nothing.
    if (!isRemoved() || !m_extGroup.lock()) return;
    // The group lets go of the item while it is told.
    auto self = shared_from_this();
    m_listeners.notify([&](GenericExtItemListener& l) { l.onExtItemWasRemoved(self); });
    m_listeners.removeAll();
    m_extGroup.reset();
}

void GenericExtItem::checkRemovedItems() {
    if (!m_depItems) return;
    bool dropped = false;
    // Runs backwards by index, so each erase leaves the indices still to visit unshifted.
    for (size_t i = m_depItems->size(); i-- > 0;) {
        if (!(*m_depItems)[i]->isRemoved()) continue;
        m_depItems->erase(m_depItems->begin() + std::ptrdiff_t(i));
        dropped = true;
    }
    if (dropped) checkTotalSize();
}

void GenericExtItem::clearDepItems() { m_depItems.reset(); }

bool GenericExtItem::canAddDependencyItem(const std::shared_ptr<DepFileItem>& item) const {
    if (!item) return false;
    auto toDelete = pathToDelete();
    // Rejects the item's own deletion file, which its own size already counts.
    return !toDelete || item->getPath() != *toDelete;
}

void GenericExtItem::addDepItem(const std::shared_ptr<DepFileItem>& item) {
    // Missing files are skipped, and the list is created on first use. The total is not updated
    // here; updateDepItems calls checkTotalSize afterwards.
    if (!item || !item->isExist() || !canAddDependencyItem(item)) return;
    if (!m_depItems) m_depItems.emplace();
    m_depItems->push_back(ExtensionDependencyItem::initWithDepFileItemAndParent(item, shared_from_this()));
}

std::shared_ptr<ExtensionDependencyItem> GenericExtItem::depItemAtIndex(size_t index) const {
    // Null for an index out of range or when there are no dependencies.
    if (!m_depItems || index >= m_depItems->size()) return nullptr;
    return (*m_depItems)[index];
}

std::optional<std::vector<std::shared_ptr<ExtensionDependencyItem>>> GenericExtItem::depItemsCopy() const {
    // Nothing both when no list exists and when it is empty.
    if (!m_depItems || m_depItems->empty()) return std::nullopt;
    return *m_depItems;
}

void GenericExtItem::removeDepItem(const std::shared_ptr<ExtensionDependencyItem>& item) {
    // Only dependencies that report themselves removed are dropped.
    if (!item || !m_depItems || !item->isRemoved()) return;
    std::erase(*m_depItems, item);
    checkTotalSize();
}

void GenericExtItem::onExtensionDependencyItemCalculatedSize(const std::shared_ptr<ExtensionDependencyItem>&) {
    checkTotalSize();
}

void GenericExtItem::onExtensionDependencyItemRemoved(const std::shared_ptr<ExtensionDependencyItem>& item) {
    removeDepItem(item);
}

void GenericExtItem::updateDepItems() {
    auto separator = DependenciesTreeSeparator::existingInstance();
    // Without a usable dependency tree the old dependency files stay as they are.
    if (!separator || !separator->isCanBeUsed()) return;
    const bool hadDependencies = hasDependencies();
    clearDepItems();
    auto toDelete = pathToDelete();
    // The cached listing for the deletion path is used before the tree looked up by the bundle's
    // domain.
    if (m_bundleID && toDelete) {
        if (auto cached = AppDependencyItemGenerator::GetInstance().getCachedItemByPath(*toDelete)) {
            addDependenciesOfSoleListingEntry(cached);
        } else if (auto domain = DomainBundleIdentifier::initWithBundleId(*m_bundleID)) {
            if (auto node = separator->getTreeForDomainIdentifier(domain)) {
                std::vector<std::shared_ptr<DepFileItem>> files;
                node->addDependenciesToSetDeep(files, false);
                for (const auto& file : files) addDepItem(file);
                node->addReportMarkDeep(std::string("extention"), false);
            }
        }
    }
    // The total follows the new files at once (it waits for their sizes).
    if (hadDependencies || hasDependencies()) checkTotalSize();
}

void GenericExtItem::addDependenciesOfSoleListingEntry(const std::shared_ptr<AppDependencyItem>& cached) {
    std::set<AppsContainerPtr> entries;
    cached->addAppItemsToSet(entries);
    // A file that two entries list belongs to neither alone.
    if (entries.size() != 1) return;
    const AppsContainerPtr entry = *entries.begin();
    if (!entry) return;
    auto& lists = AppsListManager::GetInstance();
    const bool isRemains = lists.isVisibleLeftover(entry);
    // An app entry counts only when its main bundle dependency is this very cached item.
    const bool isOwningApp = lists.isVisibleApp(entry) && entry->getMainBundleDependencyItem() == cached;
    if (!isRemains && !isOwningApp) return;
    if (auto dependencies = entry->getDependencies()) {
        // Every file in every group of the entry's dependencies becomes a dependency of this item,
        // as far as addDepItem accepts it.
        for (const auto& groupName : dependencies->getFastNamesOfGroups()) {
            auto group = dependencies->getGroupWithName(groupName);
            if (!group) continue;
            for (int64_t i = 0; i < group->getCountOfItems(); ++i)
                if (auto file = group->getItemWithIndex(i)) addDepItem(file->getDepFileItem());
        }
    }
    // The extension now stands for the remains' files.
    if (isRemains)
        if (auto list = entry->getList()) list->removeFromModelAppItem(entry);
}

// For launch agents this can be nothing, and buildIcon then falls back to a default image.
std::optional<std::string> GenericExtItem::iconSourcePath() const {
    // Launch agents and the login items inside an application show the
    // application (only those items know one), not the helper they start.
    return m_groupType == ExtGroupTypeLaunchAgents || m_mainAppPath ? m_mainAppPath : m_executablePath;
}

AppIcon GenericExtItem::buildIcon() const {
    // Without an executable path the broken icon is shown. Then the source file's own icon, when
    // it exists. Then the daemon or agent image for launch agents, and the generic property list
    // icon for everything else.
    if (!m_executablePath) return imageNamed("ext_broken_icon");
    auto path = iconSourcePath();
    if (path && fileExistsWithoutTraversingSymbolicLinkAtPath(*path)) return {AppIcon::Kind::WorkspaceIconForFile, *path};
    if (m_groupType == ExtGroupTypeLaunchAgents)
        return imageNamed(m_isDaemon ? "daemon_default_icon" : "launch_agent_default_icon");
    return {AppIcon::Kind::WorkspaceIconForFileType, "plist"};
}

std::optional<std::string> GenericExtItem::getVersion() const {
    if (!m_executablePath) return std::nullopt;
    auto bundle = platform::Bundle::bundleWithPath(*m_executablePath);
    if (!bundle) return std::nullopt;
    // The short version string wins, with CFBundleVersion as fallback.
    if (auto version = infoText(*bundle, "CFBundleShortVersionString")) return version;
    return infoText(*bundle, "CFBundleVersion");
}

std::optional<RemovedItemDataCollected> GenericExtItem::generateRemoveDataForSending() const {
    // Items without a type code produce no report. An empty name is sent as absent, and the
    // version is looked up only when removedItemDataHasVersion says so.
    auto code = removedItemTypeCode();
    if (!code) return std::nullopt;
    return RemovedItemDataCollected(m_name.empty() ? std::nullopt : std::optional<std::string>(m_name),
                                    removedItemDataHasVersion() ? getVersion() : std::nullopt, m_bundleID, *code,
                                    m_sourceKey.value());
}

std::shared_ptr<ExtSkipItem> GenericExtItem::generateSkipItem() { return ExtSkipItem::initWithGenerator(shared_from_this()); }

// The key is the group identifier plus the first of: the deletion path, the executable path, the
// login item list identity, or, for browser extensions only, the first dependency's path. Example:
// "<group>:<path>". A type without a group identifier gives nothing.
std::optional<std::string> GenericExtItem::skipItemUniqueIdentifier() {
    auto group = ExtSkipList::convertGroupIdentifierFromGroupType(m_groupType);
    if (!group) return std::nullopt;
    if (auto toDelete = pathToDelete()) return *group + ":" + *toDelete;
    if (m_executablePath) return *group + ":" + *m_executablePath;
    if (auto entry = userLoginItemListIdentity()) return *group + ":" + entry->first + ":" + entry->second;
    if (m_groupType == ExtGroupTypeBrowserExtensions && hasDependencies())
        return *group + ":" + depItemAtIndex(0)->path();
    return std::nullopt;
}

RemoveDisplayItemPtr GenericExtItem::buildRemoveDisplayItem() {
    // No display item without a file to delete.
    if (!pathToDelete()) return nullptr;
    return RemoveDisplayFileItem::initWithDelegate(std::make_shared<GenericExtItemDisplayData>(shared_from_this()));
}

void GenericExtItem::addRepresentationToRemoveDisplayInfo(RemoverDisplayInfoSink& info) {
    RemoveDisplayItemPtr node = buildRemoveDisplayItem();
    std::vector<RemoveDisplayItemPtr> subItems;
    if (m_depItems)
        for (const auto& dependency : *m_depItems)
            if (auto sub = dependency->buildRemoveDisplayItem()) subItems.push_back(std::move(sub));
    // With dependency display items, the result is one grouped node; otherwise it is the item's
    // own node alone, which may be null.
    if (!subItems.empty()) {
        // The service files first, the extension's own file last.
        if (node) subItems.push_back(std::move(node));
        node = RemoveDisplayGroupedExtensionItem::initWithExtensionItemSubItems(
            std::make_shared<GenericExtItemDisplayData>(shared_from_this()), subItems);
    }
    info.addRemoveDisplayItem(node);
}
