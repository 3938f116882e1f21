#pragma once

#include <QMainWindow>

// The main window of Brisqo_Pro: its content area is 1000 by 697 points
// (Qt logical pixels), with the "Brisqo Pro" menu. Its content comes with the
// application shell.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 1000;
    static constexpr int kContentHeight = 697;

    explicit MainWindow(QWidget* parent = nullptr);
};
