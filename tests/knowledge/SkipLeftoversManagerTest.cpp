/*
 * Tests that the skip list of leftovers, reached through the settings singleton, is saved to and
 * reloaded from the user defaults as an array of JSON texts. Every test runs between two resets
 * that rebuild the defaults and the settings store. A reset in the middle of a test stands for a
 * new launch and forces the manager to reload whatever synchronize stored. The tests cover
 * identifiers merged by their lowercased unique form, malformed stored elements, a stored value
 * that is not an array, and names or identifiers that are not valid UTF-8.
 */
#include "knowledge/SkipLeftoversManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/AppNotification.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/DomainCustomIdentifier.h"
#include "knowledge/DomainGroupIdentifier.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/UserDefaultsSettings.h"
#include "support/HostileNames.h"
#include "support/TempRoot.h"

using platform::PlistArray;
using platform::PlistValue;
using platform::UserDefaults;

namespace {

// The user-defaults key under which the manager stores its list.
constexpr const char* kKey = "KEY_skip_leftovers";

class SkipLeftoversManagerTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // A new launch: the settings store and its manager are made again from the user defaults.
    static void reset() {
        UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
    }
    // The manager always comes from the settings singleton, so after a reset it is a fresh one
    // loaded from the stored defaults.
    static SkipLeftoversManager& manager() { return UserDefaultsSettings::GetInstance().skipLeftoversManager(); }

    static std::vector<std::pair<std::string, std::string>> itemsOf(const SkipLeftoversManager& list) {
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& item : list.skipItems()) items.emplace_back(item.identifier(), item.name());
        return items;
    }

    TempRoot root;
};

using Items = std::vector<std::pair<std::string, std::string>>;

}  // namespace

TEST_F(SkipLeftoversManagerTest, SkippedLeftoversRoundTripThroughTheUserDefaults) {
    int notices = 0;
    // Counts each skip-list-changed notice posted during the test.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kSkipListChangedNotificationName), [&](const platform::Notification&) { ++notices; });

    // These two bundle IDs differ only in case and end up as one entry named B, the later name.
    // The custom app ID is lowercased into "c:old tool", and a null identifier adds nothing.
    manager().addDomainIdentifierWithName(DomainBundleIdentifier::initWithBundleId("com.Example.Editor"), "A");
    manager().addDomainIdentifierWithName(DomainBundleIdentifier::initWithBundleId("com.example.editor"), "B");
    manager().addDomainIdentifierWithName(DomainCustomIdentifier::initWithAppId("Old Tool"), "Old \"Tool\" é");
    manager().addDomainIdentifierWithName(nullptr, "nothing");
    // Nothing is stored before synchronize.
    EXPECT_FALSE(UserDefaults::standard().objectForKey(kKey).has_value());
    EXPECT_EQ(notices, 0);
    // A synchronize both writes the list and posts one notice.
    manager().synchronize();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(manager().buildListOfSkipUniqueIdentifiers(),
              (std::vector<std::string>{"bi:com.example.editor", "c:old tool"}));

    reset();
    EXPECT_EQ(itemsOf(manager()), (Items{{"bi:com.example.editor", "B"}, {"c:old tool", "Old \"Tool\" é"}}));
    auto domains = manager().buildListOfSkipDomainIdenfiers();
    ASSERT_EQ(domains.size(), 2u);
    EXPECT_EQ(domains[1]->uniqueIdentifier(), "c:old tool");

    // An item read back from its text removes the entry of its identifier.
    auto stored = SkipLeftoverItem::initWithStoredText(*SkipLeftoverItem("B", "bi:com.example.editor").storedText());
    ASSERT_TRUE(stored);
    manager().removeItem(*stored);
    manager().removeItem(SkipLeftoverItem("x", "bi:not.listed"));
    manager().synchronize();
    reset();
    EXPECT_EQ(itemsOf(manager()), (Items{{"c:old tool", "Old \"Tool\" é"}}));

    // An empty list is stored as an empty array, and still announced.
    manager().removeItem(SkipLeftoverItem("", "c:old tool"));
    manager().synchronize();
    EXPECT_EQ(UserDefaults::standard().arrayForKey(kKey), PlistArray{});
    // Three notices so far, one for each synchronize.
    EXPECT_EQ(notices, 3);
}

