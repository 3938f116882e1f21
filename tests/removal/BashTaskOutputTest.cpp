// The reader of the error records that scripts print.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "removal/BashTaskExecutionResult.h"

namespace {

// One parsing case: the exact file text and the (code, message) pairs expected in file order; an
// empty list means the reader must return no value at all, not an empty list.
struct RecordCase {
    const char* name;
    const char* output;
    std::vector<std::pair<int64_t, std::string>> errors;  // empty: none
};

// Going by the expectations: a version other than 1, an empty or non-numeric code, or a head of
// four parts gives no record; a leading '+' on the code is accepted; a missing end line closes the
// record at end of file; an empty first message line is dropped; and an inner head line is kept in
// the first message while also opening a second, empty record.
const RecordCase kCases[] = {
    {"codeWithTwoLines", "QVERROR;1;-1743\nNot allowed\nto send events\nQVERROREND\n", {{-1743, "Not allowed\nto send events"}}},
    {"emptyFirstLine", "QVERROR;1;5\n\nsecond\nQVERROREND\n", {{5, "second"}}},
    {"otherVersionsAndNoCode", "QVERROR;2;5\nx\nQVERROREND\nQVERROR;1;\ny\nQVERROREND\nQVERROR;1;abc\nQVERROREND\n", {}},
    {"fourPieces", "QVERROR;1;5;9\nz\nQVERROREND\n", {}},
    {"missingEndLine", "before\nQVERROR;1;+7\nline one\nline two", {{7, "line one\nline two"}}},
    {"twoRecords", "QVERROR;1;1\na\nQVERROREND\nnoise\r\nQVERROR;1;-2\nb\nQVERROREND\n", {{1, "a"}, {-2, "b"}}},
    {"emptyFile", "", {}},
    {"noHead", "just output\n", {}},
    {"nestedHead", "QVERROR;1;1\nQVERROR;1;2\nQVERROREND\n", {{1, "QVERROR;1;2"}, {2, ""}}},
    // CR LF holds an empty line between its two breaks; it trails the message.
    {"carriageReturnLineFeed", "QVERROR;1;3\r\nm\r\nQVERROREND\r\n", {{3, "m\n"}}},
};

class ErrorRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ErrorRecords, ReadFromTheOutputFile) {
    const RecordCase& c = GetParam();
    // Each case gets its own file named after the case, so cases never read one another's input.
    const auto file = std::filesystem::temp_directory_path() / ("brisqo-records-" + std::string(c.name));
    // Binary mode writes the carriage returns and other bytes exactly as the case gives them.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.output;
    auto errors = errorsFromBashTaskOutput(file.string());
    // The file goes before any ASSERT can end the test early, so a failed case leaves nothing
    // behind in the temp folder.
    std::filesystem::remove(file);
    if (c.errors.empty()) {
        EXPECT_FALSE(errors.has_value()) << "no records gives nothing, not an empty list";
        return;
    }
    ASSERT_TRUE(errors.has_value());
    ASSERT_EQ(errors->size(), c.errors.size());
    for (size_t i = 0; i < c.errors.size(); ++i) {
        EXPECT_EQ((*errors)[i].domain, "com.quorvel.bashtask");
        EXPECT_EQ((*errors)[i].code, c.errors[i].first);
        EXPECT_EQ((*errors)[i].message, c.errors[i].second);
    }
}

// The name lambda makes each case's name the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorRecords, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorRecordsFile, MissingOrNotUTF8GivesNothing) {
    EXPECT_FALSE(errorsFromBashTaskOutput("/nonexistent/brisqo/output.txt"));
    const auto file = std::filesystem::temp_directory_path() / "brisqo-records-latin1";
    // The record is well formed but its message bytes are not valid UTF-8; the whole file then
    // gives no value, not the records without that message.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "QVERROR;1;1\n\xE9t\xE9\nQVERROREND\n";
    EXPECT_FALSE(errorsFromBashTaskOutput(file.string()));
    std::filesystem::remove(file);
}

}  // namespace
