#pragma once

#include <QPointF>
#include <string>
#include <string_view>

#include "ui-kit/AttributedLabel.h"

// A text of a slide's layout: white text in the font the layout gives it.
// A new string takes the layout's attributes; a restyle lays a paragraph
// style with more space between the lines over the whole text.
class SlideTextField : public AttributedLabel {
    Q_OBJECT
public:
    SlideTextField(QWidget* parent, std::string_view name, const QFont& font,
                   TextAlignment alignment = TextAlignment::left);

    std::string stringValue() const { return attributedStringValue().utf8(); }
    void setStringValue(std::string_view text);
    // Reads the text's attributes back, adds the line spacing (and an
    // alignment) over the whole text and writes the copy back.
    void restyleWithLineSpacing(double lineSpacing, std::optional<TextAlignment> alignment = std::nullopt);

    // Places the text at its natural size (wrapped at `maxWidth`) with its
    // top-left corner, or its top-right corner, at the point (Qt coordinates
    // of the parent).
    void placeAt(QPointF topLeft, double maxWidth);
    void placeRightAlignedAt(QPointF topRight, double maxWidth);

private:
    TextAttributes m_layoutAttributes;

protected:
    // The dimming lets the interface's own text show through; a darker plate
    // behind the slide's text keeps the two from running into each other.
    void paintEvent(QPaintEvent* event) override;
};