TEST_F(SkipLeftoversManagerTest, AMalformedStoredElementLosesOnlyItself) {
    // Of these nine elements, the expectation keeps only two. The editor entry keeps its first
    // position but takes the later name "Later", and "Extra" survives its unknown note field. The
    // non-JSON text, the number, the array, the object without an id, the one with a numeric count
    // and the one whose name byte is not UTF-8 are all dropped.
    UserDefaults::standard().setObject(
        kKey, PlistArray{
                  PlistValue(R"({"name":"Editor","id":"bi:com.example.editor"})"),
                  PlistValue("not json"),
                  PlistValue(int64_t(7)),
                  PlistValue(R"(["name","id"])"),
                  PlistValue(R"({"name":"No id"})"),
                  PlistValue(R"({"name":"Numbered","id":"bi:com.example.numbered","count":3})"),
                  PlistValue(R"({"name":"Extra","id":"bi:com.example.extra","note":"kept out"})"),
                  PlistValue(std::string("{\"name\":\"\xff\",\"id\":\"bi:com.example.bytes\"}")),
                  PlistValue(R"({"name":"Later","id":"bi:com.example.editor"})"),
              });
    reset();
    EXPECT_EQ(itemsOf(manager()), (Items{{"bi:com.example.editor", "Later"}, {"bi:com.example.extra", "Extra"}}));

    // The next synchronize stores the readable entries only.
    manager().synchronize();
    reset();
    // Writing after the reload leaves only the two readable elements in storage.
    EXPECT_EQ(UserDefaults::standard().arrayForKey(kKey)->size(), 2u);
    EXPECT_EQ(itemsOf(manager()), (Items{{"bi:com.example.editor", "Later"}, {"bi:com.example.extra", "Extra"}}));
}

TEST_F(SkipLeftoversManagerTest, AStoredValueThatIsNoArrayCountsAsAnEmptyList) {
    UserDefaults::standard().setObject(kKey, PlistValue("text"));
    reset();
    EXPECT_TRUE(manager().skipItems().empty());
}

TEST_F(SkipLeftoversManagerTest, AnIdentifierThatIsNotUtf8IsRefusedAndTheRestIsStillStored) {
    const auto& names = hostile::names();
    for (size_t i = 0; i < names.size(); ++i) {
        const auto& name = names[i];
        SCOPED_TRACE(name.what);
        // A name counts as valid when its raw bytes equal its shown form.
        const bool valid = name.bytes == name.shown;
        // An identifier keeps the bytes of the name it was made from.
        auto refused = manager().addDomainIdentifierWithName(DomainGroupIdentifier::initWithGroupId(name.bytes), "Suite");
        // A group identifier built from invalid bytes is refused with an error in the
        // SkipLeftovers domain, while a valid one is accepted.
        EXPECT_EQ(refused.ok(), valid);
        if (!valid) {
            EXPECT_EQ(refused.error().domain, "SkipLeftovers");
        }
        // A name is only shown.
        EXPECT_TRUE(manager().addDomainIdentifierWithName(
            DomainBundleIdentifier::initWithBundleId("com.example.n" + std::to_string(i)), name.bytes).ok());
    }
    manager().synchronize();
    reset();
    const auto items = itemsOf(manager());
    // Every bundle entry survives the reload, whatever the bytes of its name.
    EXPECT_EQ(items.size(), names.size() + 1);
    for (size_t i = 0; i < names.size(); ++i) {
        const auto id = "bi:com.example.n" + std::to_string(i);
        // Each bundle entry's name comes back as the shown form of its hostile name.
        EXPECT_NE(std::find(items.begin(), items.end(), std::make_pair(id, names[i].shown)), items.end()) << names[i].what;
    }
}
