#pragma once

#include <QPointer>
#include <QWidget>

class ApplicationsVCInterface;

// The dimmed overlay of a drop in progress: a large drop icon, a dashed
// frame and the line "Drop unneeded application to uninstall it".
class DropAppToUninstallViewInner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconRaise = 30;
    static constexpr int kFrameInset = 32;
    static constexpr int kTextSideMargin = 128;
    static constexpr int kTextHeight = 100;

    explicit DropAppToUninstallViewInner(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutSubviews();

    class QLabel* m_icon;
    class DashedBorderedView* m_frame;
    class QLabel* m_text;
};

// Lies over the list and the right-hand panel of the applications screen
// and never takes the mouse: clicks, scrolls and hovering reach the views
// beneath. The drop target of the screen shows its overlay for an accepted
// drag and hides it when the drag leaves or drops. The overlay fades in from
// 2 % larger and offset by 1 % of its size to the left and downward, and
// leaves the same way, in 0.2 s each.
class DropAppToUninstallView : public QWidget {
    Q_OBJECT
public:
    static constexpr float animationDurationv = 0.2f;
    static constexpr double scaleBoost = 0.02;

    DropAppToUninstallView(QWidget* parent, ApplicationsVCInterface* applicationsVC);

    // Shows the overlay unless the screen shows an overlay of its own.
    void onDragAccepted();
    void showDragView();
    void disposeDragView();

    // The overlay while it is shown (it stays a child for its fade-out).
    DropAppToUninstallViewInner* dragView() const { return m_dragView; }
    double shift() const { return m_shift; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ApplicationsVCInterface* m_applicationsVC;
    QPointer<DropAppToUninstallViewInner> m_dragView;
    double m_shift = 0;
};
