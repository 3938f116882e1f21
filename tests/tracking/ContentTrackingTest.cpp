// The newest remains and extensions across launches: whole scans with the
// trackers in place, the remains and extensions tabs' saving as the category
// switch does it, and "restarts" that make new trackers read the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <fstream>
#include <set>
#include <sstream>

#include "SampleTree.h"
#include "ScanTestSupport.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"
#include "foundation/PathsGenerator.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "tracking/ContentTracker.h"
#include "tracking/ContentTrackerManager.h"
#include "tracking/ExtensionTrackerItem.h"
#include "tracking/ItemsContentTrackingBehaviour.h"
#include "tracking/RemainsTrackedItem.h"
#include "support/SourceTree.h"

namespace {

// Builds on ScanFixture's root and home. Every test starts and ends with fresh tracker and
// extension singletons, so no tracking state crosses tests. SetUp has already launched once, so a
// test that needs something in place before the first launch resets the tracker manager itself.
class ContentTrackingTest : public ScanFixture {
protected:
    void SetUp() override {
        ScanFixture::SetUp();
        // Reset before the launch, so objects left from another test are not reused.
        ContentTrackerManager::resetForTesting();
        ExtManager::resetForTesting();
        dataFolder = home + "/Library/Application Support/com.quorvel.Brisqo-Pro";
        // The folder the trackers write remains.dat and extensions.dat into.
        folder = dataFolder + "/ContentInfo";
        launch();
    }
    void TearDown() override {
        // A scan still running is waited for, up to a limit of 20, before the singletons it
        // reports to are reset.
        platform::runMainQueueUntil([] { return !AppsListManager::GetInstance().isScanning(); }, 20);
        ContentTrackerManager::resetForTesting();
        ExtManager::resetForTesting();
        ScanFixture::TearDown();
    }

    // The program's start: the extension groups and the trackers take their
    // places in the scan.
    static void launch() {
        ExtManager::sharedManager();
        ContentTrackerManager::sharedInstance();
    }
    // A new launch: new lists, groups and trackers, which read the files again.
    static void restart() {
        // Queued main-queue work runs before the objects it may touch are replaced; the second
        // drain leaves the new launch an empty queue.
        platform::drainMainQueue();
        ContentTrackerManager::resetForTesting();
        ExtManager::resetForTesting();
        // The apps list manager is reset too, so the leftovers list is rebuilt and any new marks
        // come only from the stored files.
        AppsListManager::resetForTesting();
        platform::drainMainQueue();
        launch();
    }
    // What the category switch does when it shows the remains (or the
    // extensions) tab's badge while that tab is selected.
    static void openRemains() {
        // Saving stores the current list as seen, resetting the count clears the badge, and the
        // wait lets the tracking queue finish writing before a test reads the file.
        ContentTrackerManager::sharedInstance().remainsContentInfo()->saveContent();
        leftovers()->resetCountOfNewestItems();
        ContentTrackerManager::sharedInstance().waitForTrackingQueueForTesting();
    }
    static void openExtensions() {
        // The same three steps for the extension groups and extensions.dat.
        ContentTrackerManager::sharedInstance().extensionsContentInfo()->saveContent();
        ExtManager::sharedManager().extGroups()->resetCountOfNewestItems();
        ContentTrackerManager::sharedInstance().waitForTrackingQueueForTesting();
    }
    // Asked for anew each time, so after restart it returns the new manager's list.
    static std::shared_ptr<AppsList> leftovers() { return AppsListManager::GetInstance().getLeftovers(); }
    static std::shared_ptr<ItemsContentTrackingBehaviour> remainsBehaviour() {
        // Null if the remains tracker is not an ItemsContentTrackingBehaviour.
        return std::dynamic_pointer_cast<ItemsContentTrackingBehaviour>(
            ContentTrackerManager::sharedInstance().remainsContentInfo());
    }
    void writeRemains(const std::string& bundleId) const {
        // A preferences plist and a container file for one bundle id make one leftover entry,
        // whose identifier is "bi:" plus the lower-cased id, as the stored blobs below show.
        writeFile(home + "/Library/Preferences/" + bundleId + ".plist");
        writeFile(home + "/Library/Containers/" + bundleId + "/Data/file");
    }
    static std::vector<std::string> newestIds() {
        std::vector<std::string> ids;
        // Only marked entries are collected, in the list's iteration order; the stop flag is left
        // untouched.
        leftovers()->iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool&) {
            if (entry->isNewest()) ids.push_back(entry->domainIdentifier()->uniqueIdentifier());
        });
        return ids;
    }
    // The blobs of a tracker's file; nothing when it is missing or not
    // {"content": [data, ...]}.
    std::optional<std::vector<std::string>> storedBlobs(const std::string& name) const {
        auto parsed = platform::readPropertyList(folder + "/" + name);
        if (!parsed.ok() || !parsed->asDict()) return std::nullopt;
        // A file with any key besides "content" also counts as nothing.
        if (parsed->asDict()->size() != 1) return std::nullopt;
        const auto* content = platform::plistArray(*parsed->asDict(), "content");
        if (!content) return std::nullopt;
        std::vector<std::string> blobs;
        for (const auto& element : *content) {
            if (!element.asData()) return std::nullopt;
            blobs.push_back(element.asData()->bytes);
        }
        // Sorted, so the comparison does not depend on the order the tracker stored the blobs.
        std::sort(blobs.begin(), blobs.end());
        return blobs;
    }

    std::string dataFolder;
    std::string folder;
};

