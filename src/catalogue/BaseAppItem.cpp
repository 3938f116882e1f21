/*
 * Implements the entry's derived answers: the bundle identifier is worked out once from the domain
 * identifier at construction, while names, icon, size, list and dependencies are read on each call
 * from the display data and from the container made by makeDependenciesContainer. Until that
 * container exists the entry has no dependencies and no list, its size shows as 0, and
 * hasAppNotInTrash is false.
 */
#include "catalogue/BaseAppItem.h"

#include "foundation/PathsGenerator.h"
#include "foundation/StringUtils.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/DomainChildIdentifier.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "leftovers/DependenciesContainer.h"

namespace {
// A bundle identifier answers directly; a child identifier answers only when its independent
// identifier is a bundle identifier; any other kind gives no bundle identifier.
std::optional<std::string> bundleIdOf(const DomainIdentifierPtr& identifier) {
    if (auto bundle = std::dynamic_pointer_cast<const DomainBundleIdentifier>(identifier))
        return bundle->bundleIdentifier();
    if (auto child = std::dynamic_pointer_cast<const DomainChildIdentifier>(identifier))
        if (auto bundle = std::dynamic_pointer_cast<const DomainBundleIdentifier>(child->independentDomainIdentifier()))
            return bundle->bundleIdentifier();
    return std::nullopt;
}
}  // namespace

BaseAppItem::BaseAppItem(DomainIdentifierPtr identifier)
    : m_domainIdentifier(std::move(identifier)), m_bundleId(bundleIdOf(m_domainIdentifier)) {}

void BaseAppItem::makeDependenciesContainer() {
    m_dependenciesContainer = DependenciesContainer::initWithAppItem(shared_from_this());
}

std::string BaseAppItem::displayName() const {
    if (m_displayInfo.displayName) return *m_displayInfo.displayName;
    return getBinaryName();
}

std::string BaseAppItem::getBinaryName() const {
    if (m_displayInfo.binaryName) return *m_displayInfo.binaryName;
    if (m_bundleId) return *m_bundleId;
    return std::string();
}

std::shared_ptr<AppsList> BaseAppItem::getList() const {
    auto owner = m_dependenciesContainer ? m_dependenciesContainer->listener() : nullptr;
    return owner ? owner->getParentList() : nullptr;
}

std::optional<std::string> BaseAppItem::getInteractiveURL() const {
    const auto& item = m_displayInfo.mainBundleDependencyItem;
    if (!item) return std::nullopt;
    std::string path = item->getPathOfItem();
    if (path.empty()) return std::nullopt;
    return path;
}

AppIcon BaseAppItem::getIcon() const {
    // Remains always get the remains image, even with a known icon path; otherwise an application
    // path gets its workspace icon, any other path is tried as an image file, and no path falls
    // back to the generic file-type icon.
    if (m_displayInfo.isLeftover) return {AppIcon::Kind::ImageResource, std::string(kRemainsIconName)};
    if (const auto& path = m_displayInfo.pathToIcon) {
        if (!ApplicationDirectoryUtils::isApplicationAtPath(*path)) return {AppIcon::Kind::ImageFileOrWorkspaceIcon, *path};
        return {AppIcon::Kind::WorkspaceIconForFile, *path};
    }
    return {AppIcon::Kind::WorkspaceIconForFileType, std::string(kGenericFileTypeName)};
}

std::shared_ptr<AppDependenciesList> BaseAppItem::getDependencies() const {
    return m_dependenciesContainer ? m_dependenciesContainer->dependenciesList() : nullptr;
}

std::string BaseAppItem::getDisplaySize() const {
    int64_t size = m_dependenciesContainer ? m_dependenciesContainer->getTotalSize() : 0;
    // A negative total is shown as a size of 0.
    return convertToStringFromFileSize(size < 0 ? 0 : uint64_t(size));
}

void BaseAppItem::setIsNewest(bool newest) {
    auto self = shared_from_this();
    m_listeners.notify([&](AppItemDataListener& listener) { listener.onAppItemWillChange(self); });
    m_isNewest = newest;
    m_listeners.notify([&](AppItemDataListener& listener) { listener.onAppItemDidChange(self); });
}

bool BaseAppItem::hasAppNotInTrash() const {
    auto dependencies = getDependencies();
    auto group = dependencies ? dependencies->getGroupWithName(AppDependencyGroup::GetBinariesGroupName()) : nullptr;
    if (!group) return false;
    const auto& paths = PathsGenerator::GetInstance();
    // True as soon as one binary lies outside the Trash; an entry whose binaries are all in the
    // Trash, or that has no binaries group, gives false.
    for (const auto& item : group->buildCopyOfItemsArray())
        if (!paths.pathInTrash(item->getPath())) return true;
    return false;
}

bool BaseAppItem::relatedToDomainIdentifier(const DomainIdentifierPtr& identifier) const {
    if (!identifier || !m_domainIdentifier) return false;
    if (identifier->uniqueIdentifier() == m_domainIdentifier->uniqueIdentifier()) return true;
    // Only this direction matches: when this entry's identifier is a child, its independent
    // identifier counts too, but a child identifier passed in does not match the entry of its
    // independent identifier.
    if (auto child = std::dynamic_pointer_cast<const DomainChildIdentifier>(m_domainIdentifier))
        if (const auto& independent = child->independentDomainIdentifier())
            return identifier->uniqueIdentifier() == independent->uniqueIdentifier();
    return false;
}
