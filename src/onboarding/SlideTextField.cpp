/*
 * Implements the slide's text label. The constructor fixes the font, white colour and alignment
 * that each new string takes, and paintEvent draws a rounded plate before the label's own text.
 * The restyle lays paragraph settings over the current text. The two placement methods size the
 * label to its laid-out text, capped at a maximum width.
 */
#include "onboarding/SlideTextField.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui-kit/AttributedTextLayout.h"

SlideTextField::SlideTextField(QWidget* parent, std::string_view name, const QFont& font, TextAlignment alignment)
    : AttributedLabel(parent) {
    setObjectName(QString::fromUtf8(name.data(), qsizetype(name.size())));
    // Mouse events pass to the widgets beneath, so a text lying over the interface never takes
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layoutAttributes.font = font;
    m_layoutAttributes.foregroundColor = Color::white();
    ParagraphStyle paragraph;
    paragraph.alignment = alignment;
    m_layoutAttributes.paragraphStyle = paragraph;
}

void SlideTextField::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(28, 31, 37, 217));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    AttributedLabel::paintEvent(event);
}

void SlideTextField::setStringValue(std::string_view text) {
    setAttributedStringValue(AttributedString::fromUtf8(text, m_layoutAttributes));
}

void SlideTextField::restyleWithLineSpacing(double lineSpacing, std::optional<TextAlignment> alignment) {
    AttributedString copy = attributedStringValue();
    // The paragraph style is taken from the first character, or a default when it has none. A text
    // with mixed styles therefore ends with the first character's style, plus the new spacing,
    // over all of it.
    ParagraphStyle paragraph = copy.attributesAt(0).paragraphStyle.value_or(ParagraphStyle{});
    paragraph.lineSpacing = lineSpacing;
    if (alignment) paragraph.alignment = *alignment;
    TextAttributes over;
    over.paragraphStyle = paragraph;
    copy.addAttributes(0, copy.string().size(), over);
    setAttributedStringValue(copy);
}

void SlideTextField::placeAt(QPointF topLeft, double maxWidth) {
    const QSizeF natural = AttributedTextLayout(attributedStringValue(), 0).size();
    // Width is the laid-out width capped at maxWidth (a negative maxWidth counts as 0), rounded
    // up. Example: natural 120.2 with maxWidth 200 gives 121; natural 230.4 gives 200. The height
    // follows from heightForWidth at that width, at least 1.
    const int width = int(std::ceil(std::min(natural.width(), std::max(0.0, maxWidth))));
    setGeometry(int(std::lround(topLeft.x())), int(std::lround(topLeft.y())), width, std::max(1, heightForWidth(width)));
}

void SlideTextField::placeRightAlignedAt(QPointF topRight, double maxWidth) {
    const QSizeF natural = AttributedTextLayout(attributedStringValue(), 0).size();
    // The same width is computed here so that the left edge is known. Example: topRight.x 500 and
    // width 121 give left 379; placeAt then caps at 121 and arrives at the same width.
    const double width = std::ceil(std::min(natural.width(), std::max(0.0, maxWidth)));
    placeAt(QPointF(topRight.x() - width, topRight.y()), width);
}