TEST_F(ContentTrackingTest, AFirstLaunchCountsTheWholeListAsNewUntilTheUserOpensIt) {
    writeRemains("org.alphaco.Alpha");
    writeRemains("net.betasoft.Beta");
    writeRemains("io.gammaware.Gamma");
    ASSERT_TRUE(runFullScan());
    ASSERT_EQ(leftovers()->countOfApps(), 3);

    // The badge shows all three; no entry is marked and the order stays.
    EXPECT_EQ(leftovers()->countOfNewestItems(), 3);
    EXPECT_TRUE(newestIds().empty());
    EXPECT_NE(leftovers()->displaySortType(), AppsList::kNewestSortType);
    // Nothing is written until the user opens the list.
    EXPECT_FALSE(platform::fileInfo(folder + "/remains.dat"));

    openRemains();
    // The blobs are the lower-cased identifiers, shown here in sorted order.
    EXPECT_EQ(storedBlobs("remains.dat"),
              (std::vector<std::string>{"bi:io.gammaware.gamma", "bi:net.betasoft.beta", "bi:org.alphaco.alpha"}));
    EXPECT_EQ(leftovers()->countOfNewestItems(), 0);
    // No extensions were found; their list, seen, is stored empty as well.
    openExtensions();
    // An empty vector and not nullopt: the file exists, with an empty content array.
    EXPECT_EQ(storedBlobs("extensions.dat"), std::vector<std::string>{});

    // The next launch finds nothing new.
    restart();
    ASSERT_TRUE(runFullScan());
    // The file stored by openRemains ends the first start for the new tracker.
    EXPECT_FALSE(remainsBehaviour()->isFirstStart());
    EXPECT_EQ(leftovers()->countOfNewestItems(), 0);
    EXPECT_TRUE(newestIds().empty());
}

TEST_F(ContentTrackingTest, AnEmptyFirstListIsStoredAndLaterLaunchesMarkSingleNewEntries) {
    ASSERT_TRUE(runFullScan());
    EXPECT_EQ(leftovers()->countOfNewestItems(), 0);
    // A scan that finds nothing is still a first start until the list is opened.
    EXPECT_TRUE(remainsBehaviour()->isFirstStart());
    openRemains();
    // Even an empty list is stored, which is what makes the next launch a later one.
    EXPECT_EQ(storedBlobs("remains.dat"), std::vector<std::string>{});

    restart();
    ASSERT_TRUE(runFullScan());
    EXPECT_FALSE(remainsBehaviour()->isFirstStart());

    // One entry appears: it alone is new, as a marked entry, not as a new list.
    writeRemains("org.alphaco.Alpha");
    ASSERT_TRUE(runFullScan());
    // After a first start has ended, a new entry is marked on its own; the counter, the badge and
    // the newest sort all follow from that one mark.
    EXPECT_EQ(newestIds(), std::vector<std::string>{"bi:org.alphaco.alpha"});
    EXPECT_EQ(leftovers()->getNewestItemsCounter().actualValue(), 1);
    EXPECT_EQ(leftovers()->countOfNewestItems(), 1);
    EXPECT_EQ(leftovers()->displaySortType(), AppsList::kNewestSortType);
}

