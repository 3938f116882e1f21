#pragma once

#include <QImage>
#include <QMarginsF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "ui-kit/AttributedLabel.h"
#include "ui-kit/ClassicButtonClasses.h"
class DotsSwitcherControl;

// How the dots report to the multi-slide view.
class DotsSwitcherControlDelegate {
public:
    virtual ~DotsSwitcherControlDelegate() = default;
    virtual void dotsSwitcherDidRequestClose(DotsSwitcherControl* control) = 0;
    virtual void dotsSwitcherDidChangeSelection(DotsSwitcherControl* control) = 0;
    virtual void dotsSwitcherDidFinish(DotsSwitcherControl* control) = 0;
};

// The page dots of the multi-slide overlay, laid over the whole overlay: a
// white pill of dots centred on the bottom edge, the hint text at the bottom
// left and a round close button in the top-right corner. It takes every
// click: on a dot it selects that slide, anywhere else it goes to the next
// slide (or finishes after the last). Rectangles are in the control's macOS
// coordinates (origin bottom-left, y upwards).
class DotsSwitcherControl : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCloseButtonInset = 10;
    static constexpr double kCornerCircleDiameter = 130;
    static constexpr double kPillCornerRadius = 3;

    explicit DotsSwitcherControl(QWidget* parent = nullptr);

    DotsSwitcherControlDelegate* delegate = nullptr;  // held weakly
    int64_t subItemsCount = 0;
    int64_t selectedIndex = 0;
    std::optional<QRectF> progressRect;
    std::optional<std::vector<QRectF>> dotsPathsRectsArray;
    double labelDefaultOffset = 10.0;
    QSizeF pointSize{12, 12};
    double distanceBetweenPoints = 8.0;
    QMarginsF pointsEdgeInset{10, 10, 10, 10};  // left, top, right, bottom
    QImage blueImage;
    QImage grayImage;

    void setUpControls();
    void recalculateLayout();
    void selectNextOrFinish();
    void closeButtonSelector();

    ButtonWithTrackingArea* closeButton() const { return m_closeButton; }
    AttributedLabel* hintLabel() const { return m_hintLabel; }
    // The hint label's width limit (the constant below half the width).
    std::optional<double> labelWidthConstraint() const { return m_labelWidthConstant; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double pillWidth() const;
    void placeHintLabel();
    void placeCloseButton();

    QPointer<ButtonWithTrackingArea> m_closeButton;
    QPointer<AttributedLabel> m_hintLabel;
    std::optional<double> m_labelWidthConstant;
};
