// A file several installed applications match belongs to all of them: a
// vendor's shared folder stays with the applications below the vendor when an
// application with the vendor's own identifier is installed too, and a name
// holding two identifiers is shared whichever comes first.
#include <gtest/gtest.h>

#include <string>

#include "SeparationTestSupport.h"

namespace {

const char* const kSections = R"(
<rules>
  <rule path="~/Library/Preferences" deep="1"><f deep="1" type="file" group="preferences"/></rule>
  <rule path="~/Library/Group Containers" deep="1"><f deep="1" group="containers"/></rule>
</rules>
)";

class SharedVendorFilesTest : public SeparationRunFixture {
protected:
    std::string knowledgeBaseSections() const override { return kSections; }
    std::string home(const std::string& rest) const { return root.home() + rest; }

    bool lists(const RecordingSeparatorDelegate& delegate, const std::string& identifier, const std::string& path) const {
        const auto* entry = entryFor(delegate, identifier);
        return entry && entry->files.count(path) != 0;
    }
};

TEST_F(SharedVendorFilesTest, TheVendorsApplicationNeverTakesTheVendorsGroupContainerFromTheApplicationsBelowIt) {
    writeApp("/Applications/CloudCo.app", "com.cloudco", "CloudCo");
    writeApp("/Applications/Sync.app", "com.cloudco.sync", "Sync");
    writeApp("/Applications/Drive.app", "com.cloudco.drive", "Drive");
    const std::string container = home("/Library/Group Containers/QW12ER34TY.com.cloudco");
    const std::string vendorPrefs = home("/Library/Preferences/com.cloudco.plist");
    const std::string syncPrefs = home("/Library/Preferences/com.cloudco.sync.plist");
    root.write("~/Library/Group Containers/QW12ER34TY.com.cloudco/data");
    root.write("~/Library/Preferences/com.cloudco.plist");
    root.write("~/Library/Preferences/com.cloudco.sync.plist");

    // Sync alone: the container is Sync's.
    auto alone = runFullScan({"/Applications/Sync.app"});
    EXPECT_TRUE(lists(*alone, "bi:com.cloudco.sync", container));

    // With the vendor's application and a second one below it: every one of
    // them lists it; a name that begins with an identifier stays that
    // application's own.
    auto all = runFullScan({"/Applications/CloudCo.app", "/Applications/Sync.app", "/Applications/Drive.app"});
    for (const char* id : {"bi:com.cloudco", "bi:com.cloudco.sync", "bi:com.cloudco.drive"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(lists(*all, id, container));
        EXPECT_EQ(lists(*all, id, vendorPrefs), std::string(id) == "bi:com.cloudco");
        EXPECT_EQ(lists(*all, id, syncPrefs), std::string(id) == "bi:com.cloudco.sync");
    }
}

TEST_F(SharedVendorFilesTest, ANameHoldingTwoIdentifiersIsSharedWhicheverComesFirst) {
    writeApp("/Applications/Alpha.app", "com.alpha.app", "Alpha");
    writeApp("/Applications/Beta.app", "com.beta", "Beta");
    const std::string alphaFirst = home("/Library/Preferences/com.alpha.app.bridge.com.beta.plist");
    const std::string betaFirst = home("/Library/Preferences/com.beta.bridge.com.alpha.app.plist");
    root.write("~/Library/Preferences/com.alpha.app.bridge.com.beta.plist");
    root.write("~/Library/Preferences/com.beta.bridge.com.alpha.app.plist");
    auto delegate = runFullScan({"/Applications/Alpha.app", "/Applications/Beta.app"});
    for (const auto& path : {alphaFirst, betaFirst}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(lists(*delegate, "bi:com.alpha.app", path));
        EXPECT_TRUE(lists(*delegate, "bi:com.beta", path));
    }
}

}  // namespace
