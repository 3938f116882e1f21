/*
 * Exercises the extension skip list. It loads stored entries grouped by group identifier and folds
 * old installation groups into inst. It links live items to stored entries, writes the whole list
 * on each real change, and posts one change notice per change. FakeGroup records each item it is
 * told to move. FakeExtItem builds its unique identifier from its group's identifier and its path.
 * The fixture resets user defaults and settings around each test and counts posts of the
 * skip-list-changed notification in m_posts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/AppNotification.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/ExtSkipList.h"
#include "settings/UserDefaultsSettings.h"
#include "support/HostileNames.h"
#include "support/TempRoot.h"

namespace {

class FakeGroup : public ExtSkipItemGroup {
public:
    explicit FakeGroup(ExtGroupType type) : m_type(type) {}
    ExtGroupType type() const override { return m_type; }
    // Each call is kept so a test can count how often the list moved an item between live and
    // skipped.
    void updateSkippedItem(const std::shared_ptr<ExtSkipOriginalItem>& item) override { updated.push_back(item); }
    std::vector<std::shared_ptr<ExtSkipOriginalItem>> updated;

private:
    ExtGroupType m_type;
};

class FakeExtItem : public ExtSkipItemGenerator,
                    public ExtSkipOriginalItem,
                    public std::enable_shared_from_this<FakeExtItem> {
public:
    FakeExtItem(std::shared_ptr<FakeGroup> group, std::string path) : m_group(std::move(group)), m_path(std::move(path)) {}
    // shared_from_this requires the item to be owned by a shared_ptr, so every FakeExtItem is made
    // with make_shared.
    std::shared_ptr<ExtSkipOriginalItem> skipItemOriginalItem() override { return shared_from_this(); }
    std::shared_ptr<ExtSkipItem> generateSkipItem() override { return ExtSkipItem::initWithGenerator(shared_from_this()); }
    std::optional<std::string> skipItemUniqueIdentifier() override {
        // The dereference assumes the type has an identifier and the group is still alive; for
        // example, a LaunchAgents group and path /a give 1la:/a.
        return *ExtSkipList::convertGroupIdentifierFromGroupType(extGroup()->type()) + ":" + m_path;
    }
    std::any skipItemIcon() override { return {}; }
    std::optional<std::string> skipItemDisplayName() override { return "Agent"; }
    std::optional<std::string> skipItemPath() override { return m_path; }
    std::shared_ptr<ExtSkipItemGroup> extGroup() const override { return m_group.lock(); }

private:
    // The group keeps the items it was told about; an item only points back.
    std::weak_ptr<FakeGroup> m_group;
    std::string m_path;
};

// These four keys are the ones info() returns, so stored lists and expected lists compare equal.
platform::PlistDict entry(const std::string& group, const std::string& unique, const std::string& path) {
    return {{"groupId", group}, {"uniqueIdentifier", unique}, {"displayName", "X"}, {"path", path}};
}

class ExtSkipListTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
        // The token must not outlive the fixture; resetting it in TearDown stops the lambda from
        // touching m_posts after the test is gone.
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(AppNotification::SkipListChangedNotificationName()), [this](const auto&) { ++m_posts; });
    }
    void TearDown() override {
        m_token.reset();
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
    }
    static std::optional<platform::PlistDict> storedList() {
        // A new UserDefaults on the same domain rereads what reached the store, not the in-memory
        // standard instance.
        return platform::UserDefaults(platform::UserDefaults::standard().domain()).dictionaryForKey("KEY_skip_extensions");
    }

    TempRoot m_root;
    platform::ObserverToken m_token;
    int m_posts = 0;
};

}  // namespace

TEST_F(ExtSkipListTest, OldInstallationGroupsFoldIntoInstOnLoadWithoutWriting) {
    // 7mi and 8ii are old installation groups. 1la holds one good entry and one value that is not
    // a dictionary. zz is an unknown group.
    platform::PlistDict stored{
        {"7mi", platform::PlistArray{entry("7mi", "7mi:/Users/tester/Downloads/a.pkg", "/Users/tester/Downloads/a.pkg")}},
        {"8ii", platform::PlistArray{entry("8ii", "8ii:/Users/tester/b.ipa", "/Users/tester/b.ipa")}},
        {"1la", platform::PlistArray{entry("1la", "1la:/Library/LaunchAgents/x.plist", "/Library/LaunchAgents/x.plist"),
                                     platform::PlistValue("not an entry")}},
        {"zz", platform::PlistArray{entry("zz", "zz:/y", "/y")}},
    };
    platform::UserDefaults::standard().setObject("KEY_skip_extensions", stored);

    ExtSkipList list;
    EXPECT_EQ(m_posts, 0);
    // Folding happens in memory only: the stored dictionary stays equal to what was written.
    EXPECT_EQ(storedList(), stored);  // loading writes nothing
    // 7mi and 8ii both become inst, zz is dropped, and the string in 1la is skipped, leaving these
    // two groups.
    EXPECT_EQ(list.groupIdentifiersWithItems(), (std::vector<std::string>{"1la", "inst"}));
    auto inst = list.itemsForGroupIdentifier("inst");
    ASSERT_TRUE(inst);
    ASSERT_EQ(inst->size(), 2u);
    // The prefix of each unique identifier is rewritten to inst while its path is kept.
    EXPECT_EQ((*inst)[0]->uniqueIdentifier(), "inst:/Users/tester/Downloads/a.pkg");
    EXPECT_EQ((*inst)[0]->groupIdentifier(), "inst");
    EXPECT_EQ((*inst)[1]->uniqueIdentifier(), "inst:/Users/tester/b.ipa");
    // A loaded entry has no live item until one is added for it.
    EXPECT_FALSE((*inst)[0]->skipItemGenerator());

    // The first change rewrites the list without the old and unknown groups.
    list.removeSkipItem((*inst)[1]);
    auto rewritten = storedList();
    ASSERT_TRUE(rewritten);
    EXPECT_FALSE(rewritten->count("7mi") || rewritten->count("8ii") || rewritten->count("zz"));
    EXPECT_EQ(*(*rewritten)["inst"].asArray(), (platform::PlistArray{(*inst)[0]->info()}));
    EXPECT_EQ(list.itemsForGroupIdentifier("inst")->size(), 1u);
    EXPECT_EQ(m_posts, 1);
}

TEST_F(ExtSkipListTest, AddingRelinksKnownEntriesAndMovesTheLiveItem) {
    auto group = std::make_shared<FakeGroup>(ExtGroupTypeBrowserExtensions);
    auto agents = std::make_shared<FakeGroup>(ExtGroupTypeLaunchAgents);
    auto plugin = std::make_shared<FakeExtItem>(group, "/p");
    auto agent = std::make_shared<FakeExtItem>(agents, "/a");
    ExtSkipList list;
    EXPECT_FALSE(list.containsItem(plugin));

    list.addExtItem(plugin);
    list.addExtItem(agent);
    EXPECT_TRUE(list.containsItem(plugin));
    EXPECT_EQ(group->updated.size(), 1u);  // the group moves its item to the skipped ones
    EXPECT_EQ(m_posts, 2);
    // Each item lands in the group named from its type: LaunchAgents gives 1la and
    // BrowserExtensions gives 9bp.
    EXPECT_EQ(list.groupIdentifiersWithItems(), (std::vector<std::string>{"1la", "9bp"}));
    EXPECT_EQ(list.itemsForGroupIdentifier("9bp")->front()->info(),
              (platform::PlistDict{{"groupId", "9bp"}, {"uniqueIdentifier", "9bp:/p"}, {"displayName", "Agent"}, {"path", "/p"}}));

    // Listed already: only the live item changes; nothing written or posted.
    auto again = std::make_shared<FakeExtItem>(group, "/p");
    // This item has the same unique identifier as plugin, 9bp:/p, so the existing entry is
    // relinked instead of added again.
    list.addExtItem(again);
    EXPECT_EQ(m_posts, 2);
    EXPECT_EQ(list.itemsForGroupIdentifier("9bp")->front()->skipItemGenerator(), again);

    // Removing by again also clears plugin's entry, since both share one unique identifier. The
    // group is told a second time.
    list.removeExtItem(again);
    EXPECT_FALSE(list.containsItem(plugin));
    EXPECT_EQ(list.groupIdentifiersWithItems(), (std::vector<std::string>{"1la"}));
    EXPECT_EQ(group->updated.size(), 2u);
    EXPECT_EQ(m_posts, 3);
}

TEST(ExtSkipList, GroupIdentifiers) {
    // Each type number maps to one identifier in both directions. Type 8 has no identifier, and an
    // old or missing identifier maps to ExtGroupTypeNone.
    const std::pair<uint64_t, const char*> table[] = {{0, "1la"}, {1, "2li"}, {2, "3ip"}, {3, "4w"},
                                                      {4, "5ss"}, {5, "9bp"}, {6, "6pp"}, {7, "inst"}};
    for (const auto& [type, identifier] : table) {
        EXPECT_EQ(ExtSkipList::convertGroupIdentifierFromGroupType(type), identifier);
        EXPECT_EQ(ExtSkipList::convertGroupTypeFromGroupIdentifier(std::string(identifier)), type);
    }
    EXPECT_FALSE(ExtSkipList::convertGroupIdentifierFromGroupType(8));
    EXPECT_EQ(ExtSkipList::convertGroupTypeFromGroupIdentifier(std::string("7mi")), ExtGroupTypeNone);
    EXPECT_EQ(ExtSkipList::convertGroupTypeFromGroupIdentifier(std::nullopt), ExtGroupTypeNone);
}

TEST(ExtSkipItem, IconFromTheLiveItemElseFromTheGroup) {
    auto loaded = ExtSkipItem::initWithInfo(entry("5ss", "5ss:/s", "/s"));
    // The icon provider is static state shared by all tests, so it is cleared both before and
    // after use.
    ExtSkipItem::setIconNameForTypeProvider(nullptr);
    EXPECT_FALSE(loaded->icon());
    ExtSkipItem::setIconNameForTypeProvider([](ExtGroupType type) -> std::optional<std::string> {
        return type == ExtGroupTypeScreenSavers ? std::optional<std::string>("ext_screensaver_icon") : std::nullopt;
    });
    auto icon = loaded->icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->imageName, "ext_screensaver_icon");
    // An unknown group identifier gives no icon.
    EXPECT_FALSE(ExtSkipItem::initWithInfo(entry("zz", "zz:/s", "/s"))->icon());
    ExtSkipItem::setIconNameForTypeProvider(nullptr);
}

TEST_F(ExtSkipListTest, AnEntryWhosePathIsNotUtf8IsRefusedAndTheListStillSaves) {
    auto agents = std::make_shared<FakeGroup>(ExtGroupTypeLaunchAgents);
    ExtSkipList list;
    for (const auto& name : hostile::names()) {
        SCOPED_TRACE(name.what);
        // Names whose shown form equals their bytes are expected to be accepted. The rest are
        // refused with an error from the ExtSkipList domain.
        const bool valid = name.bytes == name.shown;
        auto added = list.addExtItem(std::make_shared<FakeExtItem>(agents, "/Library/LaunchAgents/" + name.bytes));
        EXPECT_EQ(added.ok(), valid);
        if (!valid) {
            EXPECT_EQ(added.error().domain, "ExtSkipList");
        }
    }
    // Adding after the refusals still saves, and the saved 1la list is expected to hold two
    // entries: the accepted names plus later.plist.
    list.addExtItem(std::make_shared<FakeExtItem>(agents, "/Library/LaunchAgents/later.plist"));
    auto stored = storedList();
    ASSERT_TRUE(stored);
    const auto* entries = platform::plistArray(*stored, "1la");
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->size(), 2u);
}
