/*
 * Checks how a CustomButtonStyle turns its fields into text attributes on two TagoraBridge objects
 * through apply, one for the normal title and one for the alternate title. Tests read back each
 * bridge's default-style attributes through whole. Style modifiers fill in the fields, and they
 * are tested alone, chained through CompoundCustomButtonStyleModifier, as the colour changer, and
 * as the named cases of CustomButtonStyleDefaultModifier. Each case is checked to write only its
 * own fields.
 */
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "UiKitFixture.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/CustomButtonColorChanger.h"
#include "ui-kit/CustomButtonStyle.h"
#include "ui-kit/CustomButtonStyleDefaultModifier.h"
#include "ui-kit/TagoraBridge.h"

namespace {

// Reads the attributes of the bridge's default style, where apply's effect on the whole title can
// be seen, rather than those of a tagged run.
const TextAttributes& whole(const TagoraBridge& bridge) {
    return bridge.defaultStyle().attributes;
}

// A modifier that writes only textColor, so the colour left at the end shows which modifier ran
// last.
class SetColor : public CustomButtonStyleModifier {
public:
    explicit SetColor(Color c) : m_color(c) {}
    void modifyStyle(CustomButtonStyle& style) const override { style.textColor = m_color; }

private:
    Color m_color;
};

}  // namespace

// A style with no field changed still gives both bridges a full attribute set: black text, no
// font, zero baseline and underline, and a paragraph that clips rather than wraps.
TEST(CustomButtonStyle, InitialValuesGiveBlackClippedTitlesWithoutFont) {
    CustomButtonStyle style;
    TagoraBridge normal, alternate;
    style.apply(normal, alternate);
    for (const TagoraBridge* bridge : {&normal, &alternate}) {
        const TextAttributes& a = whole(*bridge);
        EXPECT_EQ(a.foregroundColor, Color::black());
        EXPECT_FALSE(a.font);
        EXPECT_EQ(a.baselineOffset, 0.0f);
        EXPECT_EQ(a.underlineStyle, 0);
        ParagraphStyle expected;
        expected.lineBreakMode = LineBreakMode::byClipping;
        EXPECT_EQ(a.paragraphStyle, expected);
    }
    // Disabled buttons default to half opacity, and no minimum content width is set.
    EXPECT_EQ(style.alphaValueForDisabledState, 0.5);
    EXPECT_FALSE(style.minContentWidth);
}

TEST(CustomButtonStyle, AlternateTitleTakesItsOwnColourOnlyWhenSet) {
    CustomButtonStyle style;
    style.textColor = Color::white();
    TagoraBridge normal, alternate;
    style.apply(normal, alternate);
    // With alternateTextColor unset, the alternate title falls back to textColor; once it is set,
    // the same apply gives each title its own colour.
    EXPECT_EQ(whole(alternate).foregroundColor, Color::white());
    style.alternateTextColor = commonTextColor();
    style.apply(normal, alternate);
    EXPECT_EQ(whole(normal).foregroundColor, Color::white());
    EXPECT_EQ(whole(alternate).foregroundColor, commonTextColor());
}

TEST(CustomButtonStyle, ParagraphIsRebuiltFromDefaultsOnEveryApply) {
    UiKitBundle bundle;  // the root's system is the newest
    CustomButtonStyle style;
    style.headIndent = 20;
    style.tailIndent = 20;
    style.alignment = TextAlignment::center;
    style.allowsDefaultTighteningForTruncation = true;
    TagoraBridge normal, alternate;
    style.apply(normal, alternate);
    ParagraphStyle p = *whole(normal).paragraphStyle;
    EXPECT_EQ(p.headIndent, 20);
    // firstLineHeadIndent is not a style field of its own; it follows headIndent.
    EXPECT_EQ(p.firstLineHeadIndent, 20);
    // The style's tail indent is given as a positive inset, but the paragraph gets it negated, so
    // 20 becomes -20.
    EXPECT_EQ(p.tailIndent, -20);
    EXPECT_EQ(p.alignment, TextAlignment::center);
    EXPECT_TRUE(p.allowsDefaultTighteningForTruncation);
    EXPECT_EQ(whole(alternate).paragraphStyle, p);

    // A paragraph changed behind the style's back does not survive.
    style.paragraphStyle.firstLineHeadIndent = 99;
    // The rebuilt paragraph takes firstLineHeadIndent from headIndent, now 0, not the 99 written
    // into style.paragraphStyle; tailIndent keeps its -20.
    style.headIndent = 0;
    style.apply(normal, alternate);
    EXPECT_EQ(whole(normal).paragraphStyle->firstLineHeadIndent, 0);
    EXPECT_EQ(whole(normal).paragraphStyle->tailIndent, -20);
}

TEST(CustomButtonStyle, TighteningIsLeftUntouchedBefore10_11) {
    UiKitBundle bundle;
    // On systems older than 10.11, tightening stays off in the paragraph even though the style
    // asks for it.
    bundle.setSystemVersion("10.10.5");
    CustomButtonStyle style;
    style.allowsDefaultTighteningForTruncation = true;
    TagoraBridge normal, alternate;
    style.apply(normal, alternate);
    EXPECT_FALSE(whole(normal).paragraphStyle->allowsDefaultTighteningForTruncation);
}

