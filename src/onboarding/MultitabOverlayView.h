#pragma once

#include <QPointer>

#include "onboarding/DotsSwitcherControl.h"
#include "onboarding/OverlayView.h"

class MultitabOverlayView;

// How the multi-slide view reports to its controller.
class MultitabOverlayViewDelegate {
public:
    virtual ~MultitabOverlayViewDelegate() = default;
    virtual void multitabOverlayViewDidChangeSelection(MultitabOverlayView* view) = 0;
    virtual void multitabOverlayViewDidRequestClose(MultitabOverlayView* view) = 0;
    virtual void multitabOverlayViewDidFinish(MultitabOverlayView* view) = 0;
};

// The transparent view of the multi-slide overlay: the current slide's view
// lies in it, the dots over everything. It handles the keys, also those that
// reach it from the slide (whose own key handling is off): Return, Space and
// Right go forward (finishing after the last slide), Left goes back, Escape
// closes. The control's reports go to the delegate when it is a
// MultitabOverlayViewDelegate.
class MultitabOverlayView : public OverlayView, public DotsSwitcherControlDelegate {
    Q_OBJECT
public:
    explicit MultitabOverlayView(QWidget* parent = nullptr);

    DotsSwitcherControl* dotsSwitcher() const { return m_dotsSwitcher; }
    // Puts the dots back on top, covering the whole view.
    void placeDotsSwitcher();

    void dotsSwitcherDidRequestClose(DotsSwitcherControl* control) override;
    void dotsSwitcherDidChangeSelection(DotsSwitcherControl* control) override;
    void dotsSwitcherDidFinish(DotsSwitcherControl* control) override;

protected:
    void _keyPressedWithCharacter(uint32_t character) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MultitabOverlayViewDelegate* multitabDelegate() const;

    QPointer<DotsSwitcherControl> m_dotsSwitcher;
};
