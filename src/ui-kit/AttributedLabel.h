#pragma once

#include <QWidget>

#include "ui-kit/AttributedString.h"

// A label that draws an attributed string itself (QTextLayout), so no
// markup is ever interpreted. A click on a run with a link emits
// linkActivated; a run with a cursor shows it while the pointer is over it.
class AttributedLabel : public QWidget {
    Q_OBJECT
public:
    explicit AttributedLabel(QWidget* parent = nullptr);

    const AttributedString& attributedStringValue() const { return m_text; }
    void setAttributedStringValue(const AttributedString& text);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void linkActivated(const QString& link);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TextAttributes attributesAt(QPointF point) const;

    AttributedString m_text;
};
