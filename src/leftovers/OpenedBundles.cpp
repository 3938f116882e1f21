#include "leftovers/OpenedBundles.h"

#include "foundation/BundleProperties.h"
#include "foundation/FileItem.h"

std::shared_ptr<platform::Bundle> OpenedBundles::bundleAtPath(std::string_view path) { return open(path); }

std::shared_ptr<platform::Bundle> OpenedBundles::bundleOfFileItem(const FileItem& item) {
    if (!item.resolvesToFolder()) return nullptr;
    return open(item.buildFullPath());
}

std::shared_ptr<platform::Bundle> OpenedBundles::open(std::string_view path) {
    std::string key(path);
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_bundles.find(key); it != m_bundles.end()) return it->second;
    }
    // Read outside the lock; two threads that open the same path at once
    // read the same answer, and the first one stored is kept.
    auto bundle = applicationBundleAtPath(key);
    std::lock_guard lock(m_mutex);
    return m_bundles.try_emplace(std::move(key), std::move(bundle)).first->second;
}

void OpenedBundles::clear() {
    std::unordered_map<std::string, std::shared_ptr<platform::Bundle>> old;
    std::lock_guard lock(m_mutex);
    old.swap(m_bundles);
}
