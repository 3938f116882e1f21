#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>

#include "shell/WeakDelegate.h"
#include "ui-kit/CursorAssociatedColorView.h"

#include <QLabel>
#include "ui-kit/SpinningProgressIndicator.h"
class SummaryScanInfoForGroupVC;

// What one block of the scan summary shows. Its owner changes it in place
// and then asks the block to show it.
struct SummaryScanInfoForGroupVCDisplayData {
    // (key, value) pairs; an unset pair leaves its labels as they are.
    std::optional<std::pair<std::string, std::string>> firstKeyValuePair;
    std::optional<std::pair<std::string, std::string>> secondKeyValuePair;
    // A null image is no image.
    QImage image;
    std::string size;
    bool progressIndicatorHidden = true;
};

// Told when a block laid itself out and when it was clicked.
class SummaryScanInfoForGroupVCDelegate {
public:
    virtual ~SummaryScanInfoForGroupVCDelegate() = default;
    virtual void summaryScanInfoForGroupVCDidLayout(SummaryScanInfoForGroupVC* block) = 0;
    virtual void summaryScanInfoForGroupVCDidClick(SummaryScanInfoForGroupVC* block) = 0;
};

// The block's view: white, with a thin dark border, and the pointing-hand
// cursor whatever cursor is asked for.
class SummaryScanInfoForGroupView : public CursorAssociatedColorView {
    Q_OBJECT
public:
    explicit SummaryScanInfoForGroupView(QWidget* parent = nullptr);
    std::optional<Qt::CursorShape> associatedCursor() const override { return Qt::PointingHandCursor; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

// A view that draws one dashed line along its left edge, from 1 point above
// its bottom to 1 point below its top.
class DashedLeftBorderView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One block of the scan summary: an icon, a name with a count, a second name
// with a count, the group's total size and, while that size is still being
// calculated, a half-transparent spinning indicator. A click anywhere on the
// block is reported to the delegate. Main thread only.
class SummaryScanInfoForGroupVC : public QObject {
    Q_OBJECT
public:
    static constexpr double kViewHeight = 86;

    SummaryScanInfoForGroupVC();
    ~SummaryScanInfoForGroupVC() override;

    // Built and styled on first use.
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }

    SummaryScanInfoForGroupVCDisplayData& displayData() { return m_displayData; }
    // Shows the display data; nothing before the view is loaded.
    void updateView();

    SummaryScanInfoForGroupVCDelegate* delegate() const { return m_delegate.get(); }
    // Held weakly.
    void setDelegate(SummaryScanInfoForGroupVCDelegate* delegate) { m_delegate.set(delegate); }

    bool pointingHandCursorEnabled() const;
    void setPointingHandCursorEnabled(bool enabled);

    // The left edge of the column of values, in the block's coordinates (0
    // without a view). Writing moves the column right when the value is
    // larger than where the column stands; it never moves it left.
    double valuesMinX() const;
    void setValuesMinX(double x);
    double viewHeight() const { return kViewHeight; }

    void categoryClick();

    QLabel* firstKeyLabel() const { return m_firstKeyLabel; }
    QLabel* firstValueLabel() const { return m_firstValueLabel; }
    QLabel* secondKeyLabel() const { return m_secondKeyLabel; }
    QLabel* secondValueLabel() const { return m_secondValueLabel; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    QLabel* icon() const { return m_icon; }
    SpinningProgressIndicator* sizeProgressIndicator() const { return m_sizeProgressIndicator; }
    // The constant that places the column of values.
    double valuesMinXToIconConstant() const { return m_valuesMinXConstant; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void viewDidLayout();
    void layoutSubviews();

    QPointer<SummaryScanInfoForGroupView> m_view;
    QPointer<QLabel> m_icon;
    QPointer<QLabel> m_firstKeyLabel;
    QPointer<QLabel> m_firstValueLabel;
    QPointer<QLabel> m_secondKeyLabel;
    QPointer<QLabel> m_secondValueLabel;
    QPointer<QLabel> m_sizeLabel;
    QPointer<SpinningProgressIndicator> m_sizeProgressIndicator;
    QPointer<DashedLeftBorderView> m_sizeSeparator;
    double m_valuesMinXConstant = 0;
    WeakDelegate<SummaryScanInfoForGroupVCDelegate> m_delegate;
    SummaryScanInfoForGroupVCDisplayData m_displayData;
};
