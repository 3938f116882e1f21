#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include "leftovers/AppsContainer.h"

class AppsListVC;
class QAction;
class QMenu;

// The context menu of the applications list's rows. Filled anew for the
// clicked entry at every opening: the selection items, launch, reveal, Get
// Info, a web look-up of the name and the skip list. It opens only while
// the list's window is active and the click hit an entry. Main thread only.
class AppsListContextMenuController : public QObject {
    Q_OBJECT
public:
    explicit AppsListContextMenuController(AppsListVC* delegate);
    ~AppsListContextMenuController() override;

    QMenu* contextMenu() const { return m_contextMenu; }
    // Fills the menu for the delegate's entry; empty without one.
    void menuNeedsUpdate();
    // Selects the clicked row; false (nothing opens) when the window is not active.
    bool menuWillOpen();
    // A secondary click at a point of the outline's viewport.
    void showMenuAtViewportPoint(const QPoint& point);

    // The actions, on the entry of the last filling.
    void deselectClickedRow();
    void selectClickedRow();
    void selectServiceFilesForRemoval();
    void launchSelectedApp();
    void revealInFinderButtonPressed();
    void getInfoButtonPressed();
    void lookUpApp();
    void moveToSkipListClickedRow();

private:
    QAction* addItem(const std::string& title, void (AppsListContextMenuController::*action)());

    QPointer<AppsListVC> m_delegate;
    QMenu* m_contextMenu;
};
