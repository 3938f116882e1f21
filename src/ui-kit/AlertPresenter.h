#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/SheetPresenter.h"
#include "ui-kit/ColoredAlert.h"

class QWidget;

// Shows alerts: as a sheet of a window (window-modal) or, without a window,
// modal for the whole application. Never blocks: the answer (the button's
// code; the check box's state is written back into the alert first) comes
// through the completion once the alert closes. The program has one
// presenter, the Qt one; tests install a scripted one.
class AlertPresenter {
public:
    using Completion = std::function<void(int64_t response)>;
    virtual ~AlertPresenter() = default;

    // A window that is gone or null shows the alert application-modal
    // instead; a popup's alert goes on the window that popup belongs to
    // (windowThatStays). The alert lies wholly on the usable area of its
    // window's screen and stays above the windows it blocks until answered.
    virtual void beginSheetModalForWindow(const std::shared_ptr<ColoredAlert>& alert, QWidget* window,
                                          Completion completion) = 0;
    virtual void runModal(const std::shared_ptr<ColoredAlert>& alert, Completion completion) = 0;
    // Whether the window shows a sheet now, an alert or a panel (its menu
    // actions are then off), until every sheet it shows is answered.
    virtual bool windowShowsSheet(const QWidget* window) const = 0;

    static AlertPresenter& shared();
    // Tests: the presenter until called with nullptr (the Qt one again).
    static void setSharedForTesting(std::shared_ptr<AlertPresenter> presenter);
};

// The Qt presenter, the one presenter of the program: the alert window of
// the kit and a folder panel, opened with open(), never exec(). It also
// shows the sheets asked for by code without Qt (platform::SheetPresenter),
// on the windows that sheetWindowForWidget() hands out.
class QtAlertPresenter final : public AlertPresenter, public platform::SheetPresenter {
public:
    static const std::shared_ptr<QtAlertPresenter>& shared();
    // Installs it as the sheet presenter of the code without Qt, and lets
    // the program's quit wait for its alerts (launch, after the application
    // object exists): a quit asked for while an alert waits for its answer
    // brings that alert forward instead (bringAlertAwaitingAnswerForward).
    static void install();

    bool beginAlertSheet(const std::shared_ptr<platform::Window>& window, const platform::Alert& alert,
                         std::function<void(platform::AlertResponse)> completion) override;
    bool beginFolderOpenPanelSheet(const std::shared_ptr<platform::Window>& window,
                                   const platform::FolderOpenPanel& panel,
                                   std::function<void(std::optional<std::string>)> completion) override;

    void beginSheetModalForWindow(const std::shared_ptr<ColoredAlert>& alert, QWidget* window,
                                  Completion completion) override;
    void runModal(const std::shared_ptr<ColoredAlert>& alert, Completion completion) override;
    bool windowShowsSheet(const QWidget* window) const override;
};

// The alert that must be answered before the program can end: of the
// sheets, alerts and panels of the program that wait for an answer (an
// alert of the presenter, a folder panel, any modal window), the one that
// opened last; nullptr when none waits.
QWidget* alertAwaitingAnswer();
// Brings every alert or panel that waits, each with the window it hangs
// from, above the program's windows in the order they opened, that one in
// front with the focus. Whether there was one.
bool bringAlertAwaitingAnswerForward();

// The handle of a widget's window for code without Qt: one per window,
// expired once the window is gone.
std::shared_ptr<platform::Window> sheetWindowForWidget(QWidget* widget);

// Where a window's sheets hang from: this many points below the top of its
// content (a window with a tall title band moves them down). 0 by default.
void setSheetOffset(QWidget* window, int offset);
int sheetOffset(const QWidget* window);

// An accessory that the interface makes itself, for views the kit does
// not know; the factory is called once per shown alert.
struct WidgetAlertAccessory final : platform::AlertAccessory {
    std::function<QWidget*()> makeView;
};

// The view that stands for an alert's accessory (made without a parent; the
// alert's window takes it over), or nothing for a kind it does not know.
QWidget* makeAlertAccessoryView(const platform::AlertAccessory* accessory);

// The window of an alert, made (not shown) for the presenter and for
// pictures in tests: the caution icon, the message in bold, the informative
// text, the caller's view, the check box and the buttons, default rightmost.
QWidget* makeAlertWindow(const std::shared_ptr<ColoredAlert>& alert, QWidget* parent,
                         std::function<void(int64_t)> onAnswer);
