// The file remover on a temporary root: the Trash or deletion, the helper's
// command before each move, and files that vanish meanwhile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileMessage.h"
#include "foundation/PathsGenerator.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "removal/HelperMessages.h"
#include "removal/UnifiedFileRemover.h"
#include "support/TempRoot.h"

namespace {

class PathItem : public UnifiedRemoveFileItem {
public:
    explicit PathItem(std::string path) : path(std::move(path)) {}
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>&) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error>&) override {}
    std::string getUnifiedRemoveFileItemPath() const override { return path; }
    std::string path;
};

class Listener : public UnifiedRemoveItemListener {
public:
    explicit Listener(bool toTrash) : toTrash(toTrash) {}
    bool isNeedRemoveToTrash() const override { return toTrash; }
    void onUnifiedItemRemoveCompletedWithError(const std::shared_ptr<UnifiedRemoveItem>&, bool ok,
                                               const std::optional<platform::Error>& e) override {
        results.emplace_back(ok, e);
    }
    void onUnifiedItemFoundAlreadyGone(const std::shared_ptr<UnifiedRemoveItem>&) override {
        // Said before the result, never after.
        EXPECT_TRUE(results.empty());
        ++foundGone;
    }
    bool toTrash;
    std::vector<std::pair<bool, std::optional<platform::Error>>> results;
    int foundGone = 0;
};

class UnifiedFileRemoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        PathsGenerator::resetForTesting();
        setHelperMessageSinkForTesting([this](const std::shared_ptr<FileMessage>& message) {
            Sent sent;
            sent.command = platform::plistString(*message->data(), "command").value_or("");
            if (auto paths = platform::plistArray(*message->data(), "paths"))
                for (const auto& p : *paths)
                    if (p.asString()) sent.paths.push_back(*p.asString());
            // What was on disk when the command went out.
            for (const auto& p : sent.paths) sent.existedThen.push_back(platform::fileInfo(p, false).has_value());
            messages.push_back(sent);
            if (onMessage) onMessage();
        });
    }
    void TearDown() override {
        setHelperMessageSinkForTesting(nullptr);
        PathsGenerator::resetForTesting();
    }

    std::pair<bool, std::optional<platform::Error>> remove(const std::string& path, bool toTrash) {
        auto listener = std::make_shared<Listener>(toTrash);
        UnifiedFileRemover::GetInstance().removeItemWithListener(std::make_shared<PathItem>(path), listener);
        EXPECT_EQ(listener->results.size(), 1u);
        toldGone = listener->foundGone == 1;
        return listener->results.empty() ? std::make_pair(false, std::optional<platform::Error>{})
                                         : listener->results[0];
    }

    struct Sent {
        std::string command;
        std::vector<std::string> paths;
        std::vector<bool> existedThen;
    };
    TempRoot root;
    bool toldGone = false;  // the last removal said the item was already gone
    std::vector<Sent> messages;
    std::function<void()> onMessage;
    std::string trash() const { return root.home() + "/.Trash"; }
    // A volume mounted under /Volumes, with a shared `.Trashes` of that mode
    // unless the mode is 0.
    std::string volume(const std::string& name, mode_t trashesMode) const {
        const std::string top = "/Volumes/" + name;
        root.mkdir(top);
        if (trashesMode) {
            root.mkdir(top + "/.Trashes");
            EXPECT_EQ(::chmod(root.phys(top + "/.Trashes").c_str(), trashesMode), 0);
        }
        return top;
    }
};

}  // namespace

TEST_F(UnifiedFileRemoverTest, ToTheTrashWithOneExcludeCommandBeforeEachMove) {
    const std::string a = root.home() + "/Library/Caches/com.acme.a";
    const std::string b = root.home() + "/Library/Preferences/com.acme.b.plist";
    root.write(a + "/cache.db", "x");
    root.write(b, "x");
    for (const auto& path : {a, b}) {
        EXPECT_TRUE(remove(path, true).first);
        EXPECT_FALSE(toldGone);
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].command, "exclude-paths");
    EXPECT_EQ(messages[0].paths, std::vector<std::string>{a});
    EXPECT_TRUE(messages[0].existedThen[0]);
    EXPECT_EQ(messages[1].paths, std::vector<std::string>{b});
    EXPECT_FALSE(platform::fileInfo(a, false));
    EXPECT_TRUE(platform::fileInfo(trash() + "/com.acme.a/cache.db", false));
    EXPECT_TRUE(platform::fileInfo(trash() + "/com.acme.b.plist", false));
}

TEST_F(UnifiedFileRemoverTest, DeletingSendsNoCommandAndRemovesDanglingLinks) {
    const std::string file = root.home() + "/Library/Logs/acme.log";
    const std::string link = root.home() + "/Desktop/Acme alias";
    root.write(file, "x");
    root.symlink(link, "/Applications/Gone.app");
    EXPECT_TRUE(remove(file, false).first);
    EXPECT_TRUE(remove(link, false).first);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(platform::fileInfo(file, false));
    EXPECT_FALSE(platform::fileInfo(link, false));

    const std::string trashedLink = root.home() + "/Desktop/Other alias";
    root.symlink(trashedLink, "/Applications/Gone.app");
    EXPECT_TRUE(remove(trashedLink, true).first);
    EXPECT_FALSE(platform::fileInfo(trashedLink, false));
    EXPECT_TRUE(platform::isSymbolicLink(trash() + "/Other alias"));
}

