#pragma once

#include <QWidget>

// A view that reports a press on it and keeps the press to itself.
class ViewWithClickHandler : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void viewClicked(ViewWithClickHandler* view);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
