/*
 * Sets an AttributedString as QTextLayout lines or builds it into a QTextDocument. Both walk the
 * text paragraph by paragraph through forEachParagraph, which takes each paragraph's style from
 * its first character. The layout path may elide a paragraph and keeps an index map from layout
 * positions back to string positions. It applies formats looked up through that map, then stacks
 * the lines downwards with line spacing. draw and indexAt reuse the stored per-paragraph layouts.
 */
#include "ui-kit/AttributedTextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {

Qt::Alignment qtAlignment(TextAlignment alignment) {
    switch (alignment) {
    // AlignAbsolute keeps left and right fixed in right-to-left text, whereas natural follows the
    // leading edge.
    case TextAlignment::left: return Qt::AlignLeft | Qt::AlignAbsolute;
    case TextAlignment::right: return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::center: return Qt::AlignHCenter;
    case TextAlignment::justified: return Qt::AlignJustify;
    case TextAlignment::natural: return Qt::AlignLeading;
    }
    // Reached only for a value outside the enum, such as one cast from a stored integer.
    return Qt::AlignLeading;
}

bool wraps(LineBreakMode mode) {
    return mode == LineBreakMode::byWordWrapping || mode == LineBreakMode::byCharWrapping;
}

Qt::TextElideMode elideMode(LineBreakMode mode) {
    switch (mode) {
    case LineBreakMode::byTruncatingHead: return Qt::ElideLeft;
    case LineBreakMode::byTruncatingTail: return Qt::ElideRight;
    case LineBreakMode::byTruncatingMiddle: return Qt::ElideMiddle;
    // Wrapping and clipping modes never elide.
    default: return Qt::ElideNone;
    }
}

QFont fontOf(const TextAttributes& attributes) {
    // A default QFont stands in when no font is set, so metrics and layouts always have a font.
    return attributes.font.value_or(QFont());
}

// Calls `each` for every paragraph (line-feed separated, the last one
// possibly empty) with its range and the attributes of its first character,
// which decide how it is set.
template <class Each>
void forEachParagraph(const AttributedString& text, Each each) {
    const QString& all = text.string();
    qsizetype start = 0;
    // Using <= means a text ending in a line feed, or an empty text, still yields a final empty
    // paragraph. For example, "a\n" gives ranges [0,1) and [2,2).
    while (start <= all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = all.size();
        // An empty paragraph has no first character, so the line feed before it is used instead.
        // An empty text looks up index 0, which gives empty attributes.
        const TextAttributes first = text.attributesAt(start < end ? start : std::max<qsizetype>(start - 1, 0));
        each(start, end, first, first.paragraphStyle.value_or(ParagraphStyle{}));
        start = end + 1;
    }
}

}  // namespace

QTextCharFormat charFormatForAttributes(const TextAttributes& a) {
    QTextCharFormat format;
    if (a.font) format.setFont(*a.font);
    if (a.foregroundColor) format.setForeground(a.foregroundColor->toQColor());
    if (a.backgroundColor) format.setBackground(a.backgroundColor->toQColor());
    // Any underline value other than none shows as a single underline.
    if (a.underlineStyle && *a.underlineStyle != kUnderlineStyleNone) format.setFontUnderline(true);
    if (a.link) {
        format.setAnchor(true);
        format.setAnchorHref(QString::fromStdString(*a.link));
    }
    return format;
}

