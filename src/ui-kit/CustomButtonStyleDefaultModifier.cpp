/*
 * Maps each catalogue case to fixed assignments on a CustomButtonStyle. modifyStyle switches on
 * the stored case and writes only the fields that case names, so other modifiers in a compound
 * list keep theirs. Small helpers set an image pair, both text margins, or an opaque colour from
 * 0–255 channels. A case that sets several fields, such as oneClickUninstallButton, changes all of
 * them at once.
 */
#include "ui-kit/CustomButtonStyleDefaultModifier.h"

#include <string>

#include "ui-kit/ColorExtra.h"
#include "ui-kit/ImageLibrary.h"

namespace {

// Both names are given outright, unlike imageWithClick, so each case chooses which one becomes the
// normal image.
void images(CustomButtonStyle& style, const char* normal, const char* alternate) {
    style.image = imageNamed(normal);
    style.alternateImage = imageNamed(alternate);
}

// A background image and its pressed form, named with "_click" appended.
void imageWithClick(CustomButtonStyle& style, const std::string& name) {
    style.image = imageNamed(name);
    style.alternateImage = imageNamed(name + "_click");
}

// Writes the head and tail indents together; apply later stores the tail one negated.
void margins(CustomButtonStyle& style, double head, double tail) {
    style.headIndent = head;
    style.tailIndent = tail;
}

Color rgb(int r, int g, int b) {
    return properColorWithRedGreenBlueAlpha(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, 1.0f);
}

}  // namespace

void CustomButtonStyleDefaultModifier::modifyStyle(CustomButtonStyle& s) const {
    // There is no default branch, so a value outside the enumerators leaves the style unchanged.
    switch (m_value) {
    case openSans13:
    case openSans14:
    case openSans15:
    // The four font-size cases share one action: they set only the baseline offset to 2 and set no
    // font.
    case openSans16: s.fontBaselineOffset = 2; break;
    case horizontalContentSizePlus4: s.horizontalContentSizeIncrease = 4; break;
    case textMargin40: margins(s, 40, 40); break;
    case textMargin20: margins(s, 20, 20); break;
    case textMargin15: margins(s, 15, 15); break;
    case textMargin10: margins(s, 10, 10); break;
    case minWidth80: s.minContentWidth = 80; break;
    case minWidth105: s.minContentWidth = 105; break;
    case minWidth135: s.minContentWidth = 135; break;
    case minWidth165: s.minContentWidth = 165; break;
    case minWidth320: s.minContentWidth = 320; break;
    case minWidth220: s.minContentWidth = 220; break;
    case whiteText: s.textColor = Color::white(); break;
    case blueBG1: images(s, "CustomButtonBlueBG1", "CustomButtonBlueBG1_click"); break;
    case NSColorBlueText: s.textColor = Color::systemBlue(); break;
    case blueText: s.textColor = hexColor("2c5889"); break;
    case textColor4F6BB3: s.textColor = hexColor("4F6BB3"); break;
    case textColor6B7086: s.textColor = hexColor("6B7086"); break;
    case textColorB2F1FF: s.textColor = hexColor("B2F1FF"); break;
    case whiteBG1: images(s, "CustomButtonWhiteBG1_click", "CustomButtonWhiteBG1"); break;
    case lightGrayWithWhiteCklickedStateAndBlueBorderBG1: images(s, "CustomButtonWhiteBG1", "CustomButtonWhiteBG1_click"); break;
    case commonText: s.textColor = commonTextColor(); break;
    case darkGreyBG1: images(s, "CustomButtonDarkGreyBG1", "CustomButtonDarkGreyBG1_click"); break;
    case yellowText: s.textColor = rgb(255, 249, 152); break;
    case yellowBG1: images(s, "CustomButtonYellowBG1", "CustomButtonYellowBG1_click"); break;
    // Both alert title cases share the colour; the icon variant widens only the tail margin, from
    // 13 to 32.
    case unremovableAlertButtonTitle:
        s.textColor = rgb(106, 112, 133);
        margins(s, 13, 13);
        break;
    case unremovableAlertButtonTitleWithIcon:
        s.textColor = rgb(106, 112, 133);
        margins(s, 13, 32);
        break;
    case blueBG2: images(s, "CustomButtonBlueBG2", "CustomButtonBlueBG2_click"); break;
    case fontBaselineOffset1: s.fontBaselineOffset = 1; break;
    case showAppButtonColor: s.textColor = hexColor("386393"); break;
    // Sets five fields, so it overrides earlier margin, size or baseline cases in the same list.
    case oneClickUninstallButton:
        s.textColor = hexColor("214f80");
        s.alternateTextColor = Color::white();
        margins(s, 10, 10);
        s.horizontalContentSizeIncrease = 14;
        s.fontBaselineOffset = 3;
        break;
    // backgroundStyle is reset to 0 explicitly, which undoes an earlier darkCellBackground in the
    // same list.
    case newItemBadgeButton:
        s.textColor = Color::white();
        margins(s, 7, 7);
        s.backgroundStyle = 0;
        break;
    case checkboxLeadingSpacing: s.headIndent = 3; break;
    case checkboxLeadingSpacing5: s.headIndent = 5; break;
    case darkCellBackground: s.backgroundStyle = 1; break;
    case bg102: imageWithClick(s, "CustomButtonBG102"); break;
    case bg103: imageWithClick(s, "CustomButtonBG103"); break;
    case bg104: imageWithClick(s, "CustomButtonBG104"); break;
    case bg105: imageWithClick(s, "CustomButtonBG105"); break;
    case bg106: imageWithClick(s, "CustomButtonBG106"); break;
    case singleUnderline: s.underlineStyle = kUnderlineStyleSingle; break;
    }
}
