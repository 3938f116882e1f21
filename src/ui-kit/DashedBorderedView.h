#pragma once

#include <QWidget>

#include "ui-kit/Color.h"

// A view outlined with a dashed line, centred on its edges.
class DashedBorderedView : public QWidget {
    Q_OBJECT
public:
    explicit DashedBorderedView(QWidget* parent = nullptr);

    // The defaults: white dashes 2 wide and 8 long with gaps of 4.
    void initValues();

    Color borderColor = Color::white();
    double dashWidth = 2;
    double dashLength = 8;
    double spaceBetweenDashes = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
};
