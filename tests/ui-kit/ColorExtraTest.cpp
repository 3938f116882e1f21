/*
 * Checks the hex colour parser, its cache and the fixed named colours. colorWithHexString returns
 * nothing for absent text. Otherwise it returns a result holding either a shared colour object
 * cached under the exact text passed, or an error that quotes that text.
 * colorWithHexStringNotCacheable parses without the cache, and hexColorCacheSizeForTesting reports
 * the cache's size and, through its pointer argument, whether the cache exists yet.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "QtTestApp.h"
#include "UiKitFixture.h"
#include "ui-kit/ColorExtra.h"

namespace {

// Builds a colour from channels in the range 0 to 255, opaque unless alpha is given; for example,
// rgb(255, 0, 0, 128) has alpha 128/255.
Color rgb(int r, int g, int b, int a = 255) {
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

}  // namespace

TEST(ColorExtra, NullTextGivesNothingAndCreatesNoCache) {
    // Each test runs in a process of its own under ctest, so the cache
    // exists here only if something before this call created it.
    bool createdBefore = false;
    hexColorCacheSizeForTesting(&createdBefore);
    EXPECT_FALSE(colorWithHexString(std::nullopt).has_value());
    bool createdAfter = false;
    hexColorCacheSizeForTesting(&createdAfter);
    // Compares with the earlier state instead of expecting false, so the check holds whether or
    // not earlier code made the cache.
    EXPECT_EQ(createdAfter, createdBefore);
}

TEST(ColorExtra, HexFormsParse) {
    struct Case {
        const char* text;
        Color expected;
    };
    const Case cases[] = {
        {"f4f5fA", rgb(244, 245, 250)},
        {"#2A598B", rgb(42, 89, 139)},
        {"2a598b", rgb(42, 89, 139)},
        {"2A#598B", rgb(42, 89, 139)},     // a "#" anywhere is dropped
        {"#abc", rgb(0xaa, 0xbb, 0xcc)},   // each digit doubled
        {"8abc", rgb(0xaa, 0xbb, 0xcc, 0x88)},  // alpha first
        {"80FF0000", rgb(255, 0, 0, 128)},
        {"zz0000", rgb(0, 0, 0)},          // no digit reads 0
        {"1z0000", rgb(1, 0, 0)},          // a digit then a non-digit reads the digit
    };
    for (const Case& c : cases) {
        auto parsed = colorWithHexStringNotCacheable(c.text);
        ASSERT_TRUE(parsed.ok()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(ColorExtra, WrongLengthsAreRefusedQuotingTheTextAndNotCached) {
    // Empty text, a lone '#' and digit counts other than 3, 4, 6 or 8 are all refused.
    for (const char* text : {"", "#", "12345", "#123456789", "12"}) {
        const size_t before = hexColorCacheSizeForTesting();
        auto result = colorWithHexString(std::string_view(text));
        ASSERT_TRUE(result.has_value());
        ASSERT_FALSE(result->ok()) << text;
        EXPECT_EQ(result->error().domain, "Invalid color value");
        EXPECT_EQ(result->error().message,
                  "Color value " + std::string(text) +
                      " is invalid.  It should be a hex value of the form #RBG, #ARGB, #RRGGBB, or #AARRGGBB");
        // A failed parse leaves the cache size unchanged, so errors are never cached.
        EXPECT_EQ(hexColorCacheSizeForTesting(), before);
    }
}

TEST(ColorExtra, CacheIsKeyedByTheTextAsPassed) {
    auto first = colorWithHexString("#2A598B");
    auto again = colorWithHexString("#2A598B");
    auto bare = colorWithHexString("2A598B");
    ASSERT_TRUE(first && first->ok() && again && again->ok() && bare && bare->ok());
    // The same text returns the same object. Text that differs only by '#' gets its own entry,
    // holding an equal colour.
    EXPECT_EQ(first->value().get(), again->value().get());
    EXPECT_NE(first->value().get(), bare->value().get());
    EXPECT_EQ(*first->value(), *bare->value());
}

TEST(ColorExtra, ConcurrentFirstRequestsShareOneObject) {
    std::vector<const Color*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = colorWithHexString("#13579B")->value().get(); });
    for (auto& t : threads) t.join();
    for (const Color* c : seen) EXPECT_EQ(c, seen[0]);
}

TEST(ColorExtra, SingleColoursAreFloatsWidenedExactly) {
    const Color c = appsListTableHeaderTopSeparatorColor();
    EXPECT_EQ(c.red, 0.91764706373214722);
    // The stored value is a float widened to double, so it differs from the quotient computed in
    // double, and equality is checked against the exact widened value instead.
    EXPECT_NE(c.red, 234 / 255.0);
    EXPECT_EQ(c, appsListTableHeaderBottomSeparatorColor());
    // Alpha keeps the float's value widened exactly to double, not the double nearest to 0.1.
    EXPECT_EQ(properColorWithRedGreenBlueAlpha(0.5f, 0.25f, 1.0f, 0.1f).alpha, double(0.1f));
}

TEST(ColorExtra, NamedColours) {
    EXPECT_EQ(welcomeTextColor(), commonTextColor());
    EXPECT_EQ(commonTextColor(), rgb(76, 78, 84));
    EXPECT_EQ(applicationsSeparatorColor(), rgb(219, 221, 230));
    EXPECT_EQ(selectedFilesCellTextColor(), rgb(94, 97, 103));
    EXPECT_EQ(overlayBackgroundColor(), (Color{28 / 255.0, 31 / 255.0, 37 / 255.0, 0.6}));
    EXPECT_EQ(toolbarButtonsTextColor(), Color::white());
}

TEST(ColorExtra, TextureComesFromTheBundleImage) {
    qtTestApp();
    UiKitBundle bundle;
    EXPECT_EQ(grayTextureColor().style(), Qt::TexturePattern);
    // Without the bundle image, the texture colour falls back to a solid brush.
    bundle.removeImage("site_bg");
    EXPECT_EQ(grayTextureColor().style(), Qt::SolidPattern);
}
