/*
 * Specialised buttons on ClassicButton: hover-tracked buttons that swap images, a blinking button,
 * link-styled and coloured-title buttons, a disabled-looking title, and helpers that set check-box
 * images from a state. Styling goes through restyleTitle, which lays attributes over the whole
 * title. Each subclass's titleDidChange reapplies its style, so a new plain title keeps the look.
 */
#include "ui-kit/ClassicButtonClasses.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <chrono>

#include "ui-kit/AnimationManager.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/ViewMouseOver.h"

namespace {

// The title with `attributes` laid over its whole length.
void restyleTitle(ClassicButton& button, const TextAttributes& attributes) {
    AttributedString title = button.attributedTitle();
    // On an empty title the range is empty and the runs stay unchanged.
    title.addAttributes(0, title.string().size(), attributes);
    button.setAttributedTitle(title);
}

}  // namespace

// ShowButton

void ShowButton::enterEvent(QEnterEvent* event) {
    ClassicButton::enterEvent(event);
    emit mouseEntered();
}

void ShowButton::leaveEvent(QEvent* event) {
    ClassicButton::leaveEvent(event);
    emit mouseExited();
}

// ButtonWithTrackingArea

ButtonWithTrackingArea::ButtonWithTrackingArea(QWidget* parent) : ClassicButton(parent) {
    createTrackingArea();
    m_hovered = false;
    setSelfColor(toolbarButtonsTextColor());
}

void ButtonWithTrackingArea::createTrackingArea() {
    // Sets the first image from whether the pointer is already over the button when it is built.
    if (isMouseOverView(this))
        mouseEntered();
    else
        mouseExited();
}

void ButtonWithTrackingArea::mouseEntered() {
    // With tracking off, both the image and the hovered flag stay as they are.
    if (!m_trackingEnabled) return;
    setImage(m_hoveredImage);
    m_hovered = true;
}

void ButtonWithTrackingArea::mouseExited() {
    if (!m_trackingEnabled) return;
    setImage(m_mainImage);
    m_hovered = false;
}

void ButtonWithTrackingArea::enterEvent(QEnterEvent* event) {
    ClassicButton::enterEvent(event);
    mouseEntered();
}

void ButtonWithTrackingArea::leaveEvent(QEvent* event) {
    ClassicButton::leaveEvent(event);
    mouseExited();
}

void ButtonWithTrackingArea::mousePressEvent(QMouseEvent* event) {
    // A disabled button swallows presses so no click begins.
    if (m_disabled) {
        event->accept();
        return;
    }
    ClassicButton::mousePressEvent(event);
}

// Moves are accepted without reaching the base class, so dragging never changes the pressed look.
void ButtonWithTrackingArea::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void ButtonWithTrackingArea::titleDidChange() { setSelfColor(toolbarButtonsTextColor()); }

void ButtonWithTrackingArea::setSelfColor(const Color& color) {
    TextAttributes attributes;
    attributes.foregroundColor = color;
    // The font is rebuilt at the button's current point size.
    attributes.font = FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeue, font().pointSizeF());
    restyleTitle(*this, attributes);
}

// BlinkingButton

void BlinkingButton::setVisible(bool visible) {
    ClassicButton::setVisible(visible);
    // Stopping first keeps repeated show calls from stacking timers. Hiding leaves the timer
    // stopped and the alpha where it last was.
    m_timer.stop();
    if (!visible) return;
    m_timer.start(kBlinkInterval, [this] { blink(); });
    // The first blink happens at once rather than after one interval.
    blink();
}

void BlinkingButton::blink() {
    // The fade starts from what is shown and ends at the new value at once
    // kept as the button's own, as an animated property change does.
    m_fadeFrom = presentedAlpha();
    m_fadeStart = platform::now();
    // Toggles between 1.0 and 0.3, with 0.5 as the midpoint that tells which one is current.
    setAlphaValue(alphaValue() > 0.5 ? 0.3 : 1.0);
    // Ticks about 60 times a second only to repaint, and the timer stops itself once kFadeDuration
    // has passed.
    m_fadeTimer.start(1.0 / 60, [this] {
        if (std::chrono::duration<double>(platform::now() - m_fadeStart).count() >= kFadeDuration) m_fadeTimer.stop();
        update();
    });
}

