#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "leftovers/AppsContainer.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

class BaseAppItem;

// What a recommendation carries, by type: 0 (turn on Trash monitoring)
// nothing; 1 (applications in the Trash) "AppItemsInTrash", a
// std::vector<std::shared_ptr<BaseAppItem>>, and "TotalSize", a uint64_t of
// bytes; 2 (large remains) "LeftoversSize", a uint64_t of bytes.
using RecommendationInfo = platform::UserInfo;
inline constexpr std::string_view kRecommendationAppItemsInTrashKey = "AppItemsInTrash";
inline constexpr std::string_view kRecommendationTotalSizeKey = "TotalSize";
inline constexpr std::string_view kRecommendationLeftoversSizeKey = "LeftoversSize";

// Who is told of a due recommendation (the main window's bottom bar). The
// manager holds it weakly: a listener that is destroyed is no longer told.
class RecommendationListener {
public:
    RecommendationListener() : m_alive(std::make_shared<RecommendationListener*>(this)) {}
    RecommendationListener(const RecommendationListener&) = delete;
    RecommendationListener& operator=(const RecommendationListener&) = delete;
    virtual ~RecommendationListener() = default;

    virtual void showAlertButtonForRecommendationTypeWithSomeInfo(int32_t type, const RecommendationInfo& info) = 0;

    // Expires when the listener is destroyed.
    std::weak_ptr<RecommendationListener*> weakReference() const { return m_alive; }

private:
    std::shared_ptr<RecommendationListener*> m_alive;
};

// Where the checks find the entries: the application catalogue's lists,
// unless a test puts its own.
class RecommendationsLists {
public:
    virtual ~RecommendationsLists() = default;
    // The applications list's entries whose executables all lie in the Trash.
    virtual std::vector<AppsContainerPtr> findAppItemsFullyInTrash() const;
    // Every entry of the remains list.
    virtual std::vector<AppsContainerPtr> leftovers() const;
};

// Decides, on a fixed rhythm, which recommendation is due and hands it to its
// listener: every attempt re-arms the next one 121 s later; nothing is offered
// at the first attempt of a run, nor within 120 s of the last attempt that
// started the wait (the first one, the end of a removal run, a closed popup).
// Recommendation one (type 0) while its button setting is on and Trash
// monitoring is off; two (type 1) when applications lie entirely in the Trash
// and a day has passed since it was last shown; three (type 2) when the remains
// total more than 1,000,000 bytes, are not on screen and a day has passed.
// Every time is read from the replaceable clock.
//
// Main thread only.
class RecommendationsManager {
public:
    static constexpr int32_t m_nTimeBetweenRecommendations = 120;
    static constexpr int32_t m_nTimeBetweenSameRecommendations = 86400;
    static constexpr uint64_t kLeftoversSizeThreshold = 1000000;

    static const std::shared_ptr<RecommendationsManager>& sharedManager();
    // A fresh manager (tests); delayed attempts of the old one do nothing.
    static void resetForTesting();

    RecommendationsManager();
    virtual ~RecommendationsManager();
    RecommendationsManager(const RecommendationsManager&) = delete;
    RecommendationsManager& operator=(const RecommendationsManager&) = delete;

    // One attempt with the listener, then the next one 121 s later.
    virtual void tryToShowRecommendationWithListener(RecommendationListener& listener);
    // The next attempt may offer at once.
    virtual void setLastRecommendationDateToPast();
    // A popup closed: the wait starts anew from now.
    virtual void someRecommendationProcessed();
    bool leftoversTabActive() const { return m_leftoversTabActive; }
    virtual void setLeftoversTabActive(bool active) { m_leftoversTabActive = active; }

    bool doWeNeedToShowRecommendationOne();
    bool doWeNeedToShowRecommendationTwo();
    bool doWeNeedToShowRecommendationThree();

    const std::optional<platform::TimePoint>& lastProcessedRecommendationDate() const {
        return m_lastProcessedRecommendationDate;
    }
    const std::vector<std::shared_ptr<BaseAppItem>>& appItemsInTrash() const { return m_arrAppItemsInTrash; }
    uint64_t appItemsInTrashTotalSize() const { return m_nAppItemsInTrashTotalSize; }
    uint64_t leftoversSize() const { return m_leftoversSize; }

    void setLists(std::shared_ptr<const RecommendationsLists> lists) { m_lists = std::move(lists); }

private:
    void scheduleNextAttempt();
    void cancelPendingAttempt();
    void runScheduledAttempt();
    static double secondsSince(platform::TimePoint date);

    std::optional<platform::TimePoint> m_lastProcessedRecommendationDate;
    std::weak_ptr<RecommendationListener*> m_pListener;
    std::vector<std::shared_ptr<BaseAppItem>> m_arrAppItemsInTrash;
    uint64_t m_nAppItemsInTrashTotalSize = 0;
    uint64_t m_leftoversSize = 0;
    bool m_leftoversTabActive = false;
    platform::CancelToken m_pendingAttempt;
    std::shared_ptr<const RecommendationsLists> m_lists;
    // Lets delayed attempts tell that their manager is gone.
    std::shared_ptr<RecommendationsManager*> m_alive;
};
