#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class AppDependencyItem;
class DepFileItem;
class SeparatedBundleItem;

// The description of one application group that a separation run gathers: a
// suite kept in one folder directly inside an Applications folder, or the
// applications the knowledge base names as one group. It holds the member
// bundles, the loose files of the folder that no application owns, and the
// paths that keep the folder from being removed as a whole.
//
// Filled on the scan's queue, read on the main queue afterwards; not locked.
class AppsGroupInfo {
public:
    // The folder path of a folder group, the knowledge-base group's
    // identifier of a knowledge-base group; the name shown.
    AppsGroupInfo(std::string uniqueIdentifier, std::string name);

    const std::string& uniqueIdentifier() const { return m_uniqueIdentifier; }
    const std::string& name() const { return m_name; }
    const std::optional<std::string>& groupPath() const { return m_groupPath; }
    void setGroupPath(std::optional<std::string> path) { m_groupPath = std::move(path); }
    const std::vector<std::shared_ptr<AppDependencyItem>>& filesFromFolderCombining() const {
        return m_filesFromFolderCombining;
    }
    void setFilesFromFolderCombining(std::vector<std::shared_ptr<AppDependencyItem>> files) {
        m_filesFromFolderCombining = std::move(files);
    }

    std::vector<std::shared_ptr<SeparatedBundleItem>> separatedBundles() const;
    const std::set<std::string>& skipBundles() const { return m_skipBundles; }
    const std::set<std::string>& systemBundles() const { return m_systemBundles; }

    // A skipped bundle adds its path to skipBundles, a system bundle to
    // systemBundles; any other joins the members.
    void addSeparatedBundle(const std::shared_ptr<SeparatedBundleItem>& item);
    // An entry directly inside the group's folder: combined as an
    // "Application Support" file of the group unless some entry already owns
    // it, it belongs to a system domain, it is skipped, or it is Finder's
    // metadata. The domain look-up runs on the main thread (waited for when
    // called elsewhere).
    void addCombinedFolderFileAtPath(const std::string& path);
    void addSkipPath(const std::string& path) { m_skipBundles.insert(path); }

    std::vector<std::shared_ptr<DepFileItem>> extraDependencies() const;
    void addExtraDependency(const std::shared_ptr<DepFileItem>& depItem);

private:
    std::string m_uniqueIdentifier;
    std::string m_name;
    std::optional<std::string> m_groupPath;
    std::vector<std::shared_ptr<AppDependencyItem>> m_filesFromFolderCombining;
    std::vector<std::shared_ptr<DepFileItem>> _extraDependencies;
    std::vector<std::shared_ptr<SeparatedBundleItem>> _bundles;
    std::set<std::string> m_skipBundles;
    std::set<std::string> m_systemBundles;
};
