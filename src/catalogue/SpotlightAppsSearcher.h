#pragma once

#include <memory>
#include <string>
#include <vector>

class SpotlightAppsSearcherDelegate {
public:
    virtual ~SpotlightAppsSearcherDelegate() = default;
    virtual bool isCanSearchInHomeFolder() = 0;
    // On the main thread, once, with every application path the index gave
    // (possibly none).
    virtual void onSpotlightAppsSearcherDoneWithPaths(const std::vector<std::string>& paths) = 0;
};

// The first stage of the application search: one metadata query for names
// ending in ".app" inside the accessible scan locations. The sizes the index
// reports for bundles over 1 MiB are handed to the size calculator, which
// then does not measure those bundles again.
class SpotlightAppsSearcher {
public:
    // Keeps the delegate weakly; the query starts on the main queue and its
    // result arrives there. Returns at once.
    void findAppsWithDelegate(const std::shared_ptr<SpotlightAppsSearcherDelegate>& delegate);

    static constexpr const char* kQueryFormat = "kMDItemFSName ENDSWITH '.app'";
    // Bundles larger than this many bytes have their size cached.
    static constexpr uint64_t kCachedSizeThreshold = 1048576;

private:
    std::weak_ptr<SpotlightAppsSearcherDelegate> m_pDelegate;
};
