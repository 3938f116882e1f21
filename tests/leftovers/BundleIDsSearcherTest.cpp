/*
 * Tests how bundle identifiers are read from file and folder names under the user's Library, and
 * how a full search reports them. A recording delegate turns each found item into "identifier
 * strong" or "identifier weak" and counts completion calls. A fixed extension source supplies two
 * more identifiers. The fixture loads a knowledge base that marks one domain as a separate
 * application and another as not one. It also clears the shared extension source afterwards, so
 * later tests see none.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "BundleTreeTestSupport.h"
#include "foundation/FileItem.h"
#include "leftovers/AppReport.h"
#include "leftovers/BundleIDsSearcher.h"
#include "leftovers/BundleIdItem.h"
#include "leftovers/ExtensionBundleIDsSource.h"

namespace {

// Keeps each reported identifier with its strength, in arrival order, and counts how often the
// search says it is done. Tests can then check both the order and that completion fires once.
class RecordingDelegate : public BundleIDsSearcherDelegate {
public:
    void onBundleIDsSearcherFoundBundleIDItem(const std::shared_ptr<BundleIdItem>& item) override {
        found.push_back(item->str() + (item->strongAppReference() ? " strong" : " weak"));
    }
    void onBundleIDsSearcherDone() override { ++done; }
    std::vector<std::string> found;
    int done = 0;
};

// Reports two identifiers in a fixed order. One of them repeats a container identifier, and the
// search reports it again instead of merging the two.
class FixedExtensions : public ExtensionBundleIDsSource {
public:
    void enumerateExtensionBundleIDs(const std::function<void(const std::string&)>& block) override {
        block("com.example.agent");
        block("com.example.Editor");
    }
};

class BundleIDsSearcherTest : public BundleTreeFixture {
protected:
    void SetUp() override {
        setUpWithKnowledgeBase("<domains><d v=\"com.example.notapp\" separateApp=\"n\"/>"
                               "<d v=\"com.example.app\" separateApp=\"y\"/></domains>");
    }
    void TearDown() override {
        ExtensionBundleIDsSource::setShared(nullptr);
        BundleTreeFixture::TearDown();
    }
    // Creates the named file or folder under ~/Library/<folder> and builds a depth-zero item for
    // it. It then runs either the saved-state parser or the general name parser on that item.
    std::optional<std::string> fromName(const std::string& folder, const std::string& name, bool isFolder,
                                        bool savedState = false) {
        const std::string path = root.home() + "/Library/" + folder + "/" + name;
        if (isFolder)
            root.mkdir(path);
        else
            root.write(path);
        auto node = FileItem::createTreeForPathWithDeep(path, 0);
        return savedState ? BundleIDsSearcher::savedApplicationStateBundleIdFromFile(node)
                          : BundleIDsSearcher::separateBundleID(node);
    }
};

TEST_F(BundleIDsSearcherTest, IdentifiersFromNames) {
    struct Case {
        std::string folder;
        std::string name;
        bool isFolder;
        std::optional<std::string> expected;
    };
    // The parser strips trailing ".plist" and ".LSSharedFileList" parts and drops a "widget-"
    // prefix. A folder named like a plist file is read like a file. Names with no dot left in the
    // stem, hidden names, and the two names made of repeated ".plist" give nothing.
    const std::vector<Case> cases{
        {"Containers", "com.example.Editor", true, "com.example.Editor"},
        {"Preferences", "com.example.Editor.plist", false, "com.example.Editor"},
        {"Preferences", "com.example.Editor.LSSharedFileList.plist", false, "com.example.Editor"},
        {"Preferences", "widget-com.example.clock.plist", false, "com.example.clock"},
        {"Preferences", "loginwindow.plist", false, std::nullopt},
        {"Preferences", ".GlobalPreferences.plist", false, std::nullopt},
        {"Preferences", "com.example.Folder.plist", true, "com.example.Folder"},
        {"Preferences", "com.example.plist.plist", false, std::nullopt},
        {"Preferences", ".plist.plist", false, std::nullopt},
        {"Containers", "com.example.Tool.plist.LSSharedFileList", true, "com.example.Tool"},
    };
    for (const auto& c : cases) EXPECT_EQ(fromName(c.folder, c.name, c.isFolder), c.expected) << c.name;
    // A saved-state folder needs the ".savedState" suffix. Unlike the general parser, it returns
    // the stem even when that stem has no dot.
    EXPECT_EQ(fromName("Saved Application State", "com.example.Editor.savedState", true, true), "com.example.Editor");
    EXPECT_EQ(fromName("Saved Application State", "Editor.savedState", true, true), "Editor");
    EXPECT_EQ(fromName("Saved Application State", "Editor.state", true, true), std::nullopt);
}

TEST_F(BundleIDsSearcherTest, SearchReportsEveryFolderInOrderWithItsStrength) {
    root.mkdir("~/Library/Containers/com.example.Editor");
    root.mkdir("~/Library/Containers/com.apple.Safari");
    root.mkdir("~/Library/Containers/com.example.notapp");
    root.mkdir("~/Library/Containers/com.example.app");
    root.mkdir("~/Library/Containers/NotAnIdentifier");
    root.write("~/Library/Preferences/com.example.Editor.plist");
    root.write("~/Library/Preferences/.GlobalPreferences.plist");
    root.write("~/Library/Preferences/com.example.Lists.LSSharedFileList.plist");
    root.write("~/Library/Preferences/widget-com.example.clock.plist");
    root.mkdir("~/Library/Preferences/com.example.Folder.plist");
    root.mkdir("~/Library/Saved Application State/com.example.Viewer.savedState");
    ExtensionBundleIDsSource::setShared(std::make_shared<FixedExtensions>());
    AppReport::shared().clearStatusHistory();

    auto delegate = std::make_shared<RecordingDelegate>();
    BundleIDsSearcher().findIDsWithDelegate(delegate);
    // Sources come in a fixed order: Containers, Preferences, Saved Application State, then
    // extensions; within a folder, names come in byte order. Only container entries can be strong.
    // Even there, com.apple.Safari and the domain marked separateApp="n" stay weak.
    // NotAnIdentifier and .GlobalPreferences produce nothing. com.example.Editor appears three
    // times, once from each source that names it.
    EXPECT_EQ(delegate->found, (std::vector<std::string>{
                                   "com.apple.Safari weak",
                                   "com.example.Editor strong",
                                   "com.example.app strong",
                                   "com.example.notapp weak",
                                   "com.example.Editor weak",
                                   "com.example.Folder weak",
                                   "com.example.Lists weak",
                                   "com.quorvel.Brisqo-Pro weak",  // the program's own user defaults
                                   "com.example.clock weak",
                                   "com.example.Viewer weak",
                                   "com.example.agent weak",
                                   "com.example.Editor weak",
                               }));
    EXPECT_EQ(delegate->done, 1);
    // The history was cleared before the search, so it holds only the opening line and one line
    // per source, each logged before that source is searched.
    EXPECT_EQ(AppReport::shared().buildStatusHistory(),
              (std::vector<std::string>{"Start search bundle ids...",
                                        "Start search bundle ids in ~/Library/Containers ...",
                                        "Start search bundle ids in ~/Library/Preferences ...",
                                        "Start search bundle ids in ~/Library/Saved Application State ...",
                                        "Start search bundle ids using extensions ..."}));
}

TEST_F(BundleIDsSearcherTest, MissingFoldersAndAGoneDelegate) {
    // With the whole Library folder gone, the search still finishes, finds nothing and signals
    // done once.
    std::filesystem::remove_all(root.phys("~/Library"));
    auto delegate = std::make_shared<RecordingDelegate>();
    BundleIDsSearcher().findIDsWithDelegate(delegate);
    EXPECT_TRUE(delegate->found.empty());
    EXPECT_EQ(delegate->done, 1);

    root.mkdir("~/Library/Containers/com.example.Editor");
    BundleIDsSearcher searcher;
    searcher.findIDsWithDelegate(std::make_shared<RecordingDelegate>());  // gone at once: nothing to crash on
    // An absent or empty identifier yields no item at all.
    EXPECT_EQ(BundleIdItem::bundleIdWithStrongAppReference(std::nullopt, true), nullptr);
    EXPECT_EQ(BundleIdItem::bundleIdWithStrongAppReference("", true), nullptr);
}

}  // namespace
