#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"

// A group whose items a file search finds: a fast look into a few folders,
// then a metadata query over the whole disk. Its items take no service
// files. The items created during one refresh are remembered by path, so
// that a file found twice is one item; they belong to that refresh alone,
// and what an earlier refresh finds late adds nothing.
class ExtGroupWithSpotlightSearch : public GenericExtGroup {
public:
    using GenericExtGroup::GenericExtGroup;
    void updateDependenciesOfAllItems() override {}
    void clearContent() override;

    // What the search looks for; the base group looks for nothing.
    virtual std::vector<std::string> pathsOfFoldersForFastScan() const { return {}; }
    virtual std::optional<std::string> spotlightQueryString() const { return std::nullopt; }
    virtual bool isCanBuildItemWithFileNameDuringFastScan(const std::string&) const { return false; }
    virtual bool isCanBuildItemWithPathDuringSpotlightScan(const std::string&) const { return false; }
    // A new item for the path (any thread); none from the base group.
    virtual std::shared_ptr<GenericExtItem> buildItemWithContentPath(const std::string&) { return nullptr; }

    // The item of the current refresh for the path: the one created before,
    // or a new one, which then joins the group on the main queue. Any thread.
    std::shared_ptr<GenericExtItem> addItemWithContentPath(const std::optional<std::string>& path);
    // The same for the refresh that the token names; nothing once another
    // refresh has begun.
    std::shared_ptr<GenericExtItem> addItemWithContentPathForRefresh(const std::optional<std::string>& path,
                                                                    uint64_t refresh);
    std::shared_ptr<GenericExtItem> findCreatedItemByPath(const std::string& path) const;
    // The current refresh's token.
    uint64_t currentRefresh() const;

    // A file dropped on the skip list: its item goes to the skipped items.
    // NO for a file of another kind.
    bool addToSkipListItemWithPath(const std::string& path);

protected:
    std::shared_ptr<ExtScanner> buildScanner() override;

private:
    mutable std::mutex m_createdMutex;
    uint64_t m_refresh = 0;
    std::map<std::string, std::shared_ptr<GenericExtItem>> m_createdItemsByPaths;
};
