// The program's badges of the remains and extensions tabs read the trackers'
// results, and saving them as the category switch does writes the files.
#include <gtest/gtest.h>

#include "ScanTestSupport.h"
#include "catalogue/AppsListManager.h"
#include "extensions/ExtManager.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "pro/NewestItemsServices.h"
#include "shell/ShellServices.h"
#include "tracking/ContentTrackerManager.h"

namespace {

class NewestItemsServicesTest : public ScanFixture {
protected:
    void SetUp() override {
        ScanFixture::SetUp();
        // Each test starts from fresh tracker and extension singletons, so counts from an earlier
        // test cannot leak into this one.
        ContentTrackerManager::resetForTesting();
        ExtManager::resetForTesting();
    }
    void TearDown() override {
        // Waits, with a limit of 20, until the shared list manager stops scanning, so that the
        // resets below never run under a scan still in progress.
        platform::runMainQueueUntil([] { return !AppsListManager::GetInstance().isScanning(); }, 20);
        ContentTrackerManager::resetForTesting();
        ExtManager::resetForTesting();
        ShellServices::resetForTesting();
        ScanFixture::TearDown();
    }
};

TEST_F(NewestItemsServicesTest, TheRemainsBadgeCountsAFirstScanAndOpeningTheTabStoresIt) {
    for (const std::string id : {"org.alphaco.Alpha", "net.betasoft.Beta", "io.gammaware.Gamma"}) {
        writeFile(home + "/Library/Preferences/" + id + ".plist");
        writeFile(home + "/Library/Containers/" + id + "/Data/file");
    }
    // The extension manager is made before the services are installed and the scan runs.
    ExtManager::sharedManager();
    installNewestItemsServices();
    ASSERT_TRUE(runFullScan());
    auto& services = ShellServices::shared();
    // Three seeded identifiers, each with a preferences file and a container, give a count of 3.
    EXPECT_EQ(services.leftoversCounter->countOfNewestItems(), 3);

    services.remainsContentInfo->saveContent();
    services.leftoversCounter->resetCountOfNewestItems();
    services.extensionsContentInfo->saveContent();
    // Saving is checked only after the tracking queue has drained.
    ContentTrackerManager::sharedInstance().waitForTrackingQueueForTesting();
    EXPECT_EQ(services.leftoversCounter->countOfNewestItems(), 0);
    const std::string folder = home + "/Library/Application Support/com.quorvel.Brisqo-Pro/ContentInfo";
    auto remains = platform::readPropertyListDictionary(folder + "/remains.dat");
    ASSERT_TRUE(remains);
    ASSERT_TRUE(platform::plistArray(*remains, "content"));
    // One content entry for each of the three seeded identifiers.
    EXPECT_EQ(platform::plistArray(*remains, "content")->size(), 3u);
    EXPECT_TRUE(platform::readPropertyListDictionary(folder + "/extensions.dat"));
}

}  // namespace
