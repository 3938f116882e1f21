#pragma once

#include <QLabel>
#include <QPointer>
#include <memory>

#include "ui-kit/ClassicButton.h"
#include "ui-kit/TableCellViewWithTracking.h"
#include "ui-kit/UMTickerScrollView.h"

class ValueTrackerListener;

// The cell of one service file under an extension item: the file's icon and
// its path as a scrolling text, an alias badge and an open button (the pane
// keeps both hidden). The open button lines up with the item cells' reveal
// buttons through the pane's open-button tracker.
class ExtItemDependencyCellView : public TableCellViewWithTracking {
    Q_OBJECT
public:
    static constexpr int kHeight = 22;
    explicit ExtItemDependencyCellView(QWidget* parent = nullptr);
    ~ExtItemDependencyCellView() override;

    UMTickerScrollView* tickerScrollView() const { return m_tickerScrollView; }
    QLabel* imageView() const { return m_imageView; }
    QLabel* aliasIconView() const { return m_aliasIconView; }
    ClassicButton* openButton() const { return m_openButton; }
    QSize sizeHint() const override { return {400, kHeight}; }
    void setOpenButtonTrailing(double trailing);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSubviews();
    QPointer<UMTickerScrollView> m_tickerScrollView;
    QPointer<QLabel> m_imageView;
    QPointer<QLabel> m_aliasIconView;
    QPointer<ClassicButton> m_openButton;
    std::shared_ptr<ValueTrackerListener> m_trackerListener;
    double m_openTrailing = 22;
};
