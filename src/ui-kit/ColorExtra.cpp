/*
 * Builds the palette's colours and parses hexadecimal colour texts. colorWithHexStringNotCacheable
 * removes every "#", uppercases the rest and picks a layout by length, reading each component
 * through colorComponentFromStartLength. colorWithHexString puts a cache in front of it, keyed by
 * the text exactly as passed, and hexColor reduces that result to a plain colour for the fixed
 * entries below. The cache is built once on first use and is shared by all threads under its
 * mutex. The named colours are built directly, through the cache, or through single-precision
 * components.
 */
#include "ui-kit/ColorExtra.h"

#include <QString>
#include <mutex>
#include <unordered_map>

#include "ui-kit/ImageLibrary.h"

namespace {

// Parsed colours keyed by their exact source text, so "#FFF" and "fff" are separate entries;
// entries are shared pointers, so every caller asking for one text gets the same object.
struct HexCache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Color>> entries;
};

std::once_flag g_cacheOnce;
// Allocated once by hexCache and never freed; hexColorCacheSizeForTesting reads it directly to
// report whether it exists yet.
HexCache* g_cache = nullptr;  // lives for the process

HexCache& hexCache() {
    std::call_once(g_cacheOnce, [] { g_cache = new HexCache; });
    return *g_cache;
}

// Value of one hexadecimal digit of either case, or -1 for anything else, which ends a component's
// scan.
int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Components go through float division before widening, so single(234, 235, 241) does not compare
// equal to Color::fromRgb255(234, 235, 241), which divides in double.
Color single(int r, int g, int b) {
    return properColorWithRedGreenBlueAlpha(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, 1.0f);
}

}  // namespace

Color properColorWithRedGreenBlueAlpha(float red, float green, float blue, float alpha) {
    return {double(red), double(green), double(blue), double(alpha)};
}

double colorComponentFromStartLength(std::u16string_view text, size_t start, size_t length) {
    // A start past the end gives 0 without reading anything.
    if (start >= text.size()) return 0;
    std::u16string part(text.substr(start, length));
    // Any length but 2 becomes the first unit doubled: a one-digit "A" reads as "AA", which is
    // 170/255; an empty part reads as "00".
    if (length != 2) part = std::u16string(2, part.empty() ? u'0' : part[0]);
    size_t i = 0;
    while (i < part.size() && (part[i] == u' ' || part[i] == u'\t' || part[i] == u'\n' || part[i] == u'\r')) ++i;
    // Skips one optional 0x or 0X after the blanks, so a part that is just "0X" reads as 0.
    if (i + 1 < part.size() && part[i] == u'0' && (part[i + 1] == u'x' || part[i + 1] == u'X')) i += 2;
    uint32_t value = 0;
    // Stops at the first non-digit: "3G" reads as 3, giving 3/255.
    for (; i < part.size() && hexValue(part[i]) >= 0; ++i) value = value * 16 + uint32_t(hexValue(part[i]));
    return value / 255.0;
}

platform::Result<Color> colorWithHexStringNotCacheable(std::string_view text) {
    QString digits = QString::fromUtf8(text.data(), qsizetype(text.size()));
    digits.remove(QLatin1Char('#'));
    digits = digits.toUpper();
    std::u16string s(reinterpret_cast<const char16_t*>(digits.utf16()), size_t(digits.size()));
    auto c = [&](size_t start, size_t length) { return colorComponentFromStartLength(s, start, length); };
    // The length switched on counts UTF-16 units left after every "#" is removed, so "##FFF" is
    // still a three-digit colour.
    switch (s.size()) {
    case 3: return Color{c(0, 1), c(1, 1), c(2, 1), 1.0};
    // In the four-digit layout the first digit is alpha: "8F00" gives alpha 0x88, red 1, green 0
    // and blue 0.
    case 4: return Color{c(1, 1), c(2, 1), c(3, 1), c(0, 1)};
    case 6: return Color{c(0, 2), c(2, 2), c(4, 2), 1.0};
    // Eight digits likewise lead with alpha: "80FF0000" is alpha 128/255 over pure red.
    case 8: return Color{c(2, 2), c(4, 2), c(6, 2), c(0, 2)};
    default:
        return platform::Error{std::string(kInvalidColorValue), 0,
                               "Color value " + std::string(text) +
                                   " is invalid.  It should be a hex value of the form #RBG, #ARGB, #RRGGBB, or #AARRGGBB",
                               nullptr};
    }
}

