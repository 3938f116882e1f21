#pragma once

#include <QObject>
#include <QPointer>

#include <QLabel>
#include "ui-kit/DashedBorderedView.h"

class QWidget;

// The tutorial's slide about dropping applications: a dashed drop area and
// a description that names the product. Until the tutorial's slide base
// exists it stands alone; its view is the slide's overlay view.
class DragAndDropToUninstallOverlayVC : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 400;

    DragAndDropToUninstallOverlayVC();
    ~DragAndDropToUninstallOverlayVC() override;
    // The overlay view, built (and woken) on first use.
    QWidget* view();

    DashedBorderedView* dashedBorderedView() const { return m_dashedBorderedView; }
    QLabel* descriptionLabel() const { return m_descriptionLabel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void layoutSubviews();

    QPointer<QWidget> m_overlayView;
    QPointer<DashedBorderedView> m_dashedBorderedView;
    QPointer<QLabel> m_descriptionLabel;
};
