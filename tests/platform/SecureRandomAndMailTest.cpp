/*
 * Checks that uniform random draws stay below their bound and cover it, that UUID strings have the
 * version-4 layout in upper case without repeats, and that a mail draft becomes a fixed argument
 * list.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/MailComposer.h"
#include "platform/SecureRandom.h"

TEST(SecureRandomTest, UniformDrawsStayInRangeAndReachEveryValue) {
    std::map<uint32_t, int> seen;
    // 3700 draws over 37 values average 100 per value, so a value that never appears points to a
    // bias; the map's sorted keys make rbegin the largest draw.
    for (int i = 0; i < 3700; ++i) ++seen[platform::secureRandomUniform(37)];
    EXPECT_EQ(seen.size(), 37u);
    EXPECT_LT(seen.rbegin()->first, 37u);
    EXPECT_EQ(platform::secureRandomUniform(1), 0u);
    // A bound of 0 answers 0 instead of failing.
    EXPECT_EQ(platform::secureRandomUniform(0), 0u);
}

TEST(SecureRandomTest, UUIDsAreVersionFourUpperCaseAndNew) {
    std::set<std::string> made;
    for (int i = 0; i < 50; ++i) {
        const std::string uuid = platform::secureRandomUUIDString();
        ASSERT_EQ(uuid.size(), 36u);
        // Hyphens sit at offsets 8, 13, 18 and 23, offset 14 holds the version digit 4, and offset
        // 19 the variant digit 8, 9, A or B.
        for (size_t at : {8u, 13u, 18u, 23u}) EXPECT_EQ(uuid[at], '-') << uuid;
        EXPECT_EQ(uuid[14], '4') << uuid;
        EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos) << uuid;
        EXPECT_EQ(uuid.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << uuid;
        made.insert(uuid);
    }
    EXPECT_EQ(made.size(), 50u);
}

TEST(MailComposerTest, EveryPartOfADraftIsASeparateArgument) {
    // A body holding shell syntax and a line that looks like an option must stay one argument
    // after --body, with each attachment after --attach and the recipients last.
    platform::MailDraft draft{"Brisqo Pro Support", {"support@quorvel.com"}, "$(rm -rf ~)\n--attach /etc/passwd", {}};
    EXPECT_EQ(platform::desktopMailComposerArguments(draft, {"/tmp/x/report.txt"}),
              (std::vector<std::string>{"--utf8", "--subject", "Brisqo Pro Support", "--body",
                                        "$(rm -rf ~)\n--attach /etc/passwd", "--attach", "/tmp/x/report.txt",
                                        "support@quorvel.com"}));
}
