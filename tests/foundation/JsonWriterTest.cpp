/*
 * Tests the JSON and line writers over trees of JObject, JArray and JTextValue, along with the
 * escape routine and the file write provider. The render helper joins every piece WriterToJSON
 * hands to its write command, so each test compares the whole output text. Several tests then
 * parse that text with nlohmann::json to show it is valid JSON and gives back the original bytes.
 * Object members follow the sort orders set per key, and keys without an order come after them. A
 * text value with no text is left out of both objects and arrays.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/JArray.h"
#include "foundation/JObject.h"
#include "foundation/JSONEscape.h"
#include "foundation/JTextValue.h"
#include "foundation/WriterToJSON.h"
#include "foundation/WriterToZDTF.h"
#include "foundation/WriteToFileProvider.h"
#include "platform/FileManager.h"
#include "support/HostileNames.h"
#include "support/TempRoot.h"

namespace {

// The pieces are appended in the order they arrive. The writer adds no trailing newline, as every
// expected string shows.
std::string render(const std::shared_ptr<JValue>& value) {
    std::string out;
    WriterToJSON().writeValueUsingCommand(value, [&](std::string_view piece) { out.append(piece); });
    return out;
}

// Passing nullopt gives a value that the writers skip entirely, as the next tests check.
std::shared_ptr<JTextValue> text(std::optional<std::string> t) { return JTextValue::withText(std::move(t)); }

}  // namespace

TEST(JSONEscape, EscapesInTheOrderOfTheTable) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"/Users/a/b", "\\/Users\\/a\\/b"},
        {"a\\nb", "a\\\\nb"},  // a backslash and "n", not a line feed
        {"say \"hi\"", "say \\\"hi\\\""},
        {"l\nb\bf\fr\rt\t", "l\\nb\\bf\\fr\\rt\\t"},
        {std::string("x\x01y\x1fz", 5), "x\\u0001y\\u001fz"},
        {"naïve 日本", "naïve 日本"},
    };
    // Streaming the input as the failure message shows which case failed.
    for (const auto& c : cases) EXPECT_EQ(escapeForJSON(c.in), c.out) << c.in;
}

// Sort orders 1 to 3 are set before any value exists, and values are then inserted as changes,
// application, date. The output follows the orders, not insertion. Each level indents two more
// spaces, every member but the last ends with a comma, and a closing bracket sits at its parent's
// indent.
TEST(WriterToJSON, NestedLayoutWithSortOrders) {
    auto root = std::make_shared<JObject>();
    root->setSortOrderForKey(1, std::string("application"));
    root->setSortOrderForKey(2, std::string("date"));
    root->setSortOrderForKey(3, std::string("changes"));
    auto changes = std::make_shared<JObject>();
    auto group = std::make_shared<JObject>();
    auto removed = std::make_shared<JArray>();
    removed->addValue(text("/a"));
    removed->addValue(text("/b"));
    group->setValueForKey(removed, std::string("removed"));
    changes->setValueForKey(group, std::string("bi:x"));
    // Stored out of order: the sort orders decide.
    root->setValueForKey(changes, std::string("changes"));
    root->setValueForKey(text("Brisqo"), std::string("application"));
    root->setValueForKey(text("today"), std::string("date"));

    EXPECT_EQ(render(root),
              "{\n"
              "  \"application\": \"Brisqo\",\n"
              "  \"date\": \"today\",\n"
              "  \"changes\": {\n"
              "    \"bi:x\": {\n"
              "      \"removed\": [\n"
              "        \"\\/a\",\n"
              "        \"\\/b\"\n"
              "      ]\n"
              "    }\n"
              "  }\n"
              "}");
}

// The loop inserts k3, k2, k1 with matching orders, so the output reads k1, k2, k3 and then the
// ordered "empty". The unordered keys come after all ordered ones.
TEST(WriterToJSON, KeysWithoutOrderComeLastAndEmptyContainersAndMissingTexts) {
    auto root = std::make_shared<JObject>();
    root->setValueForKey(text("4"), std::string("unordered"));
    for (int i = 3; i >= 1; --i) {
        std::string key = "k" + std::to_string(i);
        root->setValueForKey(text(std::to_string(i)), key);
        root->setSortOrderForKey(uint64_t(i), key);
    }
    root->setValueForKey(std::make_shared<JArray>(), std::string("empty"));
    root->setSortOrderForKey(4, std::string("empty"));
    // A text without value leaves no dangling key, and no gap in an array.
    root->setValueForKey(text(std::nullopt), std::string("missing"));
    // Order 0 would put "missing" ahead of k1, so its absence from the output shows that a null
    // text is dropped even when it has an order.
    root->setSortOrderForKey(0, std::string("missing"));
    auto list = std::make_shared<JArray>();
    // The array keeps only "x", with no comma or blank entry before it.
    list->addValue(text(std::nullopt));
    list->addValue(text("x"));
    root->setValueForKey(list, std::string("list"));

    const std::string json = render(root);
    EXPECT_EQ(json,
              "{\n"
              "  \"k1\": \"1\",\n"
              "  \"k2\": \"2\",\n"
              "  \"k3\": \"3\",\n"
              "  \"empty\": [\n"
              "    ],\n"
              "  \"unordered\": \"4\",\n"
              "  \"list\": [\n"
              "    \"x\"\n"
              "  ]\n"
              "}");
    // An empty array closes at the inner indent ("[\n    ]"), unlike a filled one. The parser
    // still accepts it, because the extra spaces are only whitespace.
    EXPECT_TRUE(nlohmann::json::accept(json));
    EXPECT_EQ(render(std::make_shared<JObject>()), "{\n  }");
}

// The path mixes 0x01, ESC, DEL, a line feed, a slash, quotes and a backslash. Parsing the output
// back must give the exact original bytes.
TEST(WriterToJSON, ControlCharactersGiveValidJson) {
    auto root = std::make_shared<JObject>();
    std::string path = "/Users/a/odd\x01\x1b name\x7f\n/\"q\"\\";
    root->setValueForKey(text(path), std::string("path"));
    auto parsed = nlohmann::json::parse(render(root));
    EXPECT_EQ(parsed["path"].get<std::string>(), path);
}

TEST(JObject, LookupsAndCreation) {
    JObject object;
    object.setValueForKey(text("t"), std::string("key"));
    bool created = false;
    // "key" holds a text, so objectForKey puts a new object in its place and reports created. A
    // second call returns that same object with created false. A missing key (nullopt) gives null.
    auto made = object.objectForKey(std::string("key"), &created);
    ASSERT_TRUE(made);
    EXPECT_TRUE(created);
    EXPECT_EQ(object.valueForKey(std::string("key")), made);
    EXPECT_EQ(object.objectForKey(std::string("key"), &created), made);
    EXPECT_FALSE(created);
    EXPECT_FALSE(object.objectForKey(std::nullopt, &created));

    object.setSortOrderForKey(7, std::string("key"));
    object.setValueForKey(nullptr, std::string("key"));  // removes the value, keeps the order
    // count() counts only stored values, so a sort order left behind does not count.
    EXPECT_EQ(object.count(), 0u);
    EXPECT_EQ(object.sortOrderValueForKey(std::string("key")), 7u);
    EXPECT_EQ(object.sortOrderValueForKey(std::nullopt), JObject::kNoSortOrder);

    JArray array;
    array.addValue(text("a"));
    // A null value is not stored, so count stays at 1.
    array.addValue(nullptr);
    EXPECT_EQ(array.count(), 1u);
    // Out-of-range indexes on both sides give null instead of failing.
    EXPECT_FALSE(array.valueAtIndex(-1));
    EXPECT_FALSE(array.valueAtIndex(1));
    EXPECT_TRUE(array.valueAtIndex(0));
}

// Each group key becomes a "*\t<key>" line. A removed path becomes "x\t<path>", and a trash move
// becomes "-\t<original>\t<trash>". Each group ends with a blank line, and a plain text member at
// the root ("date") is skipped.
TEST(WriterToZDTF, PlainTextLines) {
    auto root = std::make_shared<JObject>();
    auto group = std::make_shared<JObject>();
    auto removed = std::make_shared<JArray>();
    removed->addValue(text("/r"));
    group->setValueForKey(removed, std::string("removed"));
    auto moved = std::make_shared<JArray>();
    auto entry = std::make_shared<JObject>();
    entry->setValueForKey(text("/t"), std::string("path in trash"));
    entry->setValueForKey(text("/o"), std::string("original path"));
    moved->addValue(entry);
    group->setValueForKey(moved, std::string("moved to trash"));
    root->setValueForKey(group, std::string("bi:x"));
    root->setValueForKey(text("ignored"), std::string("date"));
    std::string out;
    WriterToZDTF().writeValueUsingCommand(root, [&](std::string_view piece) { out.append(piece); });
    EXPECT_EQ(out, "*\tbi:x\nx\t/r\n-\t/o\t/t\n\n");
}

TEST(WriteToFileProvider, PiecesGoWhereTheFolderLinkLeadsInsideTheRoot) {
    // The log folder is a link with a Mac path as its target.
    class Folder : public WriteToFileProviderDelegate {
    public:
        std::optional<std::string> logFolderPathForWriteProvider(const WriteToFileProvider&) override {
            return "/Users/tester/Logs";
        }
        std::optional<std::string> logFileNameForObjectOfLogForWriter(const std::shared_ptr<JValue>&,
                                                                      const std::shared_ptr<Log>&,
                                                                      const WriteToFileProvider&) override {
            return "pass.log";
        }
    };
    // The delegate names a folder under /Users that exists in the root only as a link to a folder
    // under /Volumes.
    TempRoot root;
    root.mkdir("/Volumes/Data/Logs");
    root.symlink("/Users/tester/Logs", "/Volumes/Data/Logs");
    auto folder = std::make_shared<Folder>();
    WriteToFileProvider provider(folder);
    // The object and the log are null; this delegate ignores them. Both writes go to one file, so
    // its text is "one two".
    provider.provideWriteCommandForObjectOfLogWithCompletion(nullptr, nullptr, [](const WriteCommand& write) {
        write("one ");
        write("two");
    });
    // Reading at the link's target shows the file landed in the real folder.
    EXPECT_EQ(*platform::readFile("/Volumes/Data/Logs/pass.log"), "one two");
}

// Each hostile name is given as raw bytes (bytes) together with a form the writers put out instead
// (shown). Both the JSON parser and the ZDTF lines must see the shown form, in values and in keys
// alike.
TEST(WriterToJSON, NamesThatAreNotUtf8GiveValidJsonAndLogLines) {
    for (const auto& name : hostile::names()) {
        SCOPED_TRACE(name.what);
        const std::string path = "/Users/a/" + name.bytes;
        auto root = std::make_shared<JObject>();
        root->setValueForKey(text(path), std::string("path"));
        root->setValueForKey(text("k"), name.bytes);
        auto parsed = nlohmann::json::parse(render(root));
        EXPECT_EQ(parsed["path"].get<std::string>(), "/Users/a/" + name.shown);
        EXPECT_EQ(parsed[name.shown].get<std::string>(), "k");

        auto group = std::make_shared<JObject>();
        auto removed = std::make_shared<JArray>();
        removed->addValue(text(path));
        group->setValueForKey(removed, std::string("removed"));
        auto changes = std::make_shared<JObject>();
        changes->setValueForKey(group, "bi:" + name.bytes);
        std::string lines;
        WriterToZDTF().writeValueUsingCommand(changes, [&](std::string_view piece) { lines.append(piece); });
        EXPECT_EQ(lines, "*\tbi:" + name.shown + "\nx\t/Users/a/" + name.shown + "\n\n");
    }
}
