#pragma once

#include <QKeyCombination>

class QWidget;

// The key that opens the how-to-use tutorial (the Help menu's item); the
// tutorial's slides name it.
inline constexpr QKeyCombination kTutorialShortcut = Qt::CTRL | Qt::Key_Slash;
class OverlayVCInterface;

// Told when a tutorial overlay comes up and when it closes.
class OverlayVCDelegate {
public:
    virtual ~OverlayVCDelegate() = default;
    virtual void overlayVCWillBeShown(OverlayVCInterface* overlay) = 0;
    virtual void overlayVCWasClosed(OverlayVCInterface* overlay) = 0;
};

// The how-to-use tutorial over the main window's content.
class OverlayVCInterface {
public:
    virtual ~OverlayVCInterface() = default;
    // Held weakly; cleared with nullptr.
    virtual void setDelegate(OverlayVCDelegate* delegate) = 0;
    virtual void showOverlayOnWindowContainedView(QWidget* view, bool animated) = 0;
    virtual bool isVisibleForUser() const = 0;
};
