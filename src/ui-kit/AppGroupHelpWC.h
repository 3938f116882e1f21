#pragma once

#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/Dispatch.h"
#include "ui-kit/PopupWindowSupport.h"
#include "ui-kit/WrappingLabel.h"

// The popup's background: the help colour, whatever it is asked to draw.
class AppGroupHelpView : public PopupBackgroundView {
    Q_OBJECT
public:
    using PopupBackgroundView::PopupBackgroundView;
};

// The popup window. It closes as soon as it stops being the active window;
// the controller learns it is gone a tenth of a second later, so the click
// that took the focus away cannot reopen it at once.
class AllowRemovingWindow : public QWidget {
    Q_OBJECT
public:
    explicit AllowRemovingWindow(QWidget* parent = nullptr);
    void changeVisibility();
    // The window stopped being key or main.
    void windowDidResign();

protected:
    bool event(QEvent* event) override;
};

// The help popup: one shadowed window with a message and a close button,
// shown next to a point (for example the mouse), shared by the whole
// program. Showing it again while it is up only replaces the text and moves
// it. Positions are global Qt coordinates (y grows downwards).
//
// A long message (a path, a lock's holder and what to do) wraps at a
// readable width and the popup grows in height for it; the popup lies
// wholly on the screen that holds the point, as near its place beside the
// point as that screen allows.
//
// Main thread only.
class AppGroupHelpWC : public QObject {
    Q_OBJECT
public:
    static constexpr double kFadeInSeconds = 0.3;
    static constexpr double kFadeOutSeconds = 0.2;
    static constexpr double kResignDelaySeconds = 0.1;
    // The window's right edge lies this far right of the point, its bottom
    // edge this far above it.
    static constexpr int kOffset = 35;
    // The widest a line of the message runs (about 60 characters), less
    // on a screen too narrow for it.
    static constexpr int kReadableWidth = 380;

    static AppGroupHelpWC& sharedController();
    // Shows the popup with the message near the point; no message, nothing.
    static void showControllerAtPositionWithMessage(QPoint position, const std::optional<std::string>& message);
    // Shows the window with its fade-in unless it is already up.
    static void showControllerAtPosition(QPoint position);
    static void hideItself();

    AllowRemovingWindow* window() const { return m_window; }
    WrappingLabel* messageLabel() const { return m_messageLabel; }
    QPushButton* closeButton() const { return m_closeButton; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    void closeButtonPressed() { hideItself(); }

    // Tests: a new popup on next use.
    static void resetForTesting();

private:
    AppGroupHelpWC();
    ~AppGroupHelpWC() override;
    void layOutAndPlace(QPoint position);

    QPointer<AllowRemovingWindow> m_window;
    QPointer<WrappingLabel> m_messageLabel;
    QPointer<QPushButton> m_closeButton;
    bool m_visible = false;
    platform::CancelToken m_fade;
};
