#pragma once

#include <QImage>
#include <cstdint>
#include <string_view>

#include "platform/Clock.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/ClockTimer.h"
#include "ui-kit/Color.h"

// The show button of an extension row: it tells its row when the pointer
// enters and leaves it.
class ShowButton : public ClassicButton {
    Q_OBJECT
public:
    using ClassicButton::ClassicButton;

signals:
    void mouseEntered();
    void mouseExited();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The custom close, minimise and full-screen buttons of the title areas:
// while tracking is on they show the hovered image under the pointer and
// the main one otherwise, also while disabled; disabled, they ignore
// presses, and they never follow a drag. Titles are white Helvetica Neue.
class ButtonWithTrackingArea : public ClassicButton {
    Q_OBJECT
public:
    explicit ButtonWithTrackingArea(QWidget* parent = nullptr);

    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered) { m_hovered = hovered; }
    bool trackingEnabled() const { return m_trackingEnabled; }
    void setTrackingEnabled(bool enabled) { m_trackingEnabled = enabled; }
    const QImage& hoveredImage() const { return m_hoveredImage; }
    void setHoveredImage(const QImage& image) { m_hoveredImage = image; }
    const QImage& mainImage() const { return m_mainImage; }
    void setMainImage(const QImage& image) { m_mainImage = image; }
    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled = disabled; }

    void mouseEntered();
    void mouseExited();
    void setSelfColor(const Color& color);
    // Sets the hover look from where the pointer is now (when the button
    // appears under a pointer that does not move).
    void createTrackingArea();

protected:
    void titleDidChange() override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_hovered = false;
    bool m_trackingEnabled = false;
    QImage m_hoveredImage;
    QImage m_mainImage;
    bool m_disabled = false;
};

// The recommendation button: while shown it fades to 0.3 and back to 1 in
// turns, a fade of 1.5 s every 2 s. Each show restarts the cycle at once;
// hiding stops it, letting a running fade end.
class BlinkingButton : public ClassicButton {
    Q_OBJECT
public:
    static constexpr double kBlinkInterval = 2.0;
    static constexpr double kFadeDuration = 1.5;

    using ClassicButton::ClassicButton;

    void setVisible(bool visible) override;
    void blink();

    bool isBlinking() const { return m_timer.isActive(); }
    bool isFading() const { return m_fadeTimer.isActive(); }
    double presentedAlpha() const override;

private:
    ClockTimer m_timer;
    ClockTimer m_fadeTimer;
    double m_fadeFrom = 1;
    platform::TimePoint m_fadeStart;
};

// The About window's link buttons: dark blue, underlined titles, whatever the
// title, and the pointing hand over them.
class DarkBlueUnderlineTitleButton : public ClassicButton {
    Q_OBJECT
public:
    explicit DarkBlueUnderlineTitleButton(QWidget* parent = nullptr);
    static Color linkColor() { return Color::fromRgb255(46, 108, 182); }
    void setSelfColor(const Color& color);

protected:
    void titleDidChange() override;
};

// The status button of a review row: its title in its colour (white until
// told), raised by 2; disabled, it ignores presses and drags and keeps its look.
class WhiteTitleButton : public ClassicButton {
    Q_OBJECT
public:
    explicit WhiteTitleButton(QWidget* parent = nullptr);

    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled = disabled; }
    const Color& color() const { return m_color; }
    void setColor(const Color& color);

protected:
    void titleDidChange() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_disabled = false;
    Color m_color = Color::white();
};

// A button that draws a title in the system's control text colour (a title
// with no colour of its own) greyed, in the disabled text colour; titles in
// any other colour are drawn as they are.
class EnableButtonCell : public ClassicButton {
    Q_OBJECT
public:
    using ClassicButton::ClassicButton;
    static Color disabledControlTextColor() { return {0, 0, 0, 0.25}; }
    AttributedString titleToDraw() const override;
};

// Check-box images by state: 1 on and 0 off show the off image with the on
// image as alternate; -1 (mixed) is off showing the mixed image; any other
// state changes nothing. Images are looked up by name.
void setImageBasedOnState(ClassicButton& button, int64_t state, std::string_view onState, std::string_view offState,
                          std::string_view mixedState);
// The same with "checkbox1", "checkbox0" and "checkbox2".
void setCustomCheckboxImageBasedOnState(ClassicButton& button, int64_t state);