double BlinkingButton::presentedAlpha() const {
    if (!m_fadeTimer.isActive()) return alphaValue();
    const double elapsed = std::chrono::duration<double>(platform::now() - m_fadeStart).count();
    if (elapsed >= kFadeDuration) return alphaValue();
    // The system's default ease in and out.
    const double eased = TimingFunction::bezier(0.25, 0.1, 0.25, 1.0).valueAt(elapsed / kFadeDuration);
    // Interpolates from the alpha shown at blink time towards the target. An eased value of 0.5
    // between 1.0 and 0.3 gives 0.65.
    return m_fadeFrom + (alphaValue() - m_fadeFrom) * eased;
}

// DarkBlueUnderlineTitleButton

DarkBlueUnderlineTitleButton::DarkBlueUnderlineTitleButton(QWidget* parent) : ClassicButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // The constructor applies the link colour and underline to whatever title is already set.
    setSelfColor(linkColor());
}

void DarkBlueUnderlineTitleButton::titleDidChange() { setSelfColor(linkColor()); }

void DarkBlueUnderlineTitleButton::setSelfColor(const Color& color) {
    TextAttributes attributes;
    attributes.foregroundColor = color;
    attributes.underlineStyle = kUnderlineStyleSingle;
    restyleTitle(*this, attributes);
}

// WhiteTitleButton

WhiteTitleButton::WhiteTitleButton(QWidget* parent) : ClassicButton(parent) { setColor(m_color); }

void WhiteTitleButton::titleDidChange() { setColor(m_color); }

void WhiteTitleButton::setColor(const Color& color) {
    m_color = color;
    TextAttributes attributes;
    attributes.foregroundColor = color;
    // Raises the title 2 points through the layout's baseline offset.
    attributes.baselineOffset = 2.0f;
    restyleTitle(*this, attributes);
}

void WhiteTitleButton::mousePressEvent(QMouseEvent* event) {
    // While disabled, presses and moves both stop here, so the button neither clicks nor tracks
    // drags.
    if (m_disabled) {
        event->accept();
        return;
    }
    ClassicButton::mousePressEvent(event);
}

void WhiteTitleButton::mouseMoveEvent(QMouseEvent* event) {
    if (m_disabled) {
        event->accept();
        return;
    }
    ClassicButton::mouseMoveEvent(event);
}

// EnableButtonCell

AttributedString EnableButtonCell::titleToDraw() const {
    const AttributedString& title = attributedTitle();
    // An empty title, or one whose first character already has a colour, is drawn unchanged.
    if (title.string().isEmpty()) return title;
    TextAttributes first = title.attributesAt(0);
    if (first.foregroundColor) return title;
    first.foregroundColor = disabledControlTextColor();
    // The title is redrawn as one run with the first character's attributes plus the disabled
    // colour, so other runs' styles are not shown.
    return AttributedString(title.string(), first);
}

// Check-box images

void setImageBasedOnState(ClassicButton& button, int64_t state, std::string_view onState, std::string_view offState,
                          std::string_view mixedState) {
    // States 0 and 1 set the switch and show the on image when on. -1 shows the mixed image while
    // off. Any other value changes nothing.
    switch (state) {
        case 1:
        case 0:
            button.setState(int(state));
            button.setImage(imageNamed(offState));
            button.setAlternateImage(imageNamed(onState));
            break;
        case -1:
            button.setState(0);
            button.setImage(imageNamed(mixedState));
            button.setAlternateImage(imageNamed(onState));
            break;
        default:
            break;
    }
}

void setCustomCheckboxImageBasedOnState(ClassicButton& button, int64_t state) {
    setImageBasedOnState(button, state, "checkbox1", "checkbox0", "checkbox2");
}
