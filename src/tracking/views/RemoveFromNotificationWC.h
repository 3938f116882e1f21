#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "shell/AppDelegate.h"
#include "shell/ReviewPanelInterfaces.h"

class BaseAppItem;
class ButtonWithTrackingArea;
class CloseAlertForRemoveFromNotificationWC;
class MainDraggableWindow;
class PathForRemove;
class QLabel;
class RemoveFromNotificationInfoData;
class SelectedFilesVC;

// The window that removes what the helper reported, or the remains of
// applications already in the Trash, instead of the main window: the review
// panel in its notification mode under a title strip with the program's
// name and the window's own red, yellow and green buttons.
//
// Items are added before the window is first shown, when the panel is built
// from them; later messages add to the same data and bring the window
// forward, while the panel keeps its first set.
//
// Closing decides where the program goes: with the main window open, the
// main window comes forward; otherwise, once the user asked not to be asked
// again, the program quits; otherwise a sheet asks whether to scan all
// applications ("Yes" opens the main window, which scans; "No" quits). The
// controller is released by the application delegate on a later turn of the
// main queue, never from inside the panel's own call.
//
// Main thread only.
class RemoveFromNotificationWC : public QObject,
                                 public RemoveFromNotificationController,
                                 public SelectedFilesVCPresenterController {
    Q_OBJECT
public:
    static constexpr int kWindowWidth = 1000;
    static constexpr int kWindowHeight = 697;
    static constexpr int kTitleHeight = 40;

    static std::shared_ptr<RemoveFromNotificationWC> create();
    RemoveFromNotificationWC();
    ~RemoveFromNotificationWC() override;

    // RemoveFromNotificationController
    // Adds each record, then the found files of the listed entries of the
    // applications it names, then shows the window.
    void addPathsForRemove(const std::vector<std::shared_ptr<PathForRemove>>& paths) override;
    // Adds every file of the entries that is not gone yet, then shows the window.
    void addAppItemsForRemove(const std::vector<std::shared_ptr<BaseAppItem>>& items) override;
    QWidget* window() const override;
    // The red button, the menu's Close and, with only this window open, its
    // Quit: the panel is asked to close (during a removal it asks first),
    // then the close rules decide. `whenClosed` is not used: the rules
    // themselves quit the program where they must.
    void closeWithOkBlock(std::function<void()> whenClosed) override;
    void minimizerButtonHandler() override;
    void fullScreenButtonHandler() override;
    bool isFirstResponderAndHasSelectedItem() const override;

    void makeKeyAndShow();
    // The close rules (see the class comment).
    void closeWindow();

    // SelectedFilesVCPresenterController: the panel's close closes the
    // window and never calls the completion.
    void processCloseActionWithCompletion(std::function<void()> completion) override;
    ApplicationsVCInterface* controller() const override { return nullptr; }
    bool isReadyToWork() const override { return true; }

    const std::shared_ptr<RemoveFromNotificationInfoData>& removeData() const { return m_removeData; }
    SelectedFilesVC* removeDialogVC() const { return m_removeDialogVC.get(); }
    QLabel* titleLabel() const { return m_titleLabel; }
    ButtonWithTrackingArea* quitButton() const { return m_quitButton; }
    ButtonWithTrackingArea* minimizeButton() const { return m_minimizeButton; }
    ButtonWithTrackingArea* fullScreenButton() const { return m_fullScreenButton; }
    // The image name the green button shows when hovered, now.
    std::string greenButtonHoveredImageName() const;
    void setControllButtonsImages();

    // Ends the program (tests replace it).
    std::function<void()> terminate;
    // Whether Option (Alt here) is held now (tests replace it).
    std::function<bool()> isOptionKeyDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void layoutTitleStrip();
    void closeAndRelease();
    void quitButtonHandler() { closeWithOkBlock(nullptr); }
    void windowDidEnterOrExitFullScreen();
    void windowDidChangeBackingProperties();

    std::shared_ptr<RemoveFromNotificationInfoData> m_removeData;
    std::unique_ptr<SelectedFilesVC> m_removeDialogVC;
    std::shared_ptr<CloseAlertForRemoveFromNotificationWC> m_closeAlert;
    QPointer<MainDraggableWindow> m_window;
    QPointer<QObject> m_windowObject;  // the same window, for the event filter
    QWidget* m_selectedViewContainer = nullptr;
    QLabel* m_titleLabel = nullptr;
    ButtonWithTrackingArea* m_quitButton = nullptr;
    ButtonWithTrackingArea* m_minimizeButton = nullptr;
    ButtonWithTrackingArea* m_fullScreenButton = nullptr;
    bool m_firstLoad = true;
    // The window is closing for good: its close event passes.
    bool m_closing = false;
    // The program is quitting: its close of every window passes.
    bool m_applicationQuitting = false;
};
