/*
 * Keeps the first file under /Applications/ and the first file of any kind as main-bundle
 * candidates. Each fact still unset is filled from the given item, while the creation and access
 * dates are compared across all items.
 */
#include "catalogue/AppItemInfoCollector.h"

#include "leftovers/AppDependencyItem.h"
#include "leftovers/BundleDepFileItem.h"
#include "platform/Root.h"

std::shared_ptr<AppDependencyItem> AppItemInfoCollector::mainBundleDepItem() const {
    return _bundleItemInApplicationsFolder ? _bundleItemInApplicationsFolder : _anyBundleItem;
}

void AppItemInfoCollector::updateUsingAppDepItem(const std::shared_ptr<AppDependencyItem>& item) {
    if (!item) return;
    m_bHasPath = true;
    const std::string path = item->getPath();
    // A prefix test: "/Applications/Foo.app" matches, "/Users/x/Applications/Foo.app" does not.
    if (!_bundleItemInApplicationsFolder && path.rfind("/Applications/", 0) == 0) _bundleItemInApplicationsFolder = item;
    if (!_anyBundleItem) _anyBundleItem = item;

    if (!m_sRealBinaryName) {
        // Taken from the first item only, e.g. ".../Foo.app" gives "Foo".
        const std::string name = platform::deletingPathExtension(platform::lastPathComponent(path));
        m_sRealBinaryName = name.empty() ? std::string("app") : name;
    }

    // Bundle facts are read only while one is still unset, and only from bundle dependency items.
    if (!m_sPathToIcon || !m_sDisplayName || !m_arrSupportedFileTypes || !m_sBinaryName) {
        const auto& depItem = item->getDepFileItem();
        if (depItem && depItem->isBundleDepItem()) {
            auto& bundle = static_cast<BundleDepFileItem&>(*depItem);
            if (!m_sPathToIcon) m_sPathToIcon = bundle.getIconPath();
            if (!m_sDisplayName) m_sDisplayName = bundle.getDisplayNameFromBundle();
            if (!m_sBinaryName) m_sBinaryName = bundle.getBundleExecutableNameFromBundle();
            if (!m_arrSupportedFileTypes) m_arrSupportedFileTypes = bundle.createListOfAllSupportedFileTypesFromBunle();
        }
    }

    // The dates ignore the write-once rule: every item can lower the creation date or raise the
    // access date.
    if (auto created = item->getCreationDate(); created && (!m_pCreationDate || *created < *m_pCreationDate))
        m_pCreationDate = created;
    if (auto accessed = item->getLastAccessDate(); accessed && (!m_pLastAcessDate || *accessed > *m_pLastAcessDate))
        m_pLastAcessDate = accessed;
}
