/*
 * Turns a button style into whole-text tag attributes on two bridges, one for the normal title and
 * one for the alternate title, and runs compound modifiers in order. apply rebuilds paragraphStyle
 * from its fields first, then writes the same font, baseline, underline and paragraph to both
 * bridges.
 */
#include "ui-kit/CustomButtonStyle.h"

#include "foundation/MacOSVersion.h"
#include "ui-kit/TagoraBridge.h"

void CustomButtonStyle::apply(TagoraBridge& normal, TagoraBridge& alternate) {
    paragraphStyle = ParagraphStyle::defaultParagraphStyle();
    paragraphStyle.alignment = alignment;
    paragraphStyle.headIndent = headIndent;
    paragraphStyle.firstLineHeadIndent = headIndent;
    // tailIndent is stored negated, so a tail margin of 13 becomes -13.
    paragraphStyle.tailIndent = -tailIndent;
    paragraphStyle.lineBreakMode = lineBreakMode;
    // Before 10.11 the tightening flag is not copied, and the default paragraph style's value
    // stays.
    if (MacOSVersion::GetInstance().is_10_11_orHigher())
        paragraphStyle.allowsDefaultTighteningForTruncation = allowsDefaultTighteningForTruncation;

    const std::string_view whole = TagoraBridge::DefaultTag();
    if (font) {
        normal.setFontForTag(*font, whole);
        alternate.setFontForTag(*font, whole);
    }
    normal.setForegroundColorForTag(textColor, whole);
    // Without an alternate colour, the alternate title uses textColor.
    alternate.setForegroundColorForTag(alternateTextColor.value_or(textColor), whole);
    normal.setBaselineOffsetForTag(fontBaselineOffset, whole);
    alternate.setBaselineOffsetForTag(fontBaselineOffset, whole);
    normal.setUnderlineStyleForTag(underlineStyle, whole);
    alternate.setUnderlineStyleForTag(underlineStyle, whole);
    normal.setParagraphStyleForTag(paragraphStyle, whole);
    alternate.setParagraphStyleForTag(paragraphStyle, whole);
}

void CompoundCustomButtonStyleModifier::modifyStyle(CustomButtonStyle& style) const {
    // Null entries are skipped.
    for (const auto& modifier : modifiers)
        if (modifier) modifier->modifyStyle(style);
}
