#pragma once

#include <QWidget>

// The review panel's background: white, with the light bottom bar that holds
// the panel's buttons and a separator line just above it. A click on it goes
// on to the window; a secondary click opens no menu.
class SelectedFilesView : public QWidget {
    Q_OBJECT
public:
    // The bottom bar's usual height; it grows where its texts need more.
    static constexpr int kBottomBarHeight = 60;

    explicit SelectedFilesView(QWidget* parent = nullptr);

    int bottomBarHeight() const { return m_bottomBarHeight; }
    void setBottomBarHeight(int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_bottomBarHeight = kBottomBarHeight;
};
