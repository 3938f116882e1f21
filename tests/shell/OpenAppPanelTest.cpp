/*
 * Tests the panel that picks application bundles, working on a fixed folder tree that the
 * constructor writes into the fixture's root. One test checks the static rule that decides which
 * paths are enabled. Another drives the dialog directly: it lists a folder in the background,
 * enters folders and keeps only bundles from a selection. A third opens the program's own panel
 * with no presenter, finds the dialog it shows, and checks that each open answers its completion
 * exactly once. The last installs a scripted presenter and checks the settings it is given.
 */
#include <QListView>
#include <QTest>

#include "ShellFixture.h"
#include "shell/OpenAppPanel.h"

namespace {

class OpenAppPanelTest : public ShellTest {
protected:
    // Builds six entries under /Applications: two bundles (one of them nested in Tools), a plain
    // file, and three links. With the program's bundle from ShellTest, that gives the seven
    // entries the dialog tests wait for.
    OpenAppPanelTest() {
        const auto& root = m_bundle.root();
        root.write("/Applications/Mail.app/Contents/Info.plist");
        root.mkdir("/Applications/Tools");
        root.write("/Applications/Tools/Notes.app/Contents/Info.plist");
        root.write("/Applications/readme.txt", "text");
        root.symlink("/Applications/Mail link", "/Applications/Mail.app");
        // Missing.app is never written, so this link dangles.
        root.symlink("/Applications/Gone", "/Applications/Missing.app");
        // The target is relative, so it resolves against the link's own folder and names
        // /Applications/Tools.
        root.symlink("/Applications/Tools link", "Tools");
    }
};

// Bundles and folders are enabled, whether named directly or through a link. A plain file, a
// dangling link, a path that does not exist, no path and an empty path are all disabled.
TEST_F(OpenAppPanelTest, EnableRule) {
    struct Case {
        std::optional<std::string_view> path;
        bool enabled;
    } cases[] = {
        {"/Applications/readme.txt", false},
        {"/Applications/Gone", false},
        {"/Applications/Nothing here", false},
        {std::nullopt, false},
        {"", false},
        {"/Applications/Mail.app", true},
        {"/Applications/Mail link", true},
        {"/Applications/Tools", true},
        {"/Applications/Tools link", true},
    };
    for (const auto& c : cases) {
        // Labels each failure with its path, or with "(none)" when there is no path.
        SCOPED_TRACE(std::string(c.path.value_or("(none)")));
        EXPECT_EQ(OpenAppPanel::panelShouldEnableURL(c.path), c.enabled);
    }
}

TEST_F(OpenAppPanelTest, DialogListsEntersFoldersAndChoosesBundles) {
    // Starts from a fresh panel's default settings and changes only the folder.
    OpenAppPanelSettings settings = OpenAppPanel().getOpenPanel();
    settings.directory = "/Applications";
    OpenAppPanelDialog dialog(settings);
    EXPECT_EQ(dialog.currentFolder(), "/Applications");
    // The program's own bundle lies in the same folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.entries().size() == 7; }, 5000));
    const auto listed = dialog.entries();
    // Loading the pairs into a map sorts them by path, so the check does not depend on listing
    // order. The bool is each entry's enabled state.
    const std::map<std::string, bool> entries(listed.begin(), listed.end());
    EXPECT_EQ(entries, (std::map<std::string, bool>{{"/Applications/Brisqo Pro.app", true},
                                                    {"/Applications/Gone", false},
                                                    {"/Applications/Mail link", true},
                                                    {"/Applications/Mail.app", true},
                                                    {"/Applications/Tools", true},
                                                    {"/Applications/Tools link", true},
                                                    {"/Applications/readme.txt", false}}));
    // Bundles are chosen, also through a link; folders and disabled entries are not.
    dialog.selectPaths({"/Applications/Mail.app", "/Applications/Mail link", "/Applications/Tools",
                        "/Applications/readme.txt"});
    // Only the two bundles remain. "Mail link" comes first, as byte order would put it, since a
    // space sorts before a dot.
    EXPECT_EQ(dialog.chosenPaths(), (std::vector<std::string>{"/Applications/Mail link", "/Applications/Mail.app"}));
    // A bundle is never entered; a folder is, and paths stay inside the root.
    EXPECT_FALSE(dialog.enterFolder("/Applications/Mail.app"));
    EXPECT_FALSE(dialog.enterFolder("/Applications/readme.txt"));
    EXPECT_TRUE(dialog.enterFolder("/Applications/Tools"));
    // Entering a folder starts a new listing in the background; Tools holds only Notes.app.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.entries().size() == 1; }, 5000));
    EXPECT_EQ(dialog.entries()[0], std::make_pair(std::string("/Applications/Tools/Notes.app"), true));
    // A relative path is refused.
    EXPECT_FALSE(dialog.enterFolder("Applications"));
    // Climbing above the root with ".." is accepted, but the dialog stops at the root.
    EXPECT_TRUE(dialog.enterFolder("/Applications/../../.."));
    EXPECT_EQ(dialog.currentFolder(), "/");
}

TEST_F(OpenAppPanelTest, TheProgramsPanelAnswersOnceWithTheChosenBundles) {
    // With no presenter, open shows a real dialog, which the test then finds among the top-level
    // widgets.
    setOpenAppPanelPresenter(nullptr);
    OpenAppPanel panel;
    panel.getOpenPanel().directory = "/Applications";
    std::vector<std::optional<std::vector<std::string>>> answers;
    panel.open([&](std::optional<std::vector<std::string>> paths) { answers.push_back(paths); });
    OpenAppPanelDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<OpenAppPanelDialog*>(widget)) dialog = found;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->entries().size() == 7; }, 5000));
    // Nothing is answered until the dialog closes.
    EXPECT_TRUE(answers.empty());
    dialog->selectPaths({"/Applications/Mail.app", "/Applications/readme.txt"});
    dialog->accept();
    ASSERT_EQ(answers.size(), 1u);
    // The disabled text file is dropped from the answer.
    EXPECT_EQ(answers[0], std::vector<std::string>{"/Applications/Mail.app"});

    panel.open([&](std::optional<std::vector<std::string>> paths) { answers.push_back(paths); });
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<OpenAppPanelDialog*>(widget); found && found->isVisible()) found->reject();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1]);
    // Runs pending deleteLater deletions so the dialogs are gone before the fixture tears down.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(OpenAppPanelTest, OpensThroughTheReplaceablePresenter) {
    struct Scripted : OpenAppPanelPresenter {
        OpenAppPanelSettings seen;
        // Answers synchronously from inside open, after keeping a copy of the settings.
        void open(const OpenAppPanelSettings& settings, OpenAppPanelCompletion completion) override {
            seen = settings;
            completion(std::vector<std::string>{"/Applications/Mail.app"});
        }
    };
    auto scripted = std::make_shared<Scripted>();
    setOpenAppPanelPresenter(scripted);
    OpenAppPanel panel;
    panel.getOpenPanel().title = "Choose";
    std::optional<std::vector<std::string>> chosen;
    panel.open([&](std::optional<std::vector<std::string>> paths) { chosen = paths; });
    // Removes the shared presenter straight after use so it does not carry over into other tests.
    setOpenAppPanelPresenter(nullptr);
    EXPECT_EQ(chosen, std::vector<std::string>{"/Applications/Mail.app"});
    EXPECT_EQ(scripted->seen.title, "Choose");
    // These three flags are the panel's defaults, since the test set only the title.
    EXPECT_TRUE(scripted->seen.allowsMultipleSelection);
    EXPECT_TRUE(scripted->seen.canChooseFiles);
    EXPECT_FALSE(scripted->seen.canChooseDirectories);
}

}  // namespace
