#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "extensions/ExtScanner.h"

class ExtGroupWithSpotlightSearch;

// Finds a group's files: a fast look at the top level of a few folders on a
// background queue, then a metadata query by file name over the whole disk,
// whose results keep coming after the scan has completed. Everything it
// finds belongs to the refresh it was made for.
class ExtScannerBySpotlight final : public ExtScanner {
public:
    ExtScannerBySpotlight(const std::shared_ptr<ExtGroupWithSpotlightSearch>& group, uint64_t refresh);

    void startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                             std::function<void()> completion) override;
    void scanWithCompletion(std::function<void()> completion);
    void findItemsInFolders();
    void findItemsInFolderAtPath(const std::string& folder);
    // Main thread: starts the query, whose results arrive later.
    void findItemsUsingSpotlight();
    std::vector<std::string> buildSearchFolders() const { return {"/"}; }
    void createItemsWithPathsBySpotlight(const std::vector<std::string>& paths);

    std::shared_ptr<ExtGroupWithSpotlightSearch> spotlightSearchDelegate() const { return m_spotlightSearchDelegate.lock(); }

    // Tests: the longest the query may take (seconds).
    static void setQueryTimeLimitForTesting(double seconds);

private:
    std::weak_ptr<ExtScannerDelegate> m_delegate;
    std::weak_ptr<ExtGroupWithSpotlightSearch> m_spotlightSearchDelegate;
    uint64_t m_refresh;
};
