/*
 * Tests how AppNotification posts notifications on the default platform notification center and
 * reads them back. The first test drives a manual clock and the main queue to check coalescing: a
 * burst of selection-change requests gives one marker call and then one post, a fixed period after
 * the first request. The other tests catch each posted notification with a catch-all Posted
 * observer. They check that every getter answers only for its own notification kind and value
 * type, and gives zero or nullopt otherwise.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AppNotification.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

namespace {

// Every notification posted while it lives, in order.
struct Posted {
    std::vector<platform::Notification> all;
    // The empty name subscribes to every notification name. The lambda captures this, so posts
    // land in this object's vector, and the member token lives exactly as long as the object.
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        "", [this](const platform::Notification& n) { all.push_back(n); });
    // EXPECT_EQ only records a failure, so at(0) is what stops the test, by throwing out_of_range,
    // when nothing was posted.
    const platform::Notification& only() {
        EXPECT_EQ(all.size(), 1u);
        return all.at(0);
    }
};

}  // namespace

TEST(AppNotification, ABurstOfSelectionChangesGivesOneNotificationPerPeriod) {
    auto clock = std::make_shared<platform::ManualClock>();
    platform::setClock(clock);
    const auto start = clock->now();
    // Sets the clock to start + t seconds, in the clock's own duration, then drains the main queue
    // so a delayed post that became due runs before the next check.
    auto at = [&](double t) {
        clock->set(start + std::chrono::duration_cast<platform::TimePoint::duration>(platform::Seconds(t)));
        platform::drainMainQueue();
    };
    std::vector<std::string> order;
    // The hook puts "mark" in the same vector as the posts, which shows that the marker runs just
    // before each post.
    AppNotification::setSelectionSummaryMarker([&] { order.push_back("mark"); });
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kItemSelectionChangedNotificationName), [&](const platform::Notification& n) {
            EXPECT_EQ(n.object, nullptr);
            EXPECT_TRUE(n.userInfo.empty());
            order.push_back("post");
        });

    for (int i = 0; i < 50; ++i) {
        // The last of the fifty requests comes at 0.0196 s.
        at(i * 0.0004);  // 50 changes within 20 ms
        AppNotification::CreateItemSelectionChangedNotification();
    }
    at(0.099);
    EXPECT_TRUE(order.empty());
    // The period counts from the first request: at 0.099 nothing has run, and at 0.1 there is one
    // mark and one post. Counting from the last request would delay them to 0.1196.
    at(0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"mark", "post"}));

    // A lone request at 0.3 opens a new period, so nothing more happens at 0.35 and the second
    // pair comes at 0.4.
    at(0.3);
    AppNotification::CreateItemSelectionChangedNotification();
    at(0.35);
    EXPECT_EQ(order.size(), 2u);
    at(0.4);
    EXPECT_EQ(order, (std::vector<std::string>{"mark", "post", "mark", "post"}));

    // Clears the global hook and clock so they do not carry into other tests.
    AppNotification::setSelectionSummaryMarker(nullptr);
    platform::setClock(nullptr);
}

TEST(AppNotification, KeyCodesAreReadOnlyFromTheirOwnKindOfNotification) {
    struct Case {
        std::function<void()> post;
        uint16_t keyCode, extKeyCode;
    };
    // 53 is read only by the key-pressed getter, and 65535 (the largest uint16_t) only by the
    // extended one. A key-pressed notification without a code, and one of another kind, give 0
    // from both getters.
    const std::vector<Case> cases = {
        {[] { AppNotification::CreateKeyPressedNotificationWithCode(53); }, 53, 0},
        {[] { AppNotification::CreateExtKeyPressedNotificationWithCode(65535); }, 0, 65535},
        {[] { AppNotification::CreateNotificationWithName(kKeyPressedNotificationName); }, 0, 0},
        {[] { AppNotification::CreateCantDeleteApplicationNotificationWithPath("/Applications/Editor.app"); }, 0, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Posted posted;
        cases[i].post();
        const auto& n = posted.only();
        EXPECT_EQ(AppNotification::GetKeyCodeFromNotification(n), cases[i].keyCode) << "case " << i;
        EXPECT_EQ(AppNotification::GetExtKeyCodeFromNotification(n), cases[i].extKeyCode) << "case " << i;
    }
}

TEST(AppNotification, UserInformationIsReadBackOnlyWhenItHasTheRightKind) {
    {
        Posted posted;
        AppNotification::CreateCantDeleteApplicationNotificationWithPath("/Applications/Editor.app");
        EXPECT_EQ(posted.only().name, "CantDeleteApplicationNotificationName");
        EXPECT_EQ(AppNotification::GetPathFromCantDeleteApplicationNotification(posted.only()),
                  "/Applications/Editor.app");
    }
    // The right name and key but an integer value: the getter checks the value's type, not just
    // its key.
    platform::Notification number{std::string(kCantDeleteApplicationNotificationName), nullptr,
                                  {{std::string(kCantDeleteApplicationNotificationPathKey), 42}}};
    EXPECT_EQ(AppNotification::GetPathFromCantDeleteApplicationNotification(number), std::nullopt);

    {
        Posted posted;
        // A missing error posts nothing at all.
        AppNotification::CreateShowGrantAccessToControlAppErrorNotificationWithError(std::nullopt);
        EXPECT_TRUE(posted.all.empty());
        AppNotification::CreateShowGrantAccessToControlAppErrorNotificationWithError(
            platform::Error{"com.quorvel.bashtask", -1743, "Not authorized", nullptr});
        auto error = AppNotification::GetErrorFromGrantAccessToControlAppErrorNotification(posted.only());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, -1743);
        EXPECT_EQ(AppNotification::GetErrorFromGrantAccessToControlAppErrorNotification(number), std::nullopt);
    }
}
