/*
 * Tests how RemovedItemDataCollected turns into JSON and how a numeric type code maps to its text.
 * It also checks that RemoveDataSourceKey gives every object its own key. The first test is
 * table-driven. The second frees an object and copies one, to show that keys are neither reused
 * nor shared.
 */
#include <gtest/gtest.h>

#include <memory>

#include "removal/RemovedItemDataCollected.h"

namespace {

TEST(RemovedItemRecordTest, JSONHasThePresentValuesAndTheTextOfAKnownType) {
    struct Case {
        RemovedItemDataCollected record;
        nlohmann::json json;
    };
    // Each record takes an optional name, version and bundle ID, an integer type code and a
    // trailing string. The JSON holds only the fields that are present. Codes 0 to 12 add a "type"
    // text, while 13, -1 and 99 leave "type" out. The trailing string never shows up in any of
    // these JSON objects.
    const Case cases[] = {
        {RemovedItemDataCollected("Helper", std::nullopt, std::nullopt, 3, "1"), {{"name", "Helper"}, {"type", "li"}}},
        {RemovedItemDataCollected("Tool", std::string("1.2"), std::string("com.example.tool"), 0, "2"),
         {{"name", "Tool"}, {"version", "1.2"}, {"bundleId", "com.example.tool"}, {"type", "a"}}},
        {RemovedItemDataCollected(std::nullopt, std::nullopt, std::string("abc"), 10, "3"),
         {{"bundleId", "abc"}, {"type", "bec"}}},
        {RemovedItemDataCollected("X", std::nullopt, std::nullopt, 12, "4"), {{"name", "X"}, {"type", "unknown"}}},
        {RemovedItemDataCollected("X", std::nullopt, std::nullopt, 13, "5"), {{"name", "X"}}},
        {RemovedItemDataCollected("X", std::nullopt, std::nullopt, -1, "6"), {{"name", "X"}}},
        {RemovedItemDataCollected(std::nullopt, std::nullopt, std::nullopt, 99, "7"), nlohmann::json::object()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.record.toJSON(), c.json) << c.record.toJSON().dump();
    // The table is indexed by the code itself, so texts[code] is the expected text, and code 12
    // gives "unknown".
    const char* texts[] = {"a", "as", "la", "li", "ss", "pp", "ip", "w", "bes", "bef", "bec", "beo", "unknown"};
    for (int32_t code = 0; code <= 12; ++code)
        EXPECT_EQ(RemovedItemDataCollected::stringRepresentationOfDeletedBundleType(code), texts[code]);
}

// Keys are drawn when an object is made, so a later object never takes the
// key of an earlier one, even at the address the earlier one had.
struct RecordMaker {
    RemoveDataSourceKey key;
};

// A key keeps its value across reads. An object made after the first one is freed gets a different
// key, and so does a copy. The last check requires the key to be a decimal number string that
// round-trips through stoull, so it has no leading zeros or other text.
TEST(RemovedItemRecordTest, EveryObjectThatMakesRecordsHasAKeyOfItsOwn) {
    auto first = std::make_unique<RecordMaker>();
    const std::string firstKey = first->key.value();
    EXPECT_EQ(first->key.value(), firstKey);
    first.reset();
    auto second = std::make_unique<RecordMaker>();
    EXPECT_NE(second->key.value(), firstKey);
    RecordMaker copy = *second;
    EXPECT_NE(copy.key.value(), second->key.value());
    EXPECT_EQ(std::to_string(std::stoull(second->key.value())), second->key.value());
}

}  // namespace
