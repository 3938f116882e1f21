/*
 * Tests AppsGroupItem and AppsGroupInfo against the shared AppsListManager model: a folder of
 * installed applications becomes one group entry beside its members, with children, dependencies,
 * filtering, dates and a move to the leftovers list. The fixture's installed() writes a bundle,
 * registers it by bundle identifier with the bundle as its dependency, and returns the
 * SeparatedBundleItem that folderGroup() feeds into an AppsGroupInfo along with every file of the
 * folder. addGroupWithInfo then turns that info into the group, and paths() flattens a container's
 * dependency paths into a sorted list for comparison.
 */
#include <gtest/gtest.h>

#include "FoundFileModelTestSupport.h"
#include "catalogue/AppsGroupItem.h"
#include "knowledge/DomainChildIdentifier.h"
#include "leftovers/AppsGroupInfo.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/GroupsTreeManager.h"
#include "leftovers/SeparatedBundleItem.h"

namespace {

class AppsGroupFixture : public FoundFileModelFixture {
protected:
    // An installed application in the applications list, its bundle as its
    // executable, and the pair the separation hands to the group tree.
    std::shared_ptr<SeparatedBundleItem> installed(const std::string& path, const std::string& bundleId) {
        writeBundle(path, {{"CFBundleIdentifier", bundleId}});
        auto bundle = bundleItem(path);
        EXPECT_TRUE(bundle) << path;
        auto domain = DomainBundleIdentifier::initWithBundleId(bundleId);
        // The entry is keyed by a bundle-identifier domain, which lets getAppWithBundleID and the
        // root listing, with its "bi:" identifiers, find it later.
        auto entry = AppsListManager::GetInstance().getList()->addAppWithIdentifier(domain);
        entry->dependenciesContainer()->addFileItem(bundle);
        return std::make_shared<SeparatedBundleItem>(bundle, domain);
    }
    // A folder group of the bundles with every entry of the folder offered.
    std::shared_ptr<AppsGroupInfo> folderGroup(const std::string& folder,
                                               const std::vector<std::shared_ptr<SeparatedBundleItem>>& bundles) {
        // The display name is the last path component: "/Applications/Suite" gives "Suite".
        auto info = std::make_shared<AppsGroupInfo>(folder, folder.substr(folder.rfind('/') + 1));
        info->setGroupPath(folder);
        for (const auto& bundle : bundles) info->addSeparatedBundle(bundle);
        auto names = platform::contentsOfDirectory(folder);
        // Every directory entry is offered, hidden files and member bundles included; the Suite
        // test shows that .DS_Store is not kept.
        for (const auto& name : names.value()) info->addCombinedFolderFileAtPath(folder + "/" + name);
        return info;
    }
    static std::vector<std::string> paths(const AppsContainerPtr& entry) {
        std::vector<std::string> out;
        entry->getDependencies()->iterateAllDependencyItemsWithBlock(
            [&](const std::shared_ptr<AppDependencyItem>& i) { out.push_back(i->getPath()); });
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(AppsGroupFixture, ASuiteFolderBecomesOneGroupAndUtilitiesNever) {
    auto one = installed("/Applications/Suite/One.app", "com.suite.one");
    auto two = installed("/Applications/Suite/Two.app", "com.suite.two");
    root.write("/Applications/Suite/.DS_Store", "meta");
    root.write("/Applications/Suite/Readme.txt", "read me");
    auto tool = installed("/Applications/Utilities/Tool.app", "com.example.tool");
    auto other = installed("/Applications/Utilities/Other.app", "com.example.other");

    GroupsTreeManager groups;
    groups.addGroupInfo(folderGroup("/Applications/Suite", {one, two}));
    groups.addGroupInfo(folderGroup("/Applications/Utilities", {tool, other}));
    // With the Utilities group dropped, its two applications appear only as roots of their own and
    // never under a group.
    groups.removeUtilitiesGroup();
    auto list = AppsListManager::GetInstance().getList();
    groups.forEachGroupInfo([&](const std::shared_ptr<AppsGroupInfo>& info) { list->addGroupWithInfo(info); });

    // Members stay roots under their own "bi:" identifiers; the group adds one more root,
    // identified by "g:" followed by its folder path.
    auto roots = list->getAppsWithSort(-1);
    std::vector<std::string> rootIds;
    for (const auto& r : roots) rootIds.push_back(r->domainIdentifier()->uniqueIdentifier());
    std::sort(rootIds.begin(), rootIds.end());
    EXPECT_EQ(rootIds, (std::vector<std::string>{"bi:com.example.other", "bi:com.example.tool", "bi:com.suite.one",
                                                 "bi:com.suite.two", "g:/Applications/Suite"}));

    auto group = std::dynamic_pointer_cast<AppsGroupItem>(
        list->getAppWithIdentifier(DomainGroupIdentifier::initWithGroupId("/Applications/Suite")));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->displayName(), "Suite");
    EXPECT_FALSE(group->isLeftover());
    EXPECT_TRUE(group->canRemoveCombinedPath());
    // Each child carries a DomainChildIdentifier and points back to the group; indices outside
    // 0..1 return null rather than failing.
    ASSERT_EQ(group->numberOfChildren(), 2);
    for (int64_t i = 0; i < 2; ++i) {
        auto child = group->childAtIndex(i);
        EXPECT_TRUE(std::dynamic_pointer_cast<const DomainChildIdentifier>(child->domainIdentifier()));
        EXPECT_EQ(child->parent(), group);
    }
    EXPECT_FALSE(group->childAtIndex(-1));
    EXPECT_FALSE(group->childAtIndex(2));
    // The group's files are the two bundles and Readme.txt; .DS_Store is not among them.
    EXPECT_EQ(paths(group), (std::vector<std::string>{"/Applications/Suite/One.app", "/Applications/Suite/Readme.txt",
                                                      "/Applications/Suite/Two.app"}));
}

TEST_F(AppsGroupFixture, ChildrenComeAndGoWithTheirFiles) {
    auto one = installed("/Applications/Suite/One.app", "com.suite.one");
    auto two = installed("/Applications/Suite/Two.app", "com.suite.two");
    // One preferences file is listed by both members, to see what survives when one member leaves.
    auto shared = item("/Users/tester/Library/Preferences/com.suite.shared.plist", APP_DEP_GROUP_PREFERENCES);
    auto& manager = AppsListManager::GetInstance();
    for (const char* id : {"com.suite.one", "com.suite.two"})
        manager.getList()->getAppWithBundleID(std::string(id))->getDependencies()->addDependencyItem(shared);
    auto group = std::dynamic_pointer_cast<AppsGroupItem>(
        manager.getList()->addGroupWithInfo(folderGroup("/Applications/Suite", {one, two})));
    ASSERT_TRUE(group);
    auto first = group->childAtIndex(0);
    auto second = group->childAtIndex(1);

    // The group keeps a file that a remaining member still lists.
    group->remove(first);
    EXPECT_EQ(group->childrenCopy().size(), 1u);
    EXPECT_TRUE(group->getDependencies()->isContainsItem(shared));
    EXPECT_EQ(paths(group), (std::vector<std::string>{"/Applications/Suite/Two.app",
                                                      "/Users/tester/Library/Preferences/com.suite.shared.plist"}));
    EXPECT_EQ(group->numberOfChildren(), 2);  // the outline follows after the next filter
    // applyFilter(nullopt) rebuilds the visible children, so the count drops to one.
    group->applyFilter(std::nullopt);
    EXPECT_EQ(group->numberOfChildren(), 1);

    // Adding a child already present changes nothing.
    struct Counter : AppItemDataListener {
        int events = 0;
        void onAppItemWillChange(const AppsContainerPtr&) override { ++events; }
        void onAppItemDidChange(const AppsContainerPtr&) override { ++events; }
        void onAppItemWillChangeParent(const AppsContainerPtr&, const AppsContainerPtr&) override { ++events; }
        void onAppItemDidChangeParent(const AppsContainerPtr&, const AppsContainerPtr&) override { ++events; }
    };
    auto counter = std::make_shared<Counter>();
    group->listeners().add(counter);
    // second is still a child, so adding it again posts nothing; adding back the removed first
    // posts will/did change and will/did change parent, and its bundle rejoins the group's
    // dependencies.
    group->add(second);
    EXPECT_EQ(counter->events, 0);
    group->add(first);
    EXPECT_EQ(counter->events, 4);
    EXPECT_TRUE(group->getDependencies()->isContainsItem(
        AppDependencyItemGenerator::GetInstance().getCachedItemByPath("/Applications/Suite/One.app")));

    group->applyFilter(std::string("SUITE"));  // the group's own name keeps every child
    EXPECT_EQ(group->numberOfChildren(), 2);
    // A filter that matches neither the group nor any child hides all children.
    group->applyFilter(std::string("nothing"));
    EXPECT_EQ(group->numberOfChildren(), 0);
}

TEST_F(AppsGroupFixture, GroupDates) {
    using namespace std::chrono;
    const platform::TimePoint t0{};
    struct Case {
        std::vector<std::optional<int>> creation, access;
        std::optional<int> expectedCreation, expectedAccess;
    };
    // Times are seconds after t0, one per member. In the first case the group takes the earliest
    // creation (3) and the latest access (5). In the second, one member with no creation date
    // leaves the group's creation date unknown, while a missing access date is passed over and the
    // latest known one (5) still wins.
    const Case cases[] = {
        {{5, 3}, {5, 3}, 3, 5},
        {{5, 3, std::nullopt}, {5, std::nullopt, 3}, std::nullopt, 5},
    };
    for (const auto& c : cases) {
        // The shared model is cleared so the second case starts without the first case's
        // applications and group.
        resetModel();
        std::vector<std::shared_ptr<SeparatedBundleItem>> bundles;
        for (size_t i = 0; i < c.creation.size(); ++i)
            bundles.push_back(installed("/Applications/Dated/App" + std::to_string(i) + ".app",
                                        "com.dated.app" + std::to_string(i)));
        auto group = std::dynamic_pointer_cast<AppsGroupItem>(
            AppsListManager::GetInstance().getList()->addGroupWithInfo(folderGroup("/Applications/Dated", bundles)));
        ASSERT_TRUE(group);
        for (int64_t i = 0; i < group->numberOfChildren(); ++i) {
            auto child = std::dynamic_pointer_cast<SingleAppItem>(group->childAtIndex(i));
            // Children need not come in install order, so the member's index is read from the last
            // character of its binary name, "App2" giving 2; this holds only while there are at
            // most ten members.
            const size_t n = size_t(child->getBinaryName().back() - '0');
            auto toDate = [&](const std::optional<int>& v) {
                return v ? std::optional<platform::TimePoint>(t0 + seconds(*v)) : std::nullopt;
            };
            child->displayInfo().creationDate = toDate(c.creation[n]);
            child->displayInfo().lastAccessDate = toDate(c.access[n]);
        }
        auto asSeconds = [&](const std::optional<platform::TimePoint>& d) {
            return d ? std::optional<int>(int(duration_cast<seconds>(*d - t0).count())) : std::nullopt;
        };
        EXPECT_EQ(asSeconds(group->getCreationDate()), c.expectedCreation);
        EXPECT_EQ(asSeconds(group->getLastAccessDate()), c.expectedAccess);
    }
}

TEST_F(AppsGroupFixture, AGroupFollowsItsMembersToTheLeftoversList) {
    auto one = installed("/Applications/Suite/One.app", "com.suite.one");
    auto two = installed("/Applications/Suite/Two.app", "com.suite.two");
    auto& manager = AppsListManager::GetInstance();
    for (const char* id : {"com.suite.one", "com.suite.two"})
        manager.getList()->getAppWithBundleID(std::string(id))->getDependencies()->addDependencyItem(
            item("/Users/tester/Library/Caches/" + std::string(id)));
    auto group = std::dynamic_pointer_cast<AppsGroupItem>(
        manager.getList()->addGroupWithInfo(folderGroup("/Applications/Suite", {one, two})));
    ASSERT_TRUE(group);

    // The applications are removed: first their own entries go, then the
    // members lose their bundles and turn into remains one after the other.
    for (const char* id : {"com.suite.one", "com.suite.two"})
        manager.forceRemoveFromModelAppItem(manager.getList()->getAppWithBundleID(std::string(id)));
    platform::drainMainQueue();  // the list view's last look at them
    auto members = group->childrenCopy();
    ASSERT_EQ(members.size(), 2u);
    // Removing a member's only executable turns it into a leftover. The group stays in the main
    // list while any member remains there, follows to the leftovers list after the last one moves,
    // and keeps both children.
    for (size_t i = 0; i < members.size(); ++i) {
        auto dependencies = members[i]->getDependencies();
        auto bundle = dependencies->getGroupWithName("Executables")->getItemWithIndex(0);
        dependencies->removeItemFromGroupWithName(bundle, "Executables");
        EXPECT_EQ(members[i]->getList(), manager.getLeftovers());
        EXPECT_EQ(group->getList(), i == 0 ? manager.getList() : manager.getLeftovers());
    }
    EXPECT_TRUE(group->isLeftover());
    EXPECT_EQ(group->childrenCopy().size(), 2u);
}

TEST_F(AppsGroupFixture, ASystemBundleInTheFolderKeepsItFromBeingRemovedWhole) {
    auto one = installed("/Applications/Suite/One.app", "com.suite.one");
    auto info = folderGroup("/Applications/Suite", {one});
    // Before the bundle below is added, the folder has no system bundle.
    EXPECT_TRUE(info->systemBundles().empty());
    writeBundle("/Applications/Suite/Brisqo.app", {{"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"}});
    // The added bundle's identifier is one that bundle items treat as system whatever its case
    // (see LocationFlags), so the info records it and the group can no longer remove its folder as
    // a whole.
    info->addCombinedFolderFileAtPath("/Applications/Suite/Brisqo.app");
    EXPECT_EQ(info->systemBundles(), std::set<std::string>{"/Applications/Suite/Brisqo.app"});
    auto group = std::dynamic_pointer_cast<AppsGroupItem>(AppsListManager::GetInstance().getList()->addGroupWithInfo(info));
    EXPECT_FALSE(group->canRemoveCombinedPath());
}

}  // namespace