TEST(CustomButtonStyle, FontOnBothBridgesOnlyWhenSet) {
    qtTestApp();
    CustomButtonStyle style;
    TagoraBridge normal, alternate;
    const QFont earlier("Earlier", 10);
    // A font already on the normal bridge stays there while style.font is unset, so apply replaces
    // only fonts the style has.
    normal.setFontForTag(earlier, TagoraBridge::DefaultTag());
    style.apply(normal, alternate);
    EXPECT_EQ(whole(normal).font, earlier);
    // Once a font is set, the same font goes to both bridges.
    style.font = QFont("Set", 14);
    style.apply(normal, alternate);
    EXPECT_EQ(whole(normal).font, style.font);
    EXPECT_EQ(whole(alternate).font, style.font);
}

TEST(CompoundCustomButtonStyleModifier, LaterElementsWin) {
    CompoundCustomButtonStyleModifier compound(
        {std::make_shared<SetColor>(Color::white()), std::make_shared<SetColor>(Color::black())});
    CustomButtonStyle style;
    style.textColor = commonTextColor();
    // Elements run in the given order, so black, applied second, overwrites both white and the
    // starting commonTextColor.
    compound.modifyStyle(style);
    EXPECT_EQ(style.textColor, Color::black());
    // An empty compound applies nothing and leaves the colour as it was.
    CompoundCustomButtonStyleModifier().modifyStyle(style);
    EXPECT_EQ(style.textColor, Color::black());
}

TEST(CustomButtonColorChanger, ColoursWhiteByDefaultAndIgnoresNoButton) {
    CustomButtonColorChanger changer;
    CustomButtonStyle style;
    style.alternateTextColor = commonTextColor();
    // The changer's default colour is white, and it writes textColor only, leaving
    // alternateTextColor as set.
    changer.modifyStyle(style);
    EXPECT_EQ(style.textColor, Color::white());
    EXPECT_EQ(style.alternateTextColor, commonTextColor());
    // Passing no button must return without effect.
    changer.changeButton(nullptr);
}

TEST(CustomButtonStyleDefaultModifier, CasesSetOnlyTheirFields) {
    qtTestApp();
    UiKitBundle bundle;
    using M = CustomButtonStyleDefaultModifier;
    // A style left at its initial values, for comparing the fields a case must not touch.
    const CustomButtonStyle fresh;

    CustomButtonStyle s;
    // This case sets colours, indents, the size increase and the baseline, but it leaves alignment
    // and minContentWidth at their initial values.
    M(M::oneClickUninstallButton).modifyStyle(s);
    EXPECT_EQ(s.textColor, hexColor("214f80"));
    EXPECT_EQ(s.alternateTextColor, Color::white());
    EXPECT_EQ(s.headIndent, 10);
    EXPECT_EQ(s.tailIndent, 10);
    EXPECT_EQ(s.horizontalContentSizeIncrease, 14);
    EXPECT_EQ(s.fontBaselineOffset, 3.0f);
    EXPECT_EQ(s.alignment, fresh.alignment);
    EXPECT_FALSE(s.minContentWidth);

    CustomButtonStyle white, grey;
    // These two cases use the same pair of images with normal and alternate swapped, so one
    // button's resting image is the other's pressed image.
    M(M::whiteBG1).modifyStyle(white);
    M(M::lightGrayWithWhiteCklickedStateAndBlueBorderBG1).modifyStyle(grey);
    ASSERT_FALSE(white.image.isNull());
    EXPECT_EQ(white.image, grey.alternateImage);
    EXPECT_EQ(white.alternateImage, grey.image);
    EXPECT_NE(white.image, white.alternateImage);

    CustomButtonStyle bg;
    M(M::bg104).modifyStyle(bg);
    EXPECT_FALSE(bg.alternateImage.isNull());
    // With the click image gone from the bundle, the case still sets its normal image and leaves
    // alternateImage null instead of failing.
    bundle.removeImage("CustomButtonBG104_click");
    CustomButtonStyle missing;
    M(M::bg104).modifyStyle(missing);
    EXPECT_FALSE(missing.image.isNull());
    EXPECT_TRUE(missing.alternateImage.isNull());

    CustomButtonStyle rgb;
    M(M::yellowText).modifyStyle(rgb);
    EXPECT_EQ(rgb.textColor, properColorWithRedGreenBlueAlpha(1.0f, 249 / 255.0f, 152 / 255.0f, 1.0f));
    CustomButtonStyle sys;
    // These cases change different fields, so applying three of them to one style keeps each one's
    // result.
    M(M::NSColorBlueText).modifyStyle(sys);
    M(M::singleUnderline).modifyStyle(sys);
    M(M::darkCellBackground).modifyStyle(sys);
    EXPECT_EQ(sys.textColor, Color::systemBlue());
    EXPECT_EQ(sys.underlineStyle, 1);
    EXPECT_EQ(sys.backgroundStyle, 1);
}
