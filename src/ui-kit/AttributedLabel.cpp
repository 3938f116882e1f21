/*
 * Shows an attributed string by building a fresh AttributedTextLayout at the widget's current
 * width for every paint, height query and pointer hit test, so no layout is kept between them.
 * Mouse moves and left-button releases map the pointer through that layout to a string index and
 * read that character's attributes. Those attributes choose the cursor or emit linkActivated.
 */
#include "ui-kit/AttributedLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "ui-kit/AttributedTextLayout.h"

AttributedLabel::AttributedLabel(QWidget* parent) : QWidget(parent) {
    // Tracking makes mouseMoveEvent arrive with no button held, which the hover cursor needs.
    setMouseTracking(true);
}

void AttributedLabel::setAttributedStringValue(const AttributedString& text) {
    m_text = text;
    setAccessibleName(m_text.string());
    // updateGeometry lets layouts ask sizeHint and heightForWidth again for the new text before
    // the repaint.
    updateGeometry();
    update();
}

QSize AttributedLabel::sizeHint() const {
    const QSizeF size = measureAttributedString(m_text);
    // Rounded up, so a title 40.2 points wide gets 41 pixels and its last glyph is not clipped.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

int AttributedLabel::heightForWidth(int width) const {
    return int(std::ceil(AttributedTextLayout(m_text, width).size().height()));
}

void AttributedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    AttributedTextLayout(m_text, width()).draw(painter, QPointF(0, 0));
}

TextAttributes AttributedLabel::attributesAt(QPointF point) const {
    const qsizetype index = AttributedTextLayout(m_text, width()).indexAt(point);
    // A point off every line gives -1, which yields empty attributes and so the default cursor and
    // no link.
    return index < 0 ? TextAttributes{} : m_text.attributesAt(index);
}

void AttributedLabel::mouseMoveEvent(QMouseEvent* event) {
    const TextAttributes attributes = attributesAt(event->position());
    if (attributes.cursor)
        setCursor(*attributes.cursor);
    else if (attributes.link)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void AttributedLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const TextAttributes attributes = attributesAt(event->position());
        if (attributes.link) {
            emit linkActivated(QString::fromStdString(*attributes.link));
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}
