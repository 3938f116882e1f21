/*
 * Checks the objects that turn removals into shell text or into requests for the privileged
 * helper. A FixedScript stub stands in for any child script, so the compound script's wrapping,
 * numbering, argument slicing and admin flag can be compared with exact strings. The quoting
 * helpers are checked against a table, and the AppleScript builder against whole here-documents.
 * The Finder, unlock and permanent-removal scripts are checked against a TempRoot tree, where
 * locked flags decide which unlock steps appear and missing paths are dropped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Dispatch.h"
#include "platform/FileFlags.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "removal/ASText.h"
#include "removal/AppleScriptInBash.h"
#include "removal/CompoundBashScript.h"
#include "removal/MoveToTrashUsingFinderBashScript.h"
#include "removal/RemovePermanentlyBashScript.h"
#include "removal/ShellPathUtil.h"
#include "removal/UnlockSystemLockedFilesScript.h"
#include "support/TempRoot.h"

namespace {

// A child with a fixed text that counts how often it was asked for it.
class FixedScript : public BashScript {
public:
    // The text and arguments form the BashScriptText that every build hands back unchanged; admin
    // is what requireAdminPrivileges reports, and the tests expect a compound to need admin once
    // any child does.
    FixedScript(std::string text, std::vector<std::string> args = {}, bool admin = false)
        : m_text{std::move(text), std::move(args)}, m_admin(admin) {}
    bool requireAdminPrivileges() const override { return m_admin; }
    bool allowBackgroundBuild() const override { return true; }
    // Counting builds lets a test prove that the compound asks each child again on every build
    // instead of keeping an earlier result.
    BashScriptText buildScript() override {
        ++builds;
        return m_text;
    }
    // Atomic, so a build run on a background thread can count while the test thread reads the
    // counter.
    std::atomic<int> builds{0};

private:
    BashScriptText m_text;
    bool m_admin;
};

// The error handler that tryBlock closes every try with: it logs the error number and message
// between QVERROR markers. Expected texts append it after each try body.
const std::string kTrap =
    "on error errorMessage number errorNumber\n"
    "   log (\"QVERROR;1;\" & errorNumber & \"\n\" & errorMessage & \"\nQVERROREND\")\n"
    "end try\n";

// Counts non-overlapping matches by resuming each search just past the previous match; for
// example, "aa" occurs twice in "aaaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace

TEST(CompoundBashScript, EachChildBecomesAFunctionCalledWithItsOwnArguments) {
    CompoundBashScript compound;
    auto first = std::make_shared<FixedScript>("first line", std::vector<std::string>{"a b", "c"});
    auto second = std::make_shared<FixedScript>("second line\n", std::vector<std::string>{}, true);
    auto third = std::make_shared<FixedScript>("", std::vector<std::string>{"d"});
    compound.append(first);
    compound.append(second);
    compound.append(third);
    EXPECT_TRUE(compound.requireAdminPrivileges());

    // Each child becomes a function whose body starts with the no-op ":" so that an empty body,
    // like the third child's, is still valid bash. The call slices the combined arguments as
    // "${@:start:count}": the first child's two arguments start at 1, and the third child's one
    // argument starts at 3 because the second child has none and is called bare.
    const std::string expected =
        "# script 1 \n"
        "brisqo_script_1() {\n:\nfirst line\n}\n"
        "brisqo_script_1 \"${@:1:2}\"\n"
        "# script 2 \n"
        "brisqo_script_2() {\n:\nsecond line\n\n}\n"
        "brisqo_script_2\n"
        "# script 3 \n"
        "brisqo_script_3() {\n:\n\n}\n"
        "brisqo_script_3 \"${@:3:1}\"\n";
    BashScriptText built = compound.buildScript();
    EXPECT_EQ(built.text, expected);
    // Arguments are concatenated in child order, matching the slice offsets above.
    EXPECT_EQ(built.arguments, (std::vector<std::string>{"a b", "c", "d"}));

    // Built again: numbered from 1 once more, and each child asked again.
    EXPECT_EQ(compound.buildScript(), built);
    // Two builds per child show that nothing is cached between builds.
    EXPECT_EQ(first->builds, 2);
    EXPECT_EQ(third->builds, 2);
}

// An empty compound needs no admin, may build in the background, and yields an empty text with no
// arguments.
TEST(CompoundBashScript, EmptyAndAdminRightsOnlyGrow) {
    CompoundBashScript compound;
    EXPECT_TRUE(compound.isEmpty());
    EXPECT_FALSE(compound.requireAdminPrivileges());
    EXPECT_TRUE(compound.allowBackgroundBuild());
    EXPECT_EQ(compound.buildScript(), BashScriptText{});

    // The admin flag from the first child is kept even though the child after it needs no admin.
    compound.append(std::make_shared<FixedScript>("x", std::vector<std::string>{}, true));
    compound.append(std::make_shared<FixedScript>("y"));
    EXPECT_FALSE(compound.isEmpty());
    EXPECT_TRUE(compound.requireAdminPrivileges());
}

TEST(CompoundBashScript, BuildsInTheBackgroundAndLongListsGoToAFile) {
    TempRoot root;
    auto compound = std::make_shared<CompoundBashScript>();
    // There are 3000 arguments of 100 characters each; the build moves this child's arguments out
    // of the argument list and into a file.
    std::vector<std::string> many(3000, std::string(100, 'p'));
    compound->append(std::make_shared<FixedScript>("echo many", many));
    compound->append(std::make_shared<FixedScript>("echo few", std::vector<std::string>{"one"}));
    // The argument file is written in this folder.
    compound->setArgumentFileFolder(platform::temporaryDirectory());

    std::atomic<bool> done{false};
    bool onMain = true;
    BashScriptText built;
    // The completion runs off the main thread; the test records that and sets done last, after the
    // text is stored.
    compound->buildScriptWithCompletion([&](BashScriptText text) {
        onMain = platform::isMainThread();
        built = std::move(text);
        done = true;
    });
    // Polls every 10 ms, for at most 30 seconds in total.
    for (int i = 0; i < 3000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(done);
    EXPECT_FALSE(onMain);
    ASSERT_EQ(built.arguments.size(), 3u);
    // The stored arguments are replaced by kArgumentFileOption followed by the file's path, and
    // the small child's "one" stays an ordinary argument after them.
    EXPECT_EQ(built.arguments[0], std::string(kArgumentFileOption));
    EXPECT_EQ(built.arguments[2], "one");
    // The path in the arguments is a host path, so it is mapped back to a logical path before it
    // is read.
    auto stored = platform::readFile(platform::toLogical(built.arguments[1]));
    ASSERT_TRUE(stored);
    // 3000 × 101 bytes: each argument adds one byte beyond its 100 characters.
    EXPECT_EQ(stored->size(), 3000u * 101);
    // The argument file is readable and writable by its owner only.
    EXPECT_EQ(platform::fileInfo(platform::toLogical(built.arguments[1]))->mode, 0600u);
}

// escapedPath backslash-escapes only double quotes and backslashes. shelledPath wraps its input in
// single quotes and turns each ' into '\'' so that $(...), backticks, ! and newlines stay literal;
// an empty input becomes ''.
TEST(ShellPathUtil, QuotingTable) {
    struct Case {
        std::string in, escaped, shelled;
    } cases[] = {
        {"", "", "''"},
        {"/a/b", "/a/b", "'/a/b'"},
        {"say \"hi\"", "say \\\"hi\\\"", "'say \"hi\"'"},
        {"a\\\"b", "a\\\\\\\"b", "'a\\\"b'"},
        {"it's", "it's", "'it'\\''s'"},
        {"$(touch PWNED) `x` !", "$(touch PWNED) `x` !", "'$(touch PWNED) `x` !'"},
        {"line\nEOF", "line\nEOF", "'line\nEOF'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellPathUtil::escapedPath(c.in), c.escaped) << c.in;
        EXPECT_EQ(ShellPathUtil::shelledPath(c.in), c.shelled) << c.in;
    }
    EXPECT_EQ(ShellPathUtil::quotedPath("a\"b"), "\"a\"b\"");

    for (const char* ok : {"com.example.app", "A-b_c.9"}) EXPECT_TRUE(ShellPathUtil::checkedIdentifier(ok, "label")) << ok;
    // Empty text, spaces, semicolons, $(...), newlines and non-ASCII letters are all rejected, and
    // the error message names the label passed in.
    for (const char* bad : {"", "a b", "a;b", "a$(x)", "a\nb", "ä"}) {
        auto r = ShellPathUtil::checkedIdentifier(bad, "bundle identifier");
        ASSERT_FALSE(r) << bad;
        EXPECT_NE(r.error().message.find("bundle identifier"), std::string::npos);
    }
}

TEST(AppleScriptInBash, TrapEmptyHereDocumentAndSharedText) {
    // The delimiter is quoted as 'EOF', so bash expands nothing inside the AppleScript body.
    EXPECT_EQ(AppleScriptInBash::hereDocumentWithBody({}), "osascript << 'EOF'\nEOF\n");
    EXPECT_EQ(AppleScriptInBash::hereDocumentWithBody([](AppleScriptInBash& b) { b.tryBlock({}); }),
              "osascript << 'EOF'\ntry\n" + kTrap + "EOF\n");
    // argumentSlice(0, 1) passes "${brisqo_args[@]:0:1}" after "-", and the body is wrapped in "on
    // run argv", so paths reach AppleScript as items of argv rather than as text spliced into the
    // script.
    EXPECT_EQ(AppleScriptInBash::hereDocumentWithArguments(AppleScriptInBash::argumentSlice(0, 1),
                                                           [](AppleScriptInBash& b) {
                                                               b.tellFinder([](AppleScriptInBash& f) {
                                                                   f.addLine("reveal ((item 1 of argv) as POSIX file)");
                                                                   f.activate();
                                                               });
                                                           }),
              "osascript - \"${brisqo_args[@]:0:1}\" << 'EOF'\non run argv\ntell application \"Finder\"\n"
              "reveal ((item 1 of argv) as POSIX file)\nactivate\nend tell\nend run\nEOF\n");

    auto shared = std::make_shared<std::string>("# before\n");
    // A builder given a shared string appends to what is already there; two here-documents are
    // written one after the other.
    AppleScriptInBash builder(shared);
    builder.beginHereDocument();
    builder.tellSystemEvents({});
    builder.endHereDocument();
    builder.beginHereDocument();
    builder.tellSystemPreferences({});
    builder.endHereDocument();
    EXPECT_EQ(*shared,
              "# before\nosascript << 'EOF'\ntell application \"System Events\"\nend tell\nEOF\n"
              "osascript << 'EOF'\ntell application \"System Preferences\"\nend tell\nEOF\n");

    EXPECT_EQ(ASText::decode("dHJ5"), "try");
    // Text that is not valid base64, including a length that is not a multiple of four, decodes to
    // an empty string.
    EXPECT_EQ(ASText::decode("not base64!"), "");
    EXPECT_EQ(ASText::decode("dHJ"), "");
}

class RemovalScriptTexts : public ::testing::Test {
protected:
    TempRoot root;
    // Maps a path in the tree to its physical host path, which is the form the scripts put into
    // their arguments.
    std::string host(const std::string& logical) { return root.phys(logical); }
};

TEST_F(RemovalScriptTexts, FinderScriptUnlocksTheLockedFolderFirstAndBatchesTenThousand) {
    root.write("/Locked/in.txt");
    ASSERT_TRUE(platform::setFileFlags("/Locked", platform::kUserImmutableFlag));
    ASSERT_TRUE(platform::setFileFlags("/Locked/in.txt", platform::kUserImmutableFlag));
    // gone.txt is never written, so it is dropped; only the existing, locked in.txt is kept.
    MoveToTrashUsingFinderBashScript small({"/Locked/in.txt", "/Locked/gone.txt"});
    BashScriptText text = small.buildScript();
    // The locked parent /Locked is unlocked first, in its own here-document with slice 0:1. The
    // deletion batch then takes slice 1:1 and unlocks each locked item before adding it to
    // filesToDelete.
    const std::string expectedTail =
        "osascript - \"${brisqo_args[@]:0:1}\" << 'EOF'\n"
        "on run argv\ntry\ntell application \"Finder\"\n"
        "set posixFile to (item 1 of argv) as POSIX file\n"
        "set fItem to item posixFile\nset locked of fItem to false\n"
        "end tell\n" + kTrap + "end run\nEOF\n"
        "osascript - \"${brisqo_args[@]:1:1}\" << 'EOF'\n"
        "on run argv\ntry\ntell application \"Finder\"\nset filesToDelete to {}\n"
        "set posixFile to (item 1 of argv) as POSIX file\n"
        "set fItem to item posixFile\nset locked of fItem to false\n"
        "set end of filesToDelete to posixFile\n"
        "with timeout of 3600 seconds\nset result to delete filesToDelete\nend timeout\n"
        "end tell\n" + kTrap + "end run\nEOF\n";
    // Only the tail is pinned; the text before it is not checked.
    ASSERT_GE(text.text.size(), expectedTail.size());
    EXPECT_EQ(text.text.substr(text.text.size() - expectedTail.size()), expectedTail);
    EXPECT_EQ(text.arguments, (std::vector<std::string>{host("/Locked"), host("/Locked/in.txt")}));

    // With 10001 unlocked files, the Finder script makes two batches, 0:10000 and 10000:1, each
    // with a single delete, and writes no unlock lines because nothing is locked.
    std::vector<std::string> paths;
    for (int i = 0; i < 10001; ++i) {
        std::string p = "/Many/f" + std::to_string(i);
        root.write(p);
        paths.push_back(p);
    }
    MoveToTrashUsingFinderBashScript many(paths);
    BashScriptText big = many.buildScript();
    EXPECT_EQ(count(big.text, "set result to delete filesToDelete\n"), 2u);
    EXPECT_EQ(count(big.text, "set end of filesToDelete to posixFile\n"), 10001u);
    EXPECT_NE(big.text.find("osascript - \"${brisqo_args[@]:0:10000}\" << 'EOF'\n"), std::string::npos);
    EXPECT_NE(big.text.find("osascript - \"${brisqo_args[@]:10000:1}\" << 'EOF'\n"), std::string::npos);
    EXPECT_EQ(count(big.text, "set locked of fItem"), 0u);
    EXPECT_EQ(big.arguments.size(), 10001u);

    // When every path is missing, the script builds an empty text.
    EXPECT_EQ(MoveToTrashUsingFinderBashScript({"/nothing/here"}).buildScript(), BashScriptText{});
}

TEST_F(RemovalScriptTexts, UnlockAndPermanentRequestsNameTheTreesPathsInOrder) {
    root.write("/Locked/both");
    root.write("/Plain/file");
    ASSERT_TRUE(platform::setFileFlags("/Locked", platform::kUserImmutableFlag));
    ASSERT_TRUE(platform::setFileFlags("/Locked/both", platform::kImmutableFlags));
    using Op = RootHelperProtocol::Operation;
    auto request = [](Op operation, std::vector<std::string> paths) {
        RootHelperProtocol::Request r;
        r.operation = operation;
        // Mirrors the expected requests: ClearFlags requests carry kImmutableFlags, and every
        // other operation carries no flags.
        r.flags = operation == Op::ClearFlags ? platform::kImmutableFlags : 0;
        r.paths = std::move(paths);
        return r;
    };
    // Collects each step's request and fails the test for any step that has none.
    auto requests = [](const std::vector<RootStep>& steps) {
        std::vector<RootHelperProtocol::Request> out;
        for (const auto& step : steps) {
            EXPECT_TRUE(step.request);
            if (step.request) out.push_back(*step.request);
        }
        return out;
    };

    // Root gets the logical paths of the tree, never text.
    UnlockSystemLockedFilesScript unlock({"/Locked/both", "/Plain/file"}, 501);
    EXPECT_EQ(unlock.buildScript(), BashScriptText{});
    // A single ClearFlags request names both paths in the order given, including /Plain/file,
    // which is not locked.
    EXPECT_EQ(requests(unlock.buildRootSteps()),
              (std::vector{request(Op::ClearFlags, {"/Locked/both", "/Plain/file"})}));

    // The locked parent first, then the locked item, then the removals.
    RemovePermanentlyBashScript permanent({"/Locked/both", "/Plain/file", "/Plain/missing"}, 501);
    // Flags are cleared on the locked parent, then on the locked item, and then one Remove request
    // names the existing paths, leaving out /Plain/missing.
    EXPECT_EQ(requests(permanent.buildRootSteps()),
              (std::vector{request(Op::ClearFlags, {"/Locked"}), request(Op::ClearFlags, {"/Locked/both"}),
                           request(Op::Remove, {"/Locked/both", "/Plain/file"})}));
    EXPECT_TRUE(RemovePermanentlyBashScript({"/Plain/missing"}, 501).buildRootSteps().empty());
}
