/*
 * Collects one application group's members and folder files as a scan finds them.
 * addSeparatedBundle sorts each bundle item into the skip set, the system set or the member list.
 * addCombinedFolderFileAtPath turns a loose entry of the group folder into an Application Support
 * dependency made by the shared generator. It drops the entry when the generator already has an
 * item for the path, when the entry belongs to a system domain, when it is skipped or when it is
 * Finder metadata.
 */
#include "leftovers/AppsGroupInfo.h"

#include <algorithm>

#include "foundation/FileItem.h"
#include "foundation/FileManagerUtils.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleDomainIdentifierFinder.h"
#include "leftovers/SeparatedBundleItem.h"
#include "platform/Dispatch.h"
#include "settings/BundleExcludeList.h"

AppsGroupInfo::AppsGroupInfo(std::string uniqueIdentifier, std::string name)
    : m_uniqueIdentifier(std::move(uniqueIdentifier)), m_name(std::move(name)) {}

std::vector<std::shared_ptr<SeparatedBundleItem>> AppsGroupInfo::separatedBundles() const {
    return _bundles;
}

void AppsGroupInfo::addSeparatedBundle(const std::shared_ptr<SeparatedBundleItem>& item) {
    // An item without a bundle is dropped and recorded nowhere.
    if (!item || !item->bundle()) return;
    const auto& bundle = item->bundle();
    // Skip is checked before system, so a bundle that is both lands only in the skip set. Members
    // are deduplicated by pointer identity, so two item objects for the same path are both kept.
    if (bundle->isInSkipList()) m_skipBundles.insert(bundle->getPath());
    else if (bundle->isSystem()) m_systemBundles.insert(bundle->getPath());
    else if (std::find(_bundles.begin(), _bundles.end(), item) == _bundles.end()) _bundles.push_back(item);
}

void AppsGroupInfo::addCombinedFolderFileAtPath(const std::string& path) {
    auto& registry = AppDependencyItemGenerator::GetInstance();
    // A path the generator already caches is neither added nor recorded as system or skipped.
    if (registry.getCachedItemByPath(path)) return;  // some entry owns it

    bool isSystem = false;
    // runOnMainSync waits for the lambda, which is why capturing isSystem by reference works; when
    // no domain identifier is found, isSystem stays false.
    platform::runOnMainSync([&] {
        auto domain = BundleDomainIdentifierFinder::shared().findIdentifierForBundleAt(path);
        isSystem = domain && BundleExcludeList::GetInstance().isSystemDomainIdentifier(domain);
    });
    // The system check runs before the skip check, so a system path that is also skipped is still
    // recorded in m_systemBundles.
    if (isSystem) {
        m_systemBundles.insert(path);
        return;
    }
    if (m_skipBundles.count(path)) return;

    // An entry whose tree cannot be built, or whose name is empty, .DS_Store-like or an icon file,
    // is ignored without being recorded.
    auto tree = FileItem::createTreeForPath(path);
    if (!tree) return;
    const std::string& name = tree->getNameWithExt();
    if (name.empty() || isDSStoreFileName(name) || isIconFileName(name)) return;
    auto depItem = DepFileItem::initWithFileItemWithGroup(tree, APP_DEP_GROUP_APPLICATION_SUPPORT);
    if (auto item = registry.createWithDepItem(depItem)) m_filesFromFolderCombining.push_back(item);
}

std::vector<std::shared_ptr<DepFileItem>> AppsGroupInfo::extraDependencies() const {
    return _extraDependencies;
}

void AppsGroupInfo::addExtraDependency(const std::shared_ptr<DepFileItem>& depItem) {
    // Null is ignored, and duplicates are detected by pointer, not by path.
    if (depItem && std::find(_extraDependencies.begin(), _extraDependencies.end(), depItem) == _extraDependencies.end())
        _extraDependencies.push_back(depItem);
}
