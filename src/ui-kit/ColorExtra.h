#pragma once

#include <QBrush>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"
#include "ui-kit/Color.h"

// The program's fixed light palette: named colours, colours from
// single-precision components, and colours parsed from hexadecimal texts
// through a process-wide cache.

inline constexpr std::string_view kInvalidColorValue = "Invalid color value";

// Four single-precision components widened to double, exactly.
Color properColorWithRedGreenBlueAlpha(float red, float green, float blue, float alpha);

// One component: `length` (1 or 2) UTF-16 units of `text` from `start`; a
// single digit is read twice ("A" as "AA"). Read as a hexadecimal number the
// way a scanner does (leading blanks, an optional 0x, up to the first
// non-digit); nothing readable gives 0. Divided by 255.
double colorComponentFromStartLength(std::u16string_view text, size_t start, size_t length);

// The parser: every "#" removed, then 3 (RGB), 4 (ARGB), 6 (RRGGBB) or
// 8 (AARRGGBB) digits. Any other length is an error in the domain
// kInvalidColorValue whose message quotes the text as passed.
platform::Result<Color> colorWithHexStringNotCacheable(std::string_view text);

// The cached parser: nothing for no text (the cache is then not created);
// otherwise the colour cached under the text exactly as passed, parsed and
// stored on the first request. Failures are never cached. Safe from any
// thread; the same text gives the same object.
std::optional<platform::Result<std::shared_ptr<const Color>>> colorWithHexString(std::optional<std::string_view> text);
// Short form for the program's own well-formed six-digit texts: the colour,
// or black should a text ever fail to parse.
Color hexColor(std::string_view text);
// Tests: whether the cache exists and how many entries it holds.
size_t hexColorCacheSizeForTesting(bool* created = nullptr);

Color welcomeBackgroundColor();
Color welcomeTextColor();
Color welcomeButtonTextColor();
Color commonTextColor();
Color commonTableviewBackgroundColor();
Color bottomBarColor();
Color bottomBarSeparatorColor();
Color toolbarBackgroundColor();
// The pattern of the image "site_bg", looked up on every call; a plain
// brush when the image is missing.
QBrush grayTextureColor();
Color applicationsSeparatorColor();
Color appsListGroupColor();
Color appsListCellColor();
Color appsListGroupItemCellColor();
Color appsListCellSeparatorColor();
Color appsListCellSelectedSeparatorColor();
Color appsListTableHeaderTopSeparatorColor();
Color appsListTableHeaderBottomSeparatorColor();
Color appsListSelectedCellBordersColor();
Color appsListExtensionSelectedBordersColor();
Color dependenciesBackgroundColor();
Color dependenciesTableHeaderColor();
Color dependenciesGroupCellColor();
Color dependenciesCellColor();
Color dependenciesCellSeparatorColor();
Color dependenciesSelectedCellColor();
Color dragAndDropHintBackgroundColor();
Color selectedFilesBackgroundColor();
Color selectedFilesBottomBarColor();
Color selectedFilesSeparatorColor();
Color selectedFilesCellTextColor();
Color selectedFilesHeaderCellTextColor();
Color appInfoBarTopSeparatorColor();
Color appInfoBarBackgroundColor();
Color appInfoBarBottomSeparatorColor();
Color toolbarButtonsTextColor();
Color overlayBackgroundColor();