TEST_F(ContentTrackingTest, OneEntryAddedSinceTheLastLaunchIsTheOnlyNewestOne) {
    writeRemains("org.alphaco.Alpha");
    writeRemains("net.betasoft.Beta");
    ASSERT_TRUE(runFullScan());
    openRemains();

    restart();
    writeRemains("io.gammaware.Gamma");
    ASSERT_TRUE(runFullScan());
    EXPECT_EQ(newestIds(), std::vector<std::string>{"bi:io.gammaware.gamma"});
    EXPECT_EQ(leftovers()->getNewestItemsCounter().actualValue(), 1);
    EXPECT_EQ(leftovers()->countOfNewestItems(), 1);
    EXPECT_EQ(leftovers()->displaySortType(), AppsList::kNewestSortType);

    // Seen: stored with the older two, and the counter is back to nothing
    // once the mark goes with the next scan.
    openRemains();
    // Opening stores the full current list, the new entry together with the two older ones.
    EXPECT_EQ(storedBlobs("remains.dat"),
              (std::vector<std::string>{"bi:io.gammaware.gamma", "bi:net.betasoft.beta", "bi:org.alphaco.alpha"}));
    // The next scan drops the mark, as the entry is now in the stored set.
    ASSERT_TRUE(runFullScan());
    EXPECT_TRUE(newestIds().empty());
    EXPECT_EQ(leftovers()->countOfNewestItems(), 0);
}

TEST_F(ContentTrackingTest, TheSameContentAsSavedIsNotWrittenAgain) {
    writeRemains("org.alphaco.Alpha");
    ASSERT_TRUE(runFullScan());
    openRemains();
    ASSERT_TRUE(storedBlobs("remains.dat"));
    // The file is read once per run: a marker put in its place shows whether
    // it is written again.
    root.write(folder + "/remains.dat", "marker");
    ASSERT_TRUE(runFullScan());
    openRemains();
    auto bytes = platform::readFile(folder + "/remains.dat");
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(*bytes, "marker");

    // A removed entry is a change: the file is rewritten without it.
    ASSERT_TRUE(platform::removeItem(home + "/Library/Preferences/org.alphaco.Alpha.plist"));
    ASSERT_TRUE(platform::removeItem(home + "/Library/Containers/org.alphaco.Alpha"));
    writeRemains("net.betasoft.Beta");
    ASSERT_TRUE(runFullScan());
    openRemains();
    EXPECT_EQ(storedBlobs("remains.dat"), std::vector<std::string>{"bi:net.betasoft.beta"});
}

TEST_F(ContentTrackingTest, NothingIsSavedBeforeTheFirstTrackedScan) {
    // With no tracked scan yet, opening either tab creates no file.
    openRemains();
    openExtensions();
    EXPECT_FALSE(platform::fileInfo(folder + "/remains.dat"));
    EXPECT_FALSE(platform::fileInfo(folder + "/extensions.dat"));
}

TEST_F(ContentTrackingTest, ExtensionsAreTrackedByGroupAndSkipListIdentifier) {
    auto writeAgent = [&](const std::string& label) {
        // An ASSERT inside this lambda returns from the lambda only, and the test goes on.
        root.mkdir(home + "/Library/LaunchAgents");
        ASSERT_TRUE(platform::writePropertyList(
            home + "/Library/LaunchAgents/" + label + ".plist",
            platform::PlistValue(platform::PlistDict{{"Label", label},
                                                     {"ProgramArguments", platform::PlistArray{"/usr/bin/true"}}})));
    };
    writeAgent("com.example.one");
    writeAgent("com.example.two");
    ASSERT_TRUE(runFullScan());
    auto groups = ExtManager::sharedManager().extGroups();
    auto agents = groups->findGroupWithTypeIncludeHidden(ExtGroupTypeLaunchAgents, true);
    ASSERT_EQ(agents->items().size(), 2u);
    // A first start: the whole set counts, no item is marked.
    EXPECT_EQ(groups->countOfNewestItems(), 2);
    for (const auto& item : agents->items()) EXPECT_FALSE(item->isNewest());

    openExtensions();
    EXPECT_EQ(groups->countOfNewestItems(), 0);
    auto blobs = storedBlobs("extensions.dat");
    ASSERT_TRUE(blobs);
    std::set<std::pair<std::string, std::string>> stored;
    for (const auto& blob : *blobs) {
        auto parsed = platform::parsePropertyList(blob);
        // Each blob must itself be a binary property list with exactly the keys "g" and "i".
        ASSERT_TRUE(parsed.ok() && parsed->asDict());
        EXPECT_EQ(parsed->asDict()->size(), 2u);
        stored.insert({platform::plistString(*parsed->asDict(), "g").value_or(""),
                       platform::plistString(*parsed->asDict(), "i").value_or("")});
    }
    // The extension identifier is its group prefix and a colon before the agent's path, e.g.
    // "1la:" + home + "/Library/LaunchAgents/com.example.one.plist".
    const std::string prefix = "1la:" + home + "/Library/LaunchAgents/";
    EXPECT_EQ(stored, (std::set<std::pair<std::string, std::string>>{{"1la", prefix + "com.example.one.plist"},
                                                                      {"1la", prefix + "com.example.two.plist"}}));

    restart();
    writeAgent("com.example.three");
    ASSERT_TRUE(runFullScan());
    // The groups are fetched again, since restart replaced the extension manager that owned the
    // old ones.
    groups = ExtManager::sharedManager().extGroups();
    agents = groups->findGroupWithTypeIncludeHidden(ExtGroupTypeLaunchAgents, true);
    std::vector<std::string> newest;
    for (const auto& item : agents->items())
        if (item->isNewest()) newest.push_back(*item->executablePath());
    EXPECT_EQ(newest, std::vector<std::string>{home + "/Library/LaunchAgents/com.example.three.plist"});
    EXPECT_EQ(groups->countOfNewestItems(), 1);
    // One marked agent switches its group to the newest-first sort.
    EXPECT_EQ(agents->sortType(), ExtSortNewest);
}

