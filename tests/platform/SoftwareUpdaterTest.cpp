/*
 * Checks that the shared updater keeps automatic checks on across a cycle reset, and that a manual
 * check, like a request for help, only returns a notice naming the program.
 */
#include <gtest/gtest.h>

#include "platform/SoftwareUpdater.h"

TEST(SoftwareUpdater, ChecksNeverLookForUpdatesAndNameTheProgram) {
    auto& updater = platform::SoftwareUpdater::sharedUpdater();
    updater.setAutomaticallyChecksForUpdates(true);
    // The updater is shared, so earlier resets may have happened; only the rise by one is checked.
    const int resets = updater.cycleResets();
    updater.resetUpdateCycle();
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_EQ(updater.cycleResets(), resets + 1);

    const auto notice = updater.checkForUpdates("Brisqo Pro");
    EXPECT_EQ(notice.title, "Updates come with your system");
    EXPECT_NE(notice.message.find("Brisqo Pro is updated by the system's package manager"), std::string::npos);
    EXPECT_EQ(notice.buttonTitle, "OK");
    EXPECT_EQ(platform::helpUnavailableNotice("Brisqo Pro").title, "Help isn't available for Brisqo Pro.");
}
