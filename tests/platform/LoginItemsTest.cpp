/*
 * Tests the session login item list, which is kept as a property list file under a temporary root,
 * and the separate list of registered helpers. Each test writes files through the fixture's
 * TempRoot, calls the platform functions, and then checks two things: the items that
 * sessionLoginItemsSnapshot returns, and the raw file as readPropertyListDictionary reads it.
 * insertSessionLoginItem returns a number, and removeSessionLoginItem later takes that number. A
 * file that cannot be parsed, or that has the wrong shape, makes every call fail and is left byte
 * for byte as it was.
 */
#include <gtest/gtest.h>

#include "platform/FileManager.h"
#include "platform/LoginItems.h"
#include "platform/PropertyList.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

// gtest builds a new fixture for each TEST_F, so each test starts from its own TempRoot with no
// login item files in it.
class LoginItemsTest : public ::testing::Test {
protected:
    TempRoot root;
};

}  // namespace

TEST_F(LoginItemsTest, RoundTripThroughTheDocumentedFile) {
    // Only Editor.app gets an Info.plist; Gone.app is never written, which is why its resolvedPath
    // is checked as nullopt further down.
    root.write("/Applications/Editor.app/Contents/Info.plist", "<plist><dict/></plist>");
    EXPECT_EQ(sessionLoginItemsFile(), "/Users/tester/Library/Preferences/com.apple.loginitems.plist");
    // A missing file counts as an empty list and is not an error, unlike the unreadable file in
    // the third test.
    auto empty = sessionLoginItemsSnapshot();  // no file: an empty list
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());

    auto editor = insertSessionLoginItem("/Applications/Editor.app");
    // The second argument sets the display name; Editor.app, inserted without one, shows its last
    // path component instead.
    auto gone = insertSessionLoginItem("/Applications/Gone.app", std::string("Gone Helper"));
    ASSERT_TRUE(editor.ok() && gone.ok());
    EXPECT_NE(*editor, *gone);

    auto items = sessionLoginItemsSnapshot();
    ASSERT_TRUE(items.ok());
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].uniqueID, *editor);
    EXPECT_EQ((*items)[0].displayName, "Editor.app");
    EXPECT_EQ((*items)[0].resolvedPath, "/Applications/Editor.app");
    EXPECT_EQ((*items)[1].displayName, "Gone Helper");
    EXPECT_EQ((*items)[1].resolvedPath, std::nullopt);  // nothing there

    // The file has the documented shape.
    auto file = readPropertyListDictionary(sessionLoginItemsFile());
    ASSERT_TRUE(file);
    // The entries sit in the CustomListItems array inside the SessionItems dictionary; each entry
    // is a dictionary with Path, Name and ID, and ID matches the number that insertion returned.
    const PlistArray* list = plistArray(*plistDict(*file, "SessionItems"), "CustomListItems");
    ASSERT_TRUE(list && list->size() == 2);
    EXPECT_EQ(plistString(*(*list)[1].asDict(), "Path"), "/Applications/Gone.app");
    EXPECT_EQ(plistString(*(*list)[1].asDict(), "Name"), "Gone Helper");
    EXPECT_EQ(plistInteger(*(*list)[1].asDict(), "ID"), int64_t(*gone));

    // After Editor is removed, Gone keeps the number it was given, so numbers do not follow an
    // item's position in the list.
    ASSERT_TRUE(removeSessionLoginItem(*editor).ok());
    items = sessionLoginItemsSnapshot();
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].uniqueID, *gone);  // numbers survive changes
    auto missing = removeSessionLoginItem(*editor);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
}

