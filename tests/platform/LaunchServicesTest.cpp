#include <gtest/gtest.h>

#include "platform/FileManager.h"
#include "platform/LaunchServices.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

class LaunchServicesTest : public ::testing::Test {
protected:
    void SetUp() override { invalidateLaunchServicesDatabase(); }
    void TearDown() override { invalidateLaunchServicesDatabase(); }

    void app(const std::string& path, const std::string& identifier) {
        root.write(path + "/Contents/Info.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleIdentifier</key><string>" +
                       identifier + "</string></dict></plist>\n");
    }

    TempRoot root;
};

}  // namespace

TEST_F(LaunchServicesTest, FindsEveryCopyOfAnIdentifierWithoutRegardToCase) {
    app("/Applications/Editor.app", "com.example.Editor");
    app("/Users/tester/Applications/Editor Old.app", "COM.EXAMPLE.editor");
    app("/Applications/Other.app", "com.example.Other");
    app("/Applications/Other.app/Contents/Library/LoginItems/EditorHelper.app", "com.example.Editor");

    // A login item an application carries is registered with it.
    EXPECT_EQ(applicationURLsForBundleIdentifier("com.example.EDITOR"),
              (std::vector<std::string>{"/Applications/Editor.app",
                                        "/Applications/Other.app/Contents/Library/LoginItems/EditorHelper.app",
                                        "/Users/tester/Applications/Editor Old.app"}));
    EXPECT_EQ(applicationURLsForBundleIdentifier("com.example.Other"),
              (std::vector<std::string>{"/Applications/Other.app"}));
    EXPECT_TRUE(applicationURLsForBundleIdentifier("com.example.Unknown").empty());
    EXPECT_TRUE(applicationURLsForBundleIdentifier("").empty());
}

TEST_F(LaunchServicesTest, KnowsWhatIsGoneAtOnceAndWhatIsNewAfterInvalidation) {
    app("/Applications/Editor.app", "com.example.Editor");
    app("/Applications/Player.app", "org.sample.Player");
    ASSERT_EQ(applicationURLsForBundleIdentifier("com.example.Editor").size(), 1u);

    ASSERT_TRUE(removeItem("/Applications/Editor.app").ok());
    app("/Applications/Player.app", "org.sample.Renamed");  // the identifier changed
    app("/Applications/New.app", "com.example.New");
    EXPECT_TRUE(applicationURLsForBundleIdentifier("com.example.Editor").empty());
    EXPECT_TRUE(applicationURLsForBundleIdentifier("org.sample.Player").empty());
    EXPECT_TRUE(applicationURLsForBundleIdentifier("com.example.New").empty());  // not registered yet

    invalidateLaunchServicesDatabase();
    EXPECT_EQ(applicationURLsForBundleIdentifier("com.example.New"),
              (std::vector<std::string>{"/Applications/New.app"}));
    EXPECT_EQ(applicationURLsForBundleIdentifier("org.sample.Renamed"),
              (std::vector<std::string>{"/Applications/Player.app"}));
}
