#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class BundleIdItem;
class FileItem;

class BundleIDsSearcherDelegate {
public:
    virtual ~BundleIDsSearcherDelegate() = default;
    // Every identifier as it is found; the same one may come several times.
    virtual void onBundleIDsSearcherFoundBundleIDItem(const std::shared_ptr<BundleIdItem>& item) = 0;
    virtual void onBundleIDsSearcherDone() = 0;
};

// Reads the bundle identifiers that applications leave in the names of their
// sandbox containers, preference files and saved window states in the user's
// Library, and those of the extension items, so that remains of deleted
// applications get a domain and installed ones can be looked up. Identifiers
// from containers count as strong references to an application; the others
// as weak.
class BundleIDsSearcher {
public:
    // Runs the whole search on the caller's queue, reporting to the delegate
    // (held weakly: once it is gone nothing more is reported, but the walk ends
    // normally).
    void findIDsWithDelegate(const std::shared_ptr<BundleIDsSearcherDelegate>& delegate);

    // The identifier in a container's or preference file's name: "widget-"
    // dropped, a file's extension dropped, then any trailing ".plist" and
    // ".LSSharedFileList"; it must hold two dots at different places.
    static std::optional<std::string> separateBundleID(const std::shared_ptr<FileItem>& fileItem);
    // The name without ".savedState"; nothing for any other name.
    static std::optional<std::string> savedApplicationStateBundleIdFromFile(const std::shared_ptr<FileItem>& fileItem);

private:
    using WorkBlock = std::function<std::optional<std::string>(const std::shared_ptr<FileItem>&)>;

    void findBundleIDsUsingPreferencesAndContainers();
    void findBundleIDsUsingExtensions();
    void findBundleIDsInPathWithStrongAppReferenceWithWorkBlock(const std::string& path, bool strongAppReference,
                                                                 const WorkBlock& workBlock);
    void addBundleIDWithStrongAppReference(const std::string& bundleID, bool strongAppReference);

    std::weak_ptr<BundleIDsSearcherDelegate> m_pDelegate;
};
