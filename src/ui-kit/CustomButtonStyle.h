#pragma once

#include <QFont>
#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>
#include <optional>

#include "ui-kit/AttributedString.h"
#include "ui-kit/Color.h"

class TagoraBridge;

// The look of one custom button: title font, colours and paragraph
// settings, images, disabled opacity and the margins that widen it. Each
// button owns its own.
class CustomButtonStyle {
public:
    std::optional<QFont> font;
    Color textColor = Color::black();
    std::optional<Color> alternateTextColor;
    float fontBaselineOffset = 0;
    double horizontalContentSizeIncrease = 0;
    std::optional<double> minContentWidth;
    double headIndent = 0;
    double tailIndent = 0;
    TextAlignment alignment = TextAlignment::natural;
    LineBreakMode lineBreakMode = LineBreakMode::byClipping;
    bool allowsDefaultTighteningForTruncation = false;
    double alphaValueForDisabledState = 0.5;
    QImage image;           // null: none
    QImage alternateImage;  // null: none
    int64_t backgroundStyle = 0;
    int64_t underlineStyle = kUnderlineStyleNone;
    ParagraphStyle paragraphStyle;

    // Writes the style into the whole-text style of the normal and the
    // alternate title's bridges; the paragraph style starts again from the
    // defaults each time, so applying twice equals applying once.
    void apply(TagoraBridge& normal, TagoraBridge& alternate);
};

// Something that changes some fields of a style in place.
class CustomButtonStyleModifier {
public:
    virtual ~CustomButtonStyleModifier() = default;
    virtual void modifyStyle(CustomButtonStyle& style) const = 0;
};

// Modifiers applied in list order; a later one overwrites what an earlier
// one set in the same field. Lists may nest.
class CompoundCustomButtonStyleModifier : public CustomButtonStyleModifier {
public:
    CompoundCustomButtonStyleModifier() = default;
    explicit CompoundCustomButtonStyleModifier(std::vector<std::shared_ptr<const CustomButtonStyleModifier>> list)
        : modifiers(std::move(list)) {}
    void modifyStyle(CustomButtonStyle& style) const override;

    std::vector<std::shared_ptr<const CustomButtonStyleModifier>> modifiers;
};
