#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTextCharFormat>
#include <QTextLayout>
#include <memory>
#include <vector>

#include "ui-kit/AttributedString.h"

class QPainter;
class QTextDocument;
class QObject;

// The character format of a set of attributes.
QTextCharFormat charFormatForAttributes(const TextAttributes& attributes);

// An attributed string set in lines with QTextLayout: one layout per
// paragraph, each set by the paragraph style of its first character
// (alignment, indents, wrapping, truncation) and raised by its baseline
// offset.
class AttributedTextLayout {
public:
    // width <= 0 sets every paragraph on one unbounded line.
    AttributedTextLayout(const AttributedString& text, qreal width);

    // The natural size of the set text (indents not included when unbounded).
    QSizeF size() const { return m_size; }
    void draw(QPainter& painter, QPointF origin) const;
    // Index into the string of the character at `point` (relative to the
    // origin), or -1.
    qsizetype indexAt(QPointF point) const;

private:
    struct Paragraph {
        std::unique_ptr<QTextLayout> layout;
        qsizetype start = 0;             // in the attributed string
        std::vector<qsizetype> indexMap;  // layout position -> string position
        qreal raise = 0;
    };
    std::vector<Paragraph> m_paragraphs;
    QSizeF m_size;
};

// The natural size of a text on unbounded lines, as a title is measured.
QSizeF measureAttributedString(const AttributedString& text);
// Draws the text inside `rect`, centred vertically.
void drawAttributedStringCentred(QPainter& painter, const QRectF& rect, const AttributedString& text);

// A rich-text document of the same runs, built with QTextCursor (never from
// markup), for the read-only text views. The caller owns it.
QTextDocument* textDocumentFromAttributedString(const AttributedString& text, QObject* parent = nullptr);
