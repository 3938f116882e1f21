#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "leftovers/AppsContainer.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "platform/Dispatch.h"
#include "removal/SessionLoginItems.h"

class DepFileItem;

// Told once when a search has ended (Dock icons and login items included).
// May be called on any thread.
class AppsSearchListener {
public:
    virtual ~AppsSearchListener() = default;
    virtual void onFoundAppsAndDependencies() = 0;
};

// The scan proper: it owns the scan's background queue, on which the
// separation engine works, moves every result of the engine into the lists on
// the main queue, and ends the search by giving applications their Dock icons
// and login items.
class AppsSearch : public DependenciesTreeSeparatorDelegate, public std::enable_shared_from_this<AppsSearch> {
public:
    static std::shared_ptr<AppsSearch> create();

    bool isSearching() const { return m_bIsSearching.load(); }
    // A full search with a fresh engine; nothing while searching. Any thread;
    // returns at once.
    void findAppsDependenciesWithListener(const std::shared_ptr<AppsSearchListener>& listener);
    // A partial search for the given application paths, on the engine of the
    // last full scan. Any thread; returns at once.
    void refindAppsDependenciesWithListenerIncludingApps(const std::shared_ptr<AppsSearchListener>& listener,
                                                         const std::vector<std::string>& paths);
    void prepareForSearchWithListener(const std::shared_ptr<AppsSearchListener>& listener);
    void prepareForFinishSearch();

    // DependenciesTreeSeparatorDelegate (background queue)
    void foundAppInfoAndAddedToTreeWithDomainIdentifier(const std::shared_ptr<BundleDepFileItem>& appInfo,
                                                        const DomainIdentifierPtr& domainIdentifier) override;
    void foundDependendenciesForDomainIdentifierIsSkipLeftover(
        const std::vector<std::shared_ptr<DepFileItem>>& dependencies, const DomainIdentifierPtr& domainIdentifier,
        bool isSkipLeftover) override;
    void onDependenciesTreeSeparatorComplete() override;

    // Main thread: the program-wide item of the file joins the entry's files,
    // in the file's group.
    static void addToAppItemDependency(const AppsContainerPtr& appItem, const std::shared_ptr<DepFileItem>& dependency);

    // The end of a search (background queue).
    void onFinishSearch();
    void addDockItems();
    void addDocItemIntoAppWithBundleIdWithAppPath(const std::optional<std::string>& bundleId,
                                                  const std::optional<std::string>& appPath);
    void addLoginItemsFromSharedPlist();
    void addLoginItemIntoAppWithBundleIdWithAppPathLoginItemLoginItemName(const std::optional<std::string>& bundleId,
                                                                          const std::optional<std::string>& appPath,
                                                                          const SessionLoginItemRecord& loginItem,
                                                                          const std::string& loginItemName);

    const std::shared_ptr<platform::DispatchQueue>& backgroundQueue() const { return m_pBackgroundQueue; }

    static constexpr const char* kBackgroundQueueLabel = "com.quorvel.appslistmanager.background";

private:
    struct Private {};

public:
    explicit AppsSearch(Private);

private:
    // The engine makes a new application search for every full run.
    static void installAppsSearcherFactory();
    std::vector<std::string> skipUniqueIdentifiers() const;
    std::shared_ptr<AppsSearchListener> listener() const;

    std::atomic<bool> m_bIsSearching{false};
    std::shared_ptr<platform::DispatchQueue> m_pBackgroundQueue;
    mutable std::mutex m_listenerMutex;
    std::weak_ptr<AppsSearchListener> m_pListener;
};
