#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NotificationCenter.h"

#include <QLabel>
#include "ui-kit/ColoredView.h"
class DragAndDropHintViewController;

class QWidget;

// The select-or-drop state of the hint: a first label that asks to wait
// during a scan or to select an application after it, "or", the drop label
// and an arrow that points at the list. The arrow hides during a scan and
// bounces when it first shows after one, once per user.
class ProposeDragAndDropStateViewController : public QObject {
    Q_OBJECT
public:
    static constexpr std::string_view BouncingAnimationKey = "Jumping";
    // How far the arrow travels to the left.
    static constexpr double kBounceDistance = 50;

    ProposeDragAndDropStateViewController();
    ~ProposeDragAndDropStateViewController() override;
    QWidget* view();
    void updateFromHint(const DragAndDropHintViewController& hint);

    QWidget* hintArrow() const { return m_hintArrow; }
    QLabel* selectApplicationLabel() const { return m_selectApplicationLabel; }
    QLabel* dragAndDropLabel() const { return m_dragAndDropLabel; }
    QLabel* conjunctionLabel() const { return m_conjunctionLabel; }
    bool isScanning() const { return m_isScanning; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void viewDidDisappear();
    void layoutSubviews();

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_hintArrow;
    QPointer<QLabel> m_selectApplicationLabel;
    QPointer<QLabel> m_dragAndDropLabel;
    QPointer<QLabel> m_conjunctionLabel;
    bool m_isScanning = false;
};

// The searching state: what is being searched for, and the names of the
// dropped applications.
class ProcessingDragAndDropStateViewController : public QObject {
    Q_OBJECT
public:
    ProcessingDragAndDropStateViewController();
    ~ProcessingDragAndDropStateViewController() override;
    QWidget* view();
    void updateFromHint(const DragAndDropHintViewController& hint);

    QLabel* firstRowLabel() const { return m_firstRowLabel; }
    QLabel* secondRowLabel() const { return m_secondRowLabel; }

private:
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_firstRowLabel;
    QPointer<QLabel> m_secondRowLabel;
};

// The hint strip of the right-hand panel in its scanning and scan-results
// states: it invites the user to select an application or to drop one, and
// after a drop tells that the dropped applications' service files are being
// searched, naming them, until their drop session ends.
class DragAndDropHintViewController : public QObject {
    Q_OBJECT
public:
    enum class ScanningState { InProgress = 0, Completed = 1 };
    // The height of the strip the panel gives the hint.
    static constexpr int kStripHeight = 102;

    DragAndDropHintViewController();
    ~DragAndDropHintViewController() override;
    // Built (and woken) on first use.
    QWidget* view();

    ScanningState scanningState() const { return m_scanningState; }
    void setScanningState(ScanningState state);
    const std::vector<std::string>& droppedAppNames() const { return m_droppedAppNames; }

    ColoredView* backgroundView() const { return m_backgroundView; }
    ProposeDragAndDropStateViewController* proposeStateVC() const { return m_proposeStateVC.get(); }
    ProcessingDragAndDropStateViewController* processingStateVC() const { return m_processingStateVC.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void update();
    void showStateView(QWidget* stateView);
    void hideStateView(QWidget* stateView);

    QPointer<QWidget> m_view;
    QPointer<ColoredView> m_backgroundView;
    std::unique_ptr<ProposeDragAndDropStateViewController> m_proposeStateVC;
    std::unique_ptr<ProcessingDragAndDropStateViewController> m_processingStateVC;
    ScanningState m_scanningState = ScanningState::InProgress;
    std::vector<std::string> m_droppedAppNames;
    platform::ObserverToken m_observer;
};