AttributedTextLayout::AttributedTextLayout(const AttributedString& text, qreal width) {
    const QString& all = text.string();
    qreal y = 0;
    qreal widest = 0;
    qreal spacingBefore = 0;  // the line spacing owed before the next line
    forEachParagraph(text, [&](qsizetype start, qsizetype end, const TextAttributes& first, const ParagraphStyle& style) {
        Paragraph paragraph;
        paragraph.start = start;
        // The baseline offset in points; every line of the paragraph is placed this much higher.
        paragraph.raise = first.baselineOffset.value_or(0);
        QString line = all.mid(start, end - start);
        // By default layout position i maps to start + i; elision below may replace this map.
        for (qsizetype i = 0; i < line.size(); ++i) paragraph.indexMap.push_back(start + i);

        // Truncation: the text is shortened with an ellipsis, each kept
        // character keeping its own format.
        const Qt::TextElideMode elide = elideMode(style.lineBreakMode);
        const qreal head = style.firstLineHeadIndent;
        // A positive tail indent is an absolute edge measured from the leading side, while zero or
        // less counts back from the width. Width 300 with tail -20 gives an edge at 280.
        const qreal tailEdge = style.tailIndent > 0 ? style.tailIndent : width + style.tailIndent;
        // Elision measures against the first line's head indent: an edge at 280 and a first-line
        // indent of 30 leave 250 points.
        const qreal available = std::max<qreal>(0, tailEdge - head);
        // Unbounded layouts (width <= 0) and empty paragraphs are never elided.
        if (width > 0 && elide != Qt::ElideNone && !line.isEmpty()) {
            QFontMetricsF metrics(fontOf(first));
            const QString elided = metrics.elidedText(line, elide, available);
            const qsizetype dot = elided.indexOf(QChar(0x2026));
            // If the text fit, or the elided text has no U+2026 ellipsis, the original one-to-one
            // map stays.
            if (elided != line && dot >= 0) {
                const qsizetype suffix = elided.size() - dot - 1;
                std::vector<qsizetype> map;
                for (qsizetype i = 0; i < dot; ++i) map.push_back(start + i);
                // The kept prefix maps straight through. The ellipsis takes the character before
                // it, or at head elision the first kept suffix character, and the suffix maps to
                // the paragraph's end. "abcdef" elided to "ab…f" gives dot 2, suffix 1 and the map
                // start+0, +1, +1, +5.
                map.push_back(dot > 0 ? start + dot - 1 : start + line.size() - suffix);
                for (qsizetype i = 0; i < suffix; ++i) map.push_back(start + line.size() - suffix + i);
                line = elided;
                paragraph.indexMap = std::move(map);
            }
        }

        paragraph.layout = std::make_unique<QTextLayout>(line, fontOf(first));
        QList<QTextLayout::FormatRange> formats;
        for (qsizetype i = 0; i < line.size();) {
            const qsizetype source = paragraph.indexMap[size_t(i)];
            const TextAttributes attributes = text.attributesAt(source);
            qsizetype j = i + 1;
            while (j < line.size() && text.attributesAt(paragraph.indexMap[size_t(j)]) == attributes) ++j;
            formats.append({int(i), int(j - i), charFormatForAttributes(attributes)});
            i = j;
        }
        paragraph.layout->setFormats(formats);
        QTextOption option(qtAlignment(style.alignment));
        // Char wrapping breaks anywhere. Word wrapping breaks at word boundaries but falls back to
        // anywhere for an over-long word. Clipping, truncation and unbounded layouts stay on one
        // line.
        option.setWrapMode(width > 0 && wraps(style.lineBreakMode)
                               ? (style.lineBreakMode == LineBreakMode::byCharWrapping ? QTextOption::WrapAnywhere
                                                                                       : QTextOption::WrapAtWordBoundaryOrAnywhere)
                               : QTextOption::NoWrap);
        paragraph.layout->setTextOption(option);
        paragraph.layout->beginLayout();
        bool firstLine = true;
        for (QTextLine l = paragraph.layout->createLine(); l.isValid(); l = paragraph.layout->createLine()) {
            // Only a paragraph's first line takes the first-line indent. Unbounded layouts ignore
            // indents and use a very wide line.
            const qreal indent = width > 0 ? (firstLine ? style.firstLineHeadIndent : style.headIndent) : 0;
            const qreal lineWidth = width > 0 ? std::max<qreal>(0, tailEdge - indent) : 1e7;
            l.setLineWidth(lineWidth);
            // Spacing goes before every line but the text's first, and it carries across
            // paragraphs using the previous paragraph's line spacing.
            y += spacingBefore;
            // The raise moves the line up without changing y, so it never alters the measured
            // height.
            l.setPosition(QPointF(indent, y - paragraph.raise));
            y += l.height();
            spacingBefore = style.lineSpacing;
            // When bounded, the indent is counted and the text width is capped at the line width;
            // when unbounded, only the natural width counts.
            widest = std::max(widest, width > 0 ? indent + std::min(l.naturalTextWidth(), lineWidth) : l.naturalTextWidth());
            firstLine = false;
        }
        paragraph.layout->endLayout();
        m_paragraphs.push_back(std::move(paragraph));
    });
    m_size = QSizeF(widest, y);
}