// What stands at "ContentInfo" before the launch.
struct FolderCase {
    const char* name;
    // Lays out one kind of entry at the folder path; the third argument is a separate folder with
    // a file that must survive.
    std::function<void(const TempRoot&, const std::string& folder, const std::string& elsewhere)> make;
};

class ContentInfoFolderTest : public ContentTrackingTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(ContentInfoFolderTest, AnythingButAFolderIsReplacedByOneAndALinksTargetIsLeftAlone) {
    const std::string elsewhere = home + "/Elsewhere";
    root.mkdir(elsewhere);
    root.write(elsewhere + "/keep.txt", "keep");
    // The tracker manager made by SetUp's launch is dropped, so the next launch meets whatever
    // make leaves.
    ContentTrackerManager::resetForTesting();
    ASSERT_TRUE(platform::removeItem(folder));
    GetParam().make(root, folder, elsewhere);
    launch();
    // The trackers folder keeps the same path whatever stood there before.
    EXPECT_EQ(ContentTrackerManager::sharedInstance().trackersFolder(), folder);
    auto info = platform::fileInfo(folder, false);
    ASSERT_TRUE(info);
    // After launch a directory must stand at the path, whatever was there before.
    EXPECT_TRUE(info->isDirectory());

    writeRemains("org.alphaco.Alpha");
    ASSERT_TRUE(runFullScan());
    openRemains();
    EXPECT_EQ(storedBlobs("remains.dat"), std::vector<std::string>{"bi:org.alphaco.alpha"});
    // The other folder still holds only keep.txt, so nothing was written into or removed from it
    // through the link.
    auto names = platform::contentsOfDirectory(elsewhere);
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(*names, std::vector<std::string>{"keep.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ContentInfoFolderTest,
    ::testing::Values(
        FolderCase{"PlainFile", [](const TempRoot& r, const std::string& f, const std::string&) { r.write(f, "x"); }},
        FolderCase{"LinkToAFolder",
                   [](const TempRoot& r, const std::string& f, const std::string& e) {
                       // A link to an existing folder elsewhere; its target must come out
                       // untouched.
                       r.symlink(f, e);
                   }},
        FolderCase{"DanglingLink",
                   [](const TempRoot& r, const std::string& f, const std::string&) {
                       // A link whose target does not exist.
                       r.symlink(f, "/nowhere");
                   }},
        FolderCase{"ExistingFolder", [](const TempRoot& r, const std::string& f, const std::string&) { r.mkdir(f); }},
        FolderCase{"Nothing", [](const TempRoot&, const std::string&, const std::string&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored remains file as the next launch reads it.
struct StoredCase {
    const char* name;
    std::function<void(const TempRoot&, const std::string& file)> write;
    // Whether the launch must count as a first start.
    bool firstStart;
    // The identifiers the tracker must load as previously seen.
    std::set<std::string> previous;
};

platform::PlistValue contentOf(platform::PlistArray elements) {
    // Wraps elements in the {"content": [...]} dictionary the tracker reads.
    return platform::PlistValue(platform::PlistDict{{"content", platform::PlistValue(std::move(elements))}});
}

void writeBinary(const TempRoot& r, const std::string& file, const platform::PlistValue& value) {
    r.write(file, platform::toBinaryPropertyList(value));
}

class StoredRemainsTest : public ContentTrackingTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredRemainsTest, WhatCannotBeReadCountsAsNothingAndBadElementsAreSkipped) {
    // The manager from SetUp's launch is dropped first, so the next launch reads the prepared
    // file.
    ContentTrackerManager::resetForTesting();
    root.mkdir(folder);
    GetParam().write(root, folder + "/remains.dat");
    launch();
    writeRemains("org.alphaco.Alpha");
    ASSERT_TRUE(runFullScan());
    auto behaviour = remainsBehaviour();
    EXPECT_EQ(behaviour->isFirstStart(), GetParam().firstStart);
    std::set<std::string> previous;
    for (const auto& item : *behaviour->previousContent())
        previous.insert(std::dynamic_pointer_cast<const RemainsTrackedItem>(item)->uniqueIdentifier());
    EXPECT_EQ(previous, GetParam().previous);
    // A first start counts the whole list; otherwise Alpha is new unless it was seen.
    if (GetParam().firstStart) {
        EXPECT_EQ(leftovers()->countOfNewestItems(), 1);
        EXPECT_TRUE(newestIds().empty());
    } else {
        // Otherwise Alpha is marked only when the stored set did not hold it.
        EXPECT_EQ(newestIds().size(), previous.count("bi:org.alphaco.alpha") ? 0u : 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoredRemainsTest,
    ::testing::Values(
        StoredCase{"Missing", [](const TempRoot&, const std::string&) {}, true, {}},
        StoredCase{"Empty", [](const TempRoot& r, const std::string& f) { r.write(f, ""); }, true, {}},
        StoredCase{"NotAPropertyList", [](const TempRoot& r, const std::string& f) { r.write(f, "\x01\x02garbage"); },
                   true, {}},
        StoredCase{"AFolder", [](const TempRoot& r, const std::string& f) { r.mkdir(f + "/inside"); }, true, {}},
        StoredCase{"TooLarge",
                   [](const TempRoot& r, const std::string& f) { r.write(f, std::string(17u * 1024u * 1024u, ' ')); },
                   true, {}},
        StoredCase{"RootIsAnArray",
                   [](const TempRoot& r, const std::string& f) {
                       // A root that is an array, not a dictionary, counts as a first start.
                       writeBinary(r, f, platform::PlistValue(platform::PlistArray{platform::PlistData{"bi:x"}}));
                   },
                   true, {}},
        StoredCase{"ContentIsNotAnArray",
                   [](const TempRoot& r, const std::string& f) {
                       // A "content" key that is not an array counts as a first start.
                       writeBinary(r, f, platform::PlistValue(platform::PlistDict{{"content", "bi:x"}}));
                   },
                   true, {}},
        StoredCase{"EmptyArray", [](const TempRoot& r, const std::string& f) { writeBinary(r, f, contentOf({})); },
                   false, {}},
        StoredCase{"MixedElements",
                   [](const TempRoot& r, const std::string& f) {
                       // Only data elements that yield an item are kept: the string, the integer,
                       // the two-byte blob and the empty blob are skipped, leaving two
                       // identifiers.
                       writeBinary(r, f,
                                   contentOf({platform::PlistValue("bi:org.gone.text"), platform::PlistValue(int64_t(5)),
                                              platform::PlistData{"bi:org.gone.kept"}, platform::PlistData{"\xC0\xAF"},
                                              platform::PlistData{""}, platform::PlistData{"bi:org.alphaco.alpha"}}));
                   },
                   false, {"bi:org.gone.kept", "bi:org.alphaco.alpha"}},
        StoredCase{"XmlForm",
                   [](const TempRoot& r, const std::string& f) {
                       // The XML form is read like the binary one.
                       r.write(f, platform::toXmlPropertyList(contentOf({platform::PlistData{"bi:org.gone.kept"}})));
                   },
                   false, {"bi:org.gone.kept"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sample Mac, scanned with the product's knowledge base.
class SampleMacTrackingTest : public ContentTrackingTest {
protected:
    // Scans use the product's knowledge base rather than the fixture's default sections.
    std::string knowledgeBaseSections() const override { return productKnowledgeBaseSections(); }
    void SetUp() override {
        ContentTrackingTest::SetUp();
        SampleTreeOptions options;
        options.userName = "tester";
        std::string error;
        // The sample Mac is laid into the fixture's own root for user "tester", after SetUp's
        // launch.
        ASSERT_TRUE(generateSampleMac(root.physical(), options, &error)) << error;
    }
};

TEST_F(SampleMacTrackingTest, ARemainsEntryAddedBetweenTwoLaunchesIsTheOnlyNewestOne) {
    ASSERT_TRUE(runFullScan());
    const auto first = idsOf(leftovers());
    ASSERT_FALSE(first.empty());
    // On the first launch the badge counts every leftover found in the sample Mac.
    EXPECT_EQ(leftovers()->countOfNewestItems(), int64_t(first.size()));
    openRemains();
    openExtensions();
    const auto extensionsSeen = ExtManager::sharedManager().extGroups()->countOfExtensions();

    restart();
    // Two files of one bundle id that the sample Mac does not have.
    writeFile(home + "/Library/Preferences/com.laterapps.Sketcher.plist");
    writeFile(home + "/Library/Caches/com.laterapps.Sketcher/cache.db");
    ASSERT_TRUE(runFullScan());
    // The one entry that the first launch did not list is the newest, alone.
    const auto second = idsOf(leftovers());
    std::vector<std::string> added;
    // std::set_difference needs both id lists in the same sorted order; what remains is exactly
    // the ids the first launch did not list.
    std::set_difference(second.begin(), second.end(), first.begin(), first.end(), std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(newestIds(), added);
    EXPECT_EQ(leftovers()->countOfNewestItems(), 1);
    EXPECT_EQ(leftovers()->displaySortType(), AppsList::kNewestSortType);
    // The extensions did not change: none is new.
    EXPECT_EQ(ExtManager::sharedManager().extGroups()->countOfExtensions(), extensionsSeen);
    EXPECT_EQ(ExtManager::sharedManager().extGroups()->countOfNewestItems(), 0);
}

TEST(TrackedItemTest, ExtensionBlobsAndIdentity) {
    // One tracked item per extension identifier, whatever its group.
    TrackedItemSet set;
    set.insert(std::make_shared<ExtensionTrackerItem>("1la", "x:/same", std::weak_ptr<GenericExtItem>()));
    set.insert(std::make_shared<ExtensionTrackerItem>("5ss", "x:/same", std::weak_ptr<GenericExtItem>()));
    set.insert(std::make_shared<ExtensionTrackerItem>("5ss", "x:/other", std::weak_ptr<GenericExtItem>()));
    // Equality goes by extension identifier alone: the same "x:/same" under two groups is one
    // item, so three inserts leave two.
    EXPECT_EQ(set.size(), 2u);
    // A remains item of the same text is another kind.
    set.insert(RemainsTrackedItem::createWithIdentifier("x:/same"));
    // A remains item with the same text is a different kind, so it is added as a third.
    EXPECT_EQ(set.size(), 3u);

    // A blob round trip: a binary property list {"g", "i"}.
    ExtensionTrackerItem item("2li", "2li:/Applications/A.app", {});
    auto blob = item.toData();
    ASSERT_TRUE(blob);
    // The blob begins with "bplist", the binary property-list header.
    EXPECT_EQ(blob->rfind("bplist", 0), 0u);
    auto read = ExtensionTrackerItem::createWithData(*blob);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->groupIdentifier(), "2li");
    EXPECT_EQ(read->extensionIdentifier(), "2li:/Applications/A.app");

    // Blobs that give no item.
    const std::vector<std::string> bad = {
        "",
        "not a property list",
        platform::toBinaryPropertyList(platform::PlistValue(platform::PlistDict{{"g", "1la"}})),
        platform::toBinaryPropertyList(platform::PlistValue(platform::PlistDict{{"i", "1la:/a"}})),
        platform::toBinaryPropertyList(platform::PlistValue(platform::PlistDict{{"g", "1la"}, {"i", int64_t(3)}})),
        platform::toBinaryPropertyList(platform::PlistValue(platform::PlistDict{{"g", ""}, {"i", "1la:/a"}})),
        platform::toBinaryPropertyList(platform::PlistValue(platform::PlistArray{"1la", "1la:/a"})),
    };
    // Each bad blob has a missing key, a non-string or empty value, or a non-dictionary root, and
    // none yields an item.
    for (const auto& data : bad) EXPECT_FALSE(ExtensionTrackerItem::createWithData(data)) << data;
    EXPECT_FALSE(RemainsTrackedItem::createWithData("\xff\xfe"));
    // An empty blob yields no remains item either.
    EXPECT_FALSE(RemainsTrackedItem::createWithData(""));
}

}  // namespace
