#pragma once

#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

// A shown scroll area 200 × 100 over a list 400 high, with one cell 200 × 40
// at `top` in the list's coordinates.
template <class Cell>
struct ScrolledCell {
    QScrollArea area;
    Cell* cell;

    explicit ScrolledCell(int top) {
        area.resize(200, 100);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        content->resize(200, 400);
        cell = new Cell(content);
        cell->setGeometry(0, top, 200, 40);
        area.setWidget(content);
        area.show();
    }
    void scrollTo(int y) { area.verticalScrollBar()->setValue(y); }
};