void AttributedTextLayout::draw(QPainter& painter, QPointF origin) const {
    // Every paragraph draws at the same origin because each line's position already holds its own
    // y.
    for (const Paragraph& paragraph : m_paragraphs) paragraph.layout->draw(&painter, origin);
}

qsizetype AttributedTextLayout::indexAt(QPointF point) const {
    for (const Paragraph& paragraph : m_paragraphs) {
        for (int i = 0; i < paragraph.layout->lineCount(); ++i) {
            QTextLine line = paragraph.layout->lineAt(i);
            QRectF box = line.naturalTextRect();
            // Lines are matched by vertical extent first. A point beside the matching line's text
            // returns -1 rather than trying later lines.
            if (point.y() < box.top() || point.y() >= box.bottom()) continue;
            if (point.x() < box.left() || point.x() >= box.right()) return -1;
            // CursorOnCharacter gives the character under x rather than the nearest gap between
            // characters.
            const int position = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
            // A position past the map, such as just after a line's last character, gives -1.
            if (position < 0 || size_t(position) >= paragraph.indexMap.size()) return -1;
            return paragraph.indexMap[size_t(position)];
        }
    }
    return -1;
}

QSizeF measureAttributedString(const AttributedString& text) {
    // Width 0 selects unbounded single-line paragraphs.
    return AttributedTextLayout(text, 0).size();
}

void drawAttributedStringCentred(QPainter& painter, const QRectF& rect, const AttributedString& text) {
    AttributedTextLayout layout(text, rect.width());
    // Centred by height only. A text taller than rect gets a top above rect.top() and is clipped
    // at both ends.
    const qreal top = rect.top() + (rect.height() - layout.size().height()) / 2;
    // save and restore keep the clip from reaching later drawing on the same painter.
    painter.save();
    painter.setClipRect(rect);
    layout.draw(painter, QPointF(rect.left(), top));
    painter.restore();
}

QTextDocument* textDocumentFromAttributedString(const AttributedString& text, QObject* parent) {
    auto* document = new QTextDocument(parent);
    QTextCursor cursor(document);
    const QString& all = text.string();
    bool firstBlock = true;
    forEachParagraph(text, [&](qsizetype start, qsizetype end, const TextAttributes&, const ParagraphStyle& style) {
        QTextBlockFormat block;
        block.setAlignment(qtAlignment(style.alignment));
        block.setLeftMargin(style.headIndent);
        block.setTextIndent(style.firstLineHeadIndent - style.headIndent);
        // Only a negative tail indent becomes a right margin; a positive absolute edge is not
        // mapped.
        if (style.tailIndent < 0) block.setRightMargin(-style.tailIndent);
        if (!wraps(style.lineBreakMode)) block.setNonBreakableLines(true);
        // A new document already holds one empty block, which takes the first paragraph's format.
        // Each later paragraph inserts a block in place of its line feed.
        if (firstBlock)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        firstBlock = false;
        // Each run is clipped to the paragraph, so line feeds are never inserted as text and a run
        // spanning paragraphs is split across blocks.
        for (const auto& run : text.runs()) {
            const qsizetype from = std::max(run.start, start);
            const qsizetype to = std::min(run.start + run.length, end);
            if (from < to) cursor.insertText(all.mid(from, to - from), charFormatForAttributes(run.attributes));
        }
    });
    return document;
}
