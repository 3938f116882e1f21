/*
 * These tests check the text the report builder writes. They cover each section's heading and
 * divider lines, how keys and entries are ordered, and how groups print their bundles, combined
 * folder and extra dependencies. They also check that status lines holding bytes that are not
 * UTF-8 still give a valid UTF-8 report, and how saving goes through a panel. The fixture creates
 * one root tree with a recording listener on first use, so every node in a test hangs from the
 * same root. The panel double answers each request at once with a preset optional path.
 */
#include <gtest/gtest.h>

#include "BundleTreeTestSupport.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/AppReport.h"
#include "leftovers/AppsGroupInfo.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/RootTreeNode.h"
#include "leftovers/SeparatedBundleItem.h"
#include "leftovers/SeparationReport.h"
#include "platform/FileManager.h"
#include "platform/Text.h"
#include "support/HostileNames.h"

namespace {

class SeparationReportTest : public BundleTreeFixture {
protected:
    // The final true creates the node when it is missing, so the two calls for com.example.editor
    // below return the node the first one made.
    std::shared_ptr<BundleTreeNode> node(const std::string& bundleId) {
        if (!tree) tree = RootTreeNode::initWithParentWithListener(nullptr, std::make_shared<RecordingTreeListener>());
        return BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(
            DomainBundleIdentifier::initWithBundleId(bundleId), tree, true);
    }
    // The file is written in the fixture's root before it is wrapped, so the item refers to a path
    // that exists there.
    std::shared_ptr<DepFileItem> file(const std::string& path) {
        root.write(path);
        return fileItem(path);
    }
    std::shared_ptr<RootTreeNode> tree;
};

// Keys print in byte order, so "Editor" comes before "editor". The nodes under a key print sorted
// by name: com.example.editor comes before com.example.tools, even though tools was added first.
// Each of the four dictionaries is followed by a divider line, including the three empty ones.
TEST_F(SeparationReportTest, NameTablesListKeysCaseSensitivelyAndNodesByName) {
    SeparatorByName::Dictionary unchanged, lower, alphanumeric, components;
    unchanged.addObjectWithSeparatorKey(node("com.example.tools"), "editor");
    unchanged.addObjectWithSeparatorKey(node("com.example.editor"), "editor");
    unchanged.addObjectWithSeparatorKey(node("com.example.editor"), "Editor");
    std::string text;
    TreeSeparatorReport::appendSeparatorInfo(text, {&unchanged, &lower, &alphanumeric, &components});
    EXPECT_EQ(text,
              " === Apps Info ===\n"
              "Editor -> com.example.editor;\n"
              "editor -> com.example.editor; com.example.tools;\n"
              "- - - - - - -\n"
              "- - - - - - -\n"
              "- - - - - - -\n"
              "- - - - - - -\n"
              "\n");
}

// Every section prints its heading even with no entries. The empty partly section is the only one
// without a blank line after its heading.
TEST_F(SeparationReportTest, SectionsWithoutEntriesKeepTheirHeadings) {
    std::string text;
    TreeSeparatorReport::appendSkipPathsAndSkipUniqueIdentifiers(text, {}, {});
    TreeSeparatorReport::appendSystemPaths(text, {});
    TreeSeparatorReport::appendPartlyNotSeparatedPaths(text, {});
    TreeSeparatorReport::appendFullyNotSeparatedPaths(text, {});
    TreeSeparatorReport::appendStatusHistory(text, {});
    EXPECT_EQ(text,
              " === Skip Paths ===\n\n"
              " === Skip Unique Identifiers ===\n\n"
              " === System Paths ===\n\n"
              " === Not Separated Paths #partly ===\n"
              " === Not Separated Paths #fully ===\n\n"
              " === Status ===\n\n");
}

// Partly keys are sorted, so /parent/one comes before /parent/two. Files under a key are sorted by
// bytes: "/x/A file" comes first because 'A' sorts before 'a'. Skip paths, skip identifiers and
// status lines keep the order they were given in, as "/z" before "/a" shows.
TEST_F(SeparationReportTest, PathSectionsAreSortedAndPartlyUnseparatedFilesGoUnderTheirParent) {
    auto a = file("/x/b file");
    auto b = file("/x/A file");
    auto c = file("/x/a file 2");
    SeparatorDictionary<DepFileItem> partly;
    partly.addObjectWithSeparatorKey(a, "/parent/two");
    partly.addObjectWithSeparatorKey(b, "/parent/one");
    partly.addObjectWithSeparatorKey(c, "/parent/one");
    std::string text;
    TreeSeparatorReport::appendPartlyNotSeparatedPaths(text, partly);
    TreeSeparatorReport::appendSkipPathsAndSkipUniqueIdentifiers(text, {"/z", "/a"}, {"bi:b", "bi:a"});
    TreeSeparatorReport::appendStatusHistory(text, {"Start...", "End..."});
    EXPECT_EQ(text,
              " === Not Separated Paths #partly ===\n"
              "-> /parent/one\n/x/A file\n/x/a file 2\n\n"
              "-> /parent/two\n/x/b file\n\n"
              " === Skip Paths ===\n/z\n/a\n\n"
              " === Skip Unique Identifiers ===\nbi:b\nbi:a\n\n"
              " === Status ===\nStart...\nEnd...\n\n");
}

// Solo's plist has no CFBundleIdentifier. Its line shows "(null)" rather than the domain id
// "solo", so the identifier printed comes from the bundle itself.
TEST_F(SeparationReportTest, GroupsWithAndWithoutFolderAndExtraDependencies) {
    writeBundle("/Applications/Suite/One.app", {{"CFBundleIdentifier", "com.suite.One"}, {"CFBundleExecutable", "One"}});
    writeBundle("/Applications/Solo.app", {{"CFBundleExecutable", "Solo"}});
    auto one = std::make_shared<SeparatedBundleItem>(bundleItem("/Applications/Suite/One.app"),
                                                     DomainBundleIdentifier::initWithBundleId("com.suite.One"));
    auto solo = std::make_shared<SeparatedBundleItem>(bundleItem("/Applications/Solo.app"),
                                                      DomainBundleIdentifier::initWithBundleId("solo"));
    auto plain = std::make_shared<AppsGroupInfo>("kb.group", "Plain");
    plain->addSeparatedBundle(solo);
    auto folder = std::make_shared<AppsGroupInfo>("/Applications/Suite", "Suite");
    // Only a group given a group path gets the "combined folder" line. The first constructor
    // argument is what follows "Group".
    folder->setGroupPath(std::string("/Applications/Suite"));
    folder->addSeparatedBundle(one);
    folder->addExtraDependency(file("/Users/tester/Library/Group Containers/X.suite"));

    std::string text;
    TreeSeparatorReport::appendGroups(text, {plain, folder});
    EXPECT_EQ(text,
              " === Created Groups ===\n\n"
              "Group kb.group\n bundles:\n  - /Applications/Solo.app (null)\n\n"
              "Group /Applications/Suite\n bundles:\n  - /Applications/Suite/One.app com.suite.One\n"
              " combined folder /Applications/Suite:\n"
              " extra dependencies:\n  - /Users/tester/Library/Group Containers/X.suite\n\n");
}

// Records what the report code asks for and answers the completion synchronously; an empty answer
// plays the part of a cancelled panel.
class RecordingPanel : public ReportSavePanel {
public:
    void chooseReportPath(std::string_view suggestedName, std::string_view fileType,
                          std::function<void(std::optional<std::string>)> completion) override {
        // The suggested name and type are joined with a dot, so the check below expects
        // "report.txt".
        asked = std::string(suggestedName) + "." + std::string(fileType);
        completion(answer);
    }
    void openWithDefaultApplication(const std::string& path) override { opened = path; }
    std::optional<std::string> answer;
    std::string asked, opened;
};

// AppReport::shared() outlives a single test, so its status history is cleared both before and
// after. Each hostile name goes in as raw bytes and must come out in its shown form, and the whole
// report must still be valid UTF-8.
TEST_F(SeparationReportTest, NamesThatAreNotUtf8AreShownWithReplacementCharacters) {
    AppReport::shared().clearStatusHistory();
    for (const auto& name : hostile::names()) AppReport::shared().updateStatus("Scanning " + name.bytes);
    const std::string report = SeparationReport::createReport();
    EXPECT_TRUE(platform::isValidUtf8(report));
    for (const auto& name : hostile::names())
        EXPECT_NE(report.find("Scanning " + name.shown + "\n"), std::string::npos) << name.what;
    AppReport::shared().clearStatusHistory();
}

TEST_F(SeparationReportTest, SavingThroughThePanel) {
    auto panel = std::make_shared<RecordingPanel>();
    ReportSavePanel::setShared(panel);
    SeparationReport::saveReport();  // cancelled
    // With no answer, the panel was still asked but nothing was opened, since there was no path to
    // write to.
    EXPECT_EQ(panel->asked, "report.txt");
    EXPECT_TRUE(panel->opened.empty());

    panel->answer = "/Users/tester/report.txt";
    SeparationReport::saveReport();
    EXPECT_EQ(panel->opened, "/Users/tester/report.txt");
    auto written = platform::readFile("/Users/tester/report.txt");
    ASSERT_TRUE(written);
    // rfind with start 0 only matches at position 0, so this checks that the report begins with
    // the product line.
    EXPECT_EQ(written->rfind("Brisqo Pro v", 0), 0u);
    EXPECT_NE(written->find("\n === Status ===\n"), std::string::npos);

    // A missing text or a missing path writes nothing. Only the first call names a file, and that
    // file must not appear.
    SeparationReport::saveReportToFile(std::nullopt, "/Users/tester/none.txt");
    SeparationReport::saveReportToFile(std::string("text"), std::nullopt);
    EXPECT_FALSE(platform::fileExists("/Users/tester/none.txt"));
    // The panel is shared, so it is reset here to keep it away from later tests.
    ReportSavePanel::setShared(nullptr);
}

}  // namespace