std::optional<platform::Result<std::shared_ptr<const Color>>> colorWithHexString(std::optional<std::string_view> text) {
    // No text returns before the cache is touched, so after such a call the cache may still not
    // exist.
    if (!text) return std::nullopt;
    HexCache& cache = hexCache();
    std::string key(*text);
    {
        // The lock covers only the lookup; parsing below runs unlocked, so two threads may parse
        // the same new text at once.
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.entries.find(key); it != cache.entries.end()) return platform::Result<std::shared_ptr<const Color>>(it->second);
    }
    auto parsed = colorWithHexStringNotCacheable(key);
    // A failed parse returns its error without storing anything, so the same bad text is parsed
    // again on every call.
    if (!parsed) return platform::Result<std::shared_ptr<const Color>>(parsed.error());
    std::lock_guard lock(cache.mutex);
    // A parse raced by another thread keeps the first stored object.
    auto [it, inserted] = cache.entries.emplace(key, std::make_shared<const Color>(*parsed));
    return platform::Result<std::shared_ptr<const Color>>(it->second);
}

Color hexColor(std::string_view text) {
    // Dereferences the shared cached object, so each call returns its own copy of the value and
    // the cache entry stays untouched.
    auto result = colorWithHexString(text);
    return result && result->ok() ? *result->value() : Color::black();
}

size_t hexColorCacheSizeForTesting(bool* created) {
    // Reports without calling hexCache, so asking never creates the cache.
    if (created) *created = g_cache != nullptr;
    if (!g_cache) return 0;
    std::lock_guard lock(g_cache->mutex);
    return g_cache->entries.size();
}

Color welcomeBackgroundColor() { return Color::fromRgb255(244, 245, 250); }
Color welcomeTextColor() { return Color::fromRgb255(76, 78, 84); }
Color welcomeButtonTextColor() { return Color::fromRgb255(70, 141, 214); }
Color commonTextColor() { return Color::fromRgb255(76, 78, 84); }
Color commonTableviewBackgroundColor() { return Color::fromRgb255(255, 255, 255); }
Color bottomBarColor() { return Color::fromRgb255(244, 245, 250); }
Color bottomBarSeparatorColor() { return Color::fromRgb255(219, 221, 229); }
Color toolbarBackgroundColor() { return Color::fromRgb255(244, 245, 250); }
QBrush grayTextureColor() {
    QImage image = imageNamed("site_bg");
    return image.isNull() ? QBrush(Color::fromRgb255(244, 245, 250).toQColor()) : QBrush(image);
}
Color applicationsSeparatorColor() { return hexColor("dbdde6"); }
Color appsListGroupColor() { return Color::fromRgb255(244, 245, 250); }
Color appsListCellColor() { return Color::fromRgb255(255, 255, 255); }
Color appsListGroupItemCellColor() { return hexColor("fafafa"); }
Color appsListCellSeparatorColor() { return Color::fromRgb255(246, 246, 246); }
Color appsListCellSelectedSeparatorColor() { return Color::fromRgb255(246, 246, 246); }
Color appsListTableHeaderTopSeparatorColor() { return single(234, 235, 241); }
Color appsListTableHeaderBottomSeparatorColor() { return single(234, 235, 241); }
Color appsListSelectedCellBordersColor() { return hexColor("cedcea"); }
Color appsListExtensionSelectedBordersColor() { return hexColor("d7d7d7"); }
Color dependenciesBackgroundColor() { return Color::fromRgb255(255, 255, 255); }
Color dependenciesTableHeaderColor() { return Color::fromRgb255(255, 255, 255); }
Color dependenciesGroupCellColor() { return Color::fromRgb255(244, 245, 250); }
Color dependenciesCellColor() { return Color::fromRgb255(255, 255, 255); }
Color dependenciesCellSeparatorColor() { return Color::fromRgb255(246, 246, 246); }
Color dependenciesSelectedCellColor() { return Color::fromRgb255(231, 243, 255); }
Color dragAndDropHintBackgroundColor() { return hexColor("ffffff"); }
Color selectedFilesBackgroundColor() { return Color::fromRgb255(255, 255, 255); }
Color selectedFilesBottomBarColor() { return Color::fromRgb255(244, 245, 250); }
Color selectedFilesSeparatorColor() { return Color::fromRgb255(219, 221, 229); }
Color selectedFilesCellTextColor() { return hexColor("5e6167"); }
Color selectedFilesHeaderCellTextColor() { return single(131, 138, 145); }
Color appInfoBarTopSeparatorColor() { return hexColor("d3dade"); }
Color appInfoBarBackgroundColor() { return hexColor("f9f9f9"); }
Color appInfoBarBottomSeparatorColor() { return hexColor("ebeff1"); }
Color toolbarButtonsTextColor() { return Color::white(); }
Color overlayBackgroundColor() { return Color::fromRgb255(28, 31, 37, 0.6); }