TEST_F(UnifiedFileRemoverTest, AMissingPathSucceedsWithoutTouchingTheDisk) {
    for (bool toTrash : {true, false}) {
        auto [ok, error] = remove(root.home() + "/Library/Caches/never-there", toTrash);
        EXPECT_TRUE(ok);
        EXPECT_FALSE(error);
        EXPECT_TRUE(toldGone);  // not this run's removal
    }
    auto [ok, error] = remove("", true);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(platform::fileInfo(trash(), false));  // not even the Trash was made
}

TEST_F(UnifiedFileRemoverTest, AFailedMoveCountsAsRemovedOnlyWhenTheFileIsGone) {
    const std::string file = root.home() + "/Library/Caches/vanishing";
    root.write(file, "x");
    // Someone else removes the file between the command and the move.
    onMessage = [&] { ASSERT_TRUE(platform::removeItem(file)); };
    auto [ok, error] = remove(file, true);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(error);
    EXPECT_TRUE(toldGone);

    // A Trash that cannot be made: the file stays, and the failure is reported.
    onMessage = nullptr;
    const std::string kept = root.home() + "/Library/Caches/kept";
    root.write(kept, "x");
    root.write(trash(), "not a folder");
    auto [keptOk, keptError] = remove(kept, true);
    EXPECT_FALSE(keptOk);
    EXPECT_TRUE(keptError);
    EXPECT_FALSE(toldGone);
    EXPECT_TRUE(platform::fileInfo(kept, false));
}

// Another run moves the item to the Trash between this run's finding it and
// its move: already gone for this run too, so that only the run that moved
// it counts (and logs) the move as its own.
TEST_F(UnifiedFileRemoverTest, AnItemAnotherRunMovesFirstIsAlreadyGone) {
    const std::string file = root.home() + "/Library/Caches/com.acme.shared";
    root.write(file + "/cache.db", "x");
    root.mkdir(trash());
    std::string takenTo;
    onMessage = [&] {
        auto taken = platform::trashItem(file, trash());
        ASSERT_TRUE(taken.ok());
        takenTo = *taken;
    };
    auto [ok, error] = remove(file, true);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(error);
    EXPECT_TRUE(toldGone);
    EXPECT_TRUE(platform::fileInfo(takenTo + "/cache.db", false));
}

// An item on another volume goes to that volume's own Trash of the user when
// the volume has a proper shared `.Trashes`, else to the user's Trash as
// before; a Trash of the user there that is a link takes nothing in.
TEST_F(UnifiedFileRemoverTest, AnItemOnAnotherVolumeGoesToThatVolumesOwnTrash) {
    platform::setTrashCrossDeviceForTesting(true);  // the volume is another device than the home
    struct Case {
        const char* name;
        mode_t trashesMode;
        bool linkedUserTrash;
        const char* landsIn;  // "volume", "home" or "" (refused)
    };
    const std::vector<Case> cases = {
        {"Ext", 01333, false, "volume"},
        {"Bare", 0, false, "home"},
        {"Open", 0777, false, "home"},  // not sticky: not a shared Trash
        {"Linked", 01333, true, ""},
    };
    const std::string uid = std::to_string(::getuid());
    for (const auto& c : cases) {
        const std::string top = volume(c.name, c.trashesMode);
        const std::string userTrash = top + "/.Trashes/" + uid;
        if (c.linkedUserTrash) {
            root.mkdir(top + "/Elsewhere");
            root.symlink(userTrash, "../Elsewhere");
        }
        const std::string item = top + "/Acme/acme-" + c.name + ".log";
        root.write(item, "x");
        auto [ok, error] = remove(item, true);
        const std::string landsIn = c.landsIn;
        EXPECT_EQ(ok, !landsIn.empty()) << c.name;
        EXPECT_EQ(platform::fileInfo(item, false).has_value(), landsIn.empty()) << c.name;
        EXPECT_EQ(platform::fileInfo(userTrash + "/acme-" + std::string(c.name) + ".log", false).has_value(),
                  landsIn == "volume")
            << c.name;
        EXPECT_EQ(platform::fileInfo(trash() + "/acme-" + std::string(c.name) + ".log", false).has_value(),
                  landsIn == "home")
            << c.name;
        if (landsIn == "volume") {
            auto made = platform::fileInfo(userTrash, false);
            ASSERT_TRUE(made) << c.name;
            EXPECT_EQ(made->mode & 07777, 0700u) << c.name;
        }
        if (landsIn == "home") EXPECT_FALSE(platform::fileInfo(top + "/.Trashes/" + uid, false)) << c.name;
        if (c.linkedUserTrash) EXPECT_TRUE(platform::contentsOfDirectory(top + "/Elsewhere")->empty()) << c.name;
    }
    platform::setTrashCrossDeviceForTesting(false);
}
