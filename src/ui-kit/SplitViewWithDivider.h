#pragma once

#include <QSplitter>

// The main split view: a divider 1 point thick in the applications separator
// colour, redrawn whenever any window of the program is resized.
class SplitViewWithDivider : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kDividerThickness = 1;

    explicit SplitViewWithDivider(QWidget* parent = nullptr);
    explicit SplitViewWithDivider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~SplitViewWithDivider() override;

    int dividerThickness() const { return kDividerThickness; }
    // How often a window resize has had it redrawn (tests).
    int windowResizeRedraws() const { return m_windowResizeRedraws; }

protected:
    QSplitterHandle* createHandle() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUp();
    int m_windowResizeRedraws = 0;
};