// The hand-written entries carry no ID. The snapshot numbers the dictionary entries 1 and 2 in
// file order and skips the string entry between them; Timer, which has no Name, is shown as
// Timer.app.
TEST_F(LoginItemsTest, AHandWrittenListIsNumberedInOrderAndKeptWhole) {
    root.write("/Users/tester/Library/Preferences/com.apple.loginitems.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>SessionItems</key><dict><key>CustomListItems</key><array>"
               "<dict><key>Name</key><string>Sync</string><key>Path</key><string>/Applications/Sync.app</string>"
               "<key>Extra</key><string>kept</string></dict>"
               "<string>not an item</string>"
               "<dict><key>Path</key><string>/Applications/Timer.app</string></dict>"
               "</array></dict></dict></plist>\n");
    auto items = sessionLoginItemsSnapshot();
    ASSERT_TRUE(items.ok());
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].uniqueID, 1u);
    EXPECT_EQ((*items)[1].uniqueID, 2u);
    EXPECT_EQ((*items)[1].displayName, "Timer.app");

    // Inserting an item that is there already moves it to the end under its number.
    auto moved = insertSessionLoginItem("/Applications/Sync.app");
    ASSERT_TRUE(moved.ok());
    // Reinserting Sync returns the number it already had, 1, and the snapshot order becomes 2 then
    // 1, with its Name still Sync.
    EXPECT_EQ(*moved, 1u);
    items = sessionLoginItemsSnapshot();
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].uniqueID, 2u);
    EXPECT_EQ((*items)[1].uniqueID, 1u);
    EXPECT_EQ((*items)[1].displayName, "Sync");

    auto file = readPropertyListDictionary(sessionLoginItemsFile());
    const PlistArray* list = plistArray(*plistDict(*file, "SessionItems"), "CustomListItems");
    // Three entries remain: the string entry is still first, and the moved dictionary, now last,
    // still carries its Extra key, so the entry is moved whole rather than rebuilt.
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ(*(*list)[0].asString(), "not an item");
    EXPECT_EQ(plistString(*(*list)[2].asDict(), "Extra"), "kept");
}

// Snapshot, insert and remove all fail on a file that is not a property list, and readFile shows
// the file unchanged.
TEST_F(LoginItemsTest, AListItCannotReadIsNeitherShownNorOverwritten) {
    const std::string garbage = "this is not a property list";
    root.write("/Users/tester/Library/Preferences/com.apple.loginitems.plist", garbage);
    EXPECT_FALSE(sessionLoginItemsSnapshot().ok());
    EXPECT_FALSE(insertSessionLoginItem("/Applications/Editor.app").ok());
    EXPECT_FALSE(removeSessionLoginItem(1).ok());
    EXPECT_EQ(*readFile(sessionLoginItemsFile()), garbage);

    // A well-formed property list whose SessionItems is a string instead of a dictionary is
    // rejected the same way.
    root.write("/Users/tester/Library/Preferences/com.apple.loginitems.plist",
               "<plist version=\"1.0\"><dict><key>SessionItems</key><string>wrong</string></dict></plist>");
    EXPECT_FALSE(sessionLoginItemsSnapshot().ok());
    EXPECT_FALSE(insertSessionLoginItem("/Applications/Editor.app").ok());
}

// Helpers go to a separate file's EnabledLoginItems array; enabling twice leaves one entry there,
// and an empty identifier is refused.
TEST_F(LoginItemsTest, HelperRegistration) {
    EXPECT_FALSE(isLoginItemEnabled("com.quorvel.Brisqo-Pro-Helper"));
    EXPECT_TRUE(setLoginItemEnabled("com.quorvel.Brisqo-Pro-Helper", true));
    EXPECT_TRUE(setLoginItemEnabled("com.quorvel.Brisqo-Pro-Helper", true));  // once in the list
    EXPECT_TRUE(isLoginItemEnabled("com.quorvel.Brisqo-Pro-Helper"));
    EXPECT_EQ(plistArray(*readPropertyListDictionary("/Users/tester/Library/Preferences/com.apple.smloginitems.plist"),
                         "EnabledLoginItems")
                  ->size(),
              1u);
    EXPECT_TRUE(setLoginItemEnabled("com.quorvel.Brisqo-Pro-Helper", false));
    EXPECT_FALSE(isLoginItemEnabled("com.quorvel.Brisqo-Pro-Helper"));
    EXPECT_FALSE(setLoginItemEnabled("", true));
}
