#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/SimpleSizeCalculationTask.h"
#include "platform/Bundle.h"
#include "tracking/PathForRemove.h"

class SimpleRemainsInfo;

class SimpleRemainsInfoListener {
public:
    virtual ~SimpleRemainsInfoListener() = default;
    virtual void onSimpleRemainsInfoChanged(const std::shared_ptr<SimpleRemainsInfo>& info) = 0;
};

// What an application that landed in the Trash left in the user's Library
// (a fixed set of places named after its identifier and executable), and
// how much space it all takes, growing as sizes are measured.
class SimpleRemainsInfo : public SimpleSizeCalculationTaskListener,
                          public std::enable_shared_from_this<SimpleRemainsInfo> {
public:
    static constexpr double kSpotlightTimeLimit = 30.0;

    static std::shared_ptr<SimpleRemainsInfo> initWithBundleWithListener(
        const std::shared_ptr<platform::Bundle>& bundle, std::weak_ptr<SimpleRemainsInfoListener> listener);
    void addBundle(const std::shared_ptr<platform::Bundle>& bundle);
    void addRemoveObjectPathsToArray(std::vector<std::shared_ptr<PathForRemove>>& array) const;
    uint64_t getTotalSize() const { return m_totalSize; }
    void findRemains();
    const std::vector<std::shared_ptr<PathForRemove>>& remains() const { return m_remains; }
    const std::vector<std::shared_ptr<PathForRemove>>& applications() const { return m_apps; }

    void onSimpleSizeCalculationTaskComplete(const std::shared_ptr<SimpleSizeCalculationTask>& task) override;

    // Runs `ok` later (on the main queue) only when no other copy of the
    // application is installed in /Applications or the user's Applications.
    static void calculateIsCanShowNotificationForBundleWithIDWithOkBlock(const std::string& bundleId,
                                                                         std::function<void()> ok);
    // The metadata predicate of that test, the identifier quoted.
    static std::string otherCopyPredicate(std::string_view bundleId);

private:
    void addFileWithSubPath(std::string_view folder, const std::optional<std::string>& name, std::string_view ext,
                            int type);
    void addPathInSubFolderWithPrefixSuffix(std::string_view folder, const std::optional<std::string>& prefix,
                                            std::string_view suffix, int type);
    void addPath(const std::string& path, int type);
    void addSizeOfPath(const std::string& path);

    std::weak_ptr<SimpleRemainsInfoListener> m_listener;
    std::optional<std::string> m_bundleId;
    std::optional<std::string> m_name;
    std::string m_home;
    std::vector<std::shared_ptr<PathForRemove>> m_apps;
    std::vector<std::shared_ptr<PathForRemove>> m_remains;
    uint64_t m_totalSize = 0;
};
