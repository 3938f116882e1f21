#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "leftovers/GroupsTreeManager.h"

class AppsGroupInfo;
class KnowledgeBaseSnapshot;
class SeparatedBundleItem;

// The application groups of one separation run: a bundle lying in a folder
// directly inside /Applications or the user's Applications folder belongs to
// that folder's group; any other bundle to the knowledge-base group of its
// domain. A new tree is made for every run; it is filled on the run's work
// queue and read on the main queue once the run has placed every file.
class BundleGroupTree {
public:
    // The bundles registered so far and, per domain, its knowledge-base group.
    class BundlesTreeManager {
    public:
        struct BundleTreeInfo {
            std::optional<std::string> xmlGroupId;
        };

        // Registers the bundle (each object once); its domain's record starts empty.
        void addSeparatedBundle(const std::shared_ptr<SeparatedBundleItem>& item);
        BundleTreeInfo* bundleInfoForBundleId(const std::string& uniqueIdentifier);
        const BundleTreeInfo* bundleInfoForBundleId(const std::string& uniqueIdentifier) const;
        const std::vector<std::shared_ptr<SeparatedBundleItem>>& allItems() const { return _bundlesWithGroups; }

    private:
        std::vector<std::shared_ptr<SeparatedBundleItem>> _bundlesWithGroups;
        std::map<std::string, BundleTreeInfo> bundleInfoForBundleId_;
    };

    // The knowledge base the run reads; the current one when none is given.
    explicit BundleGroupTree(std::shared_ptr<const KnowledgeBaseSnapshot> knowledge = nullptr);

    // Registers one bundle the run placed on a domain.
    void addItem(const std::shared_ptr<SeparatedBundleItem>& item);
    // Puts every registered bundle into its group, then offers each entry
    // directly inside a group's folder to the group. Entries at or below a
    // skipped path (see setSkipPathTester) are recorded as skipped paths of
    // the group instead, so they are never offered for removal.
    void distributeApps();
    // Drops the group of /Applications/Utilities, then calls the block for
    // every group.
    void iterateOverRecordsWithBlock(const std::function<void(const std::shared_ptr<AppsGroupInfo>&)>& block);
    std::shared_ptr<AppsGroupInfo> groupTreeInfoForBundleItem(const std::shared_ptr<SeparatedBundleItem>& item) const;
    std::shared_ptr<AppsGroupInfo> groupTreeInfoForGroupId(const std::string& groupId) const;

    // The folder directly inside an Applications folder that holds the bundle
    // (not necessarily directly); nothing for a bundle directly in one.
    std::optional<std::string> groupFolderPathForBundlePath(std::string_view bundlePath) const;
    std::optional<std::string> groupKeyForBundleItem(const SeparatedBundleItem& item) const;

    // How the run tells a path at or below the user's skip list.
    void setSkipPathTester(std::function<bool(const std::string&)> isSkipPath) { m_isSkipPath = std::move(isSkipPath); }

    const std::set<std::string>& brokenXmlGroupIDs() const { return m_brokenXmlGroupIDs; }

private:
    std::shared_ptr<const KnowledgeBaseSnapshot> m_knowledge;
    std::set<std::string> m_brokenXmlGroupIDs;
    BundlesTreeManager bundleManager;
    GroupsTreeManager groupManager;
    std::string userApplicationsPath;
    std::string userApplicationsPathWithSlash;
    std::function<bool(const std::string&)> m_isSkipPath;
};
