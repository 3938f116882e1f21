#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "BundleTreeTestSupport.h"
#include "leftovers/AppsSearcherDelegate.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "platform/Dispatch.h"

// One entry as the engine delivered it.
struct DeliveredEntry {
    std::string identifier;                         // unique identifier, "" for none
    std::map<std::string, int32_t> files;           // path -> group type
    bool isSkipLeftover = false;
};

// Records what a run hands to the scan driver.
class RecordingSeparatorDelegate : public DependenciesTreeSeparatorDelegate {
public:
    void foundAppInfoAndAddedToTreeWithDomainIdentifier(const std::shared_ptr<BundleDepFileItem>& appInfo,
                                                        const DomainIdentifierPtr& domainIdentifier) override;
    void foundDependendenciesForDomainIdentifierIsSkipLeftover(const std::vector<std::shared_ptr<DepFileItem>>& dependencies,
                                                               const DomainIdentifierPtr& domainIdentifier,
                                                               bool isSkipLeftover) override;
    void onDependenciesTreeSeparatorComplete() override { complete.store(true); }

    std::atomic<bool> complete{false};
    std::vector<std::string> apps;          // "<path> -> <unique identifier>"
    std::vector<DeliveredEntry> entries;    // non-empty lists, in delivery order
    std::vector<std::vector<std::shared_ptr<DepFileItem>>> rawLists;
};

// Stands in for the application search: reports the given applications and
// bundle identifiers in one batch on the engine's queue, then completes.
class ScriptedAppsSearcher : public AppsSearcher {
public:
    struct BundleId {
        std::string identifier;
        bool strong;
    };
    ScriptedAppsSearcher(std::vector<std::string> apps, std::vector<BundleId> bundleIds)
        : m_apps(std::move(apps)), m_bundleIds(std::move(bundleIds)) {}
    void findAppsWithDelegate(const std::shared_ptr<AppsSearcherDelegate>& delegate) override;

private:
    std::vector<std::string> m_apps;
    std::vector<BundleId> m_bundleIds;
};

// A virtual root with a knowledge base for whole separation runs on a
// serial working queue, the way the scan driver starts them.
class SeparationRunFixture : public BundleTreeFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // The sections of the knowledge base of the test.
    virtual std::string knowledgeBaseSections() const { return ""; }

    // A bundle with an identifier (none for "") whose executable is `name`.
    void writeApp(const std::string& path, const std::string& identifier, const std::string& name) const;
    void skipPath(const std::string& path, bool isDirectory = true) const;

    // A full run with a fresh engine; answers the delegate once the run and
    // its main-queue group step are done.
    std::shared_ptr<RecordingSeparatorDelegate> runFullScan(const std::vector<std::string>& apps,
                                                            const std::vector<ScriptedAppsSearcher::BundleId>& bundleIds = {},
                                                            const std::vector<std::string>& skippedRemains = {});
    // A partial run on the current engine.
    std::shared_ptr<RecordingSeparatorDelegate> runPartialScan(const std::vector<std::string>& paths);

    // The entry of the identifier, or nothing.
    static const DeliveredEntry* entryFor(const RecordingSeparatorDelegate& delegate, const std::string& identifier);
    // How many delivered entries list the path.
    static int timesDelivered(const RecordingSeparatorDelegate& delegate, const std::string& path);
    std::set<std::string> systemPaths() const;
    std::set<std::string> unplacedPaths() const;

    std::shared_ptr<DependenciesTreeSeparator> engine;
    std::shared_ptr<platform::DispatchQueue> queue;

private:
    std::shared_ptr<RecordingSeparatorDelegate> waitFor(const std::shared_ptr<RecordingSeparatorDelegate>& delegate);
};
