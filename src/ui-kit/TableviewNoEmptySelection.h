#pragma once

#include <QTableView>

// A table that never loses its selection to a click on empty space: a press
// that hits no row is dropped, and so are the drag and release that follow it.
class TableviewNoEmptySelection : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_pressDropped = false;
};
