#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/NotificationCenter.h"
#include "shell/WeakDelegate.h"

#include "ui-kit/ColoredView.h"
#include <QLabel>
class QWidget;
class RightPanelOwner;
class ScanResultInfoViewController;

// The right-hand panel after a scan with nothing selected: a titled frame
// around the scan summary, whose blocks lead to the list's screens.
class DependenciesScanResultsViewController : public QObject {
    Q_OBJECT
public:
    DependenciesScanResultsViewController();
    ~DependenciesScanResultsViewController() override;

    // Built on first use; building makes the summary, with the owner's list
    // as its delegate.
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }

    // Held weakly.
    void setController(RightPanelOwner* controller) { m_controller.set(controller); }
    RightPanelOwner* controller() const { return m_controller.get(); }

    // Refreshes the summary; nothing without an owner or before the view is
    // loaded. Also runs by itself whenever the extension groups' totals
    // change, since the last of their sizes may come when nothing else
    // changes any more.
    void updateContent();

    // The summary's backdrop, which onboarding overlays highlight.
    QWidget* scanResultViewForOverlay() const;
    // The pointing-hand cursor over the summary's blocks (false without a summary).
    bool pointingHandCursorEnabled() const;
    void setPointingHandCursorEnabled(bool enabled);

    QLabel* titleLabel() const { return m_titleLabel; }
    ColoredView* scanResultsBackground() const { return m_scanResultsBackground; }
    QWidget* scanResultsTableContainer() const { return m_scanResultsTableContainer; }
    ScanResultInfoViewController* scanResultsTableController() const { return m_scanResultsTableController.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void layoutSubviews();

    QPointer<QWidget> m_view;
    QPointer<QLabel> m_titleLabel;
    QPointer<ColoredView> m_scanResultsBackground;
    QPointer<QWidget> m_scanResultsTableContainer;
    std::unique_ptr<ScanResultInfoViewController> m_scanResultsTableController;
    WeakDelegate<RightPanelOwner> m_controller;
    platform::ObserverToken m_extensionsTotalsObserver;
};
