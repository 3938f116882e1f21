#pragma once

#include <QWidget>

// The background of the extensions screen's views: white, it takes the
// first click and swallows mouse presses, and turns Space into the
// extension key notice 49 and Return into 36 (3600 with Command); every
// other key ends here.
class BackView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
