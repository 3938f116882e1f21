/*
 * Lays plain text out in lines no wider than a given width and takes every size it reports from
 * that same layout, so the size a layout grants and the painted lines agree. layOut does the line
 * breaking and answers the height; naturalWidth lays the text out unbounded to find its widest
 * line; sizeHint clamps that width to the limit and asks heightForWidth for the height; paintEvent
 * lays out again at the contents width and draws. Changing the limit calls updateGeometry, so that
 * layouts ask for the hints again.
 */
#include "ui-kit/WrappingLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// Wide enough for any text on one line.
constexpr qreal kUnbounded = 1e6;

// QTextLayout breaks lines only at line separators.
QString withLineSeparators(QString text) {
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

}  // namespace

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingLabel::setLineWidthLimit(int width) {
    width = std::max(1, width);
    if (width == m_limit) return;
    m_limit = width;
    updateGeometry();
}

qreal WrappingLabel::layOut(QTextLayout& layout, qreal width) const {
    layout.setText(withLineSeparators(text()));
    layout.setFont(font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font()).leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width));
        if (height > 0) height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int WrappingLabel::naturalWidth() const {
    QTextLayout layout;
    layOut(layout, kUnbounded);
    qreal widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i) widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    return static_cast<int>(std::ceil(widest));
}

int WrappingLabel::lineCountForWidth(int width) const {
    QTextLayout layout;
    layOut(layout, width);
    return layout.lineCount();
}

int WrappingLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    QTextLayout layout;
    // Margins come off before wrapping and go back on the result; a width smaller than the margins
    // still lays out at 1.
    const int inner = std::max(1, width - margins.left() - margins.right());
    return static_cast<int>(std::ceil(layOut(layout, inner))) + margins.top() + margins.bottom();
}

QSize WrappingLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    // Natural width 500 with the limit 380 gives 380 plus the margins; empty text has natural
    // width 0 and is held at 1.
    const int width = std::clamp(naturalWidth(), 1, m_limit) + margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

// The minimum equals the preference, so a layout cannot squeeze the label into more lines than its
// hint measured.
QSize WrappingLabel::minimumSizeHint() const { return sizeHint(); }

void WrappingLabel::paintEvent(QPaintEvent*) {
    const QRect inner = contentsRect();
    QTextLayout layout;
    layOut(layout, inner.width());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, inner.topLeft());
}
