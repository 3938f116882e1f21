/*
 * A ticker owns a TickerTextLabel and scrolls it by moving it left or right inside the view.
 * Entering schedules a delayed start on the main queue. The start sets the text again, widens the
 * label to the full text and, if the text is wider than the view, drives tick() from a timer that
 * bounces m_currentX between the text's two ends. Leaving, resizing, reuse and new text all stop
 * the scrolling and give the label back the view's rect, so the text is cut again.
 */
#include "ui-kit/UMTickerScrollView.h"

#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <cmath>

#include "ui-kit/ColorExtra.h"
#include "ui-kit/ViewMouseOver.h"

namespace {
// Both are in seconds: the delay before scrolling and the time between one-point steps.
constexpr double kStartDelay = 0.5;
constexpr double kTickInterval = 0.025;

Qt::TextElideMode elideMode(LineBreakMode mode) {
    switch (mode) {
    case LineBreakMode::byTruncatingHead: return Qt::ElideLeft;
    case LineBreakMode::byTruncatingMiddle: return Qt::ElideMiddle;
    case LineBreakMode::byTruncatingTail: return Qt::ElideRight;
    // Modes that do not truncate, such as word wrapping, draw the whole text clipped at the
    // label's edge.
    default: return Qt::ElideNone;
    }
}
}  // namespace

TickerTextLabel::TickerTextLabel(QWidget* parent) : QWidget(parent) {
    QFont font = this->font();
    font.setPointSizeF(11);
    setFont(font);
    // Mouse events pass through the label, so enter and leave reach the ticker.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TickerTextLabel::setText(QString text) {
    m_text = std::move(text);
    update();
}

void TickerTextLabel::setLineBreakMode(LineBreakMode mode) {
    m_mode = mode;
    update();
}

// Rounded up so the label is never narrower than its text. For example, 120.3 becomes 121, and
// nothing is cut at the fitted width.
int TickerTextLabel::fittedWidth() const { return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))); }

QString TickerTextLabel::shownText() const {
    // At fitted width nothing is cut; at the view's width the line break mode decides what is
    // shown.
    return QFontMetrics(font()).elidedText(m_text, elideMode(m_mode), width());
}

void TickerTextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(properColorWithRedGreenBlueAlpha(156 / 255.f, 158 / 255.f, 164 / 255.f, 1).toQColor());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

UMTickerScrollView::UMTickerScrollView(QWidget* parent) : QWidget(parent) {
    m_textLabel = new TickerTextLabel(this);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setGeometry(rect());
    setMouseTracking(true);
}

// Cancels a pending start so it does not outlive the view.
UMTickerScrollView::~UMTickerScrollView() { cancelDelayedStart(); }

void UMTickerScrollView::setStringValue(std::string_view text) {
    m_textLabel->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    m_textLabel->setLineBreakMode(m_lineBreakMode);
    updateTextLabelSize();
    stopAnimation();
}

void UMTickerScrollView::updateTextLabelSize() { m_textLabel->resize(m_textLabel->fittedWidth(), height()); }

void UMTickerScrollView::mouseEntered() {
    stopAnimation();
    cancelDelayedStart();
    // If the view is destroyed before the delay ends, the callback finds the pointer null and does
    // nothing.
    QPointer<UMTickerScrollView> self(this);
    m_delayedStart = platform::mainQueue().after(kStartDelay, [self] {
        if (self) self->startAnimationWithText(self->m_textLabel->text());
    });
}

void UMTickerScrollView::mouseExited() {
    stopAnimation();
    cancelDelayedStart();
}

void UMTickerScrollView::startAnimationWithText(const QString& text) {
    // setStringValue ends in stopAnimation, which shrinks the label back to the view. The label
    // must therefore be widened again before scrolling starts.
    setStringValue(text.toStdString());
    updateTextLabelSize();
    beginAnimation();
}

void UMTickerScrollView::beginAnimation() {
    // With a 200-wide view and a 260-wide label, scrolling starts at x 60, with the end of the
    // text in view, and moves towards the start. The first tick runs immediately.
    if (width() < m_textLabel->width()) {
        m_currentX = float(m_textLabel->width() - width());
        m_shiftForX = -1;
        m_scrollTimer.start(kTickInterval, [this] { tick(); });
        tick();
    } else {
        // A text that fits does not scroll; it simply fills the view.
        m_textLabel->setGeometry(rect());
    }
}

void UMTickerScrollView::tick() {
    m_currentX += m_shiftForX;
    scrollTo(m_currentX);
    // For 200 and 260 the direction turns once x reaches −2 and again at 62, a point or two past
    // each end.
    if (m_currentX - 1 + float(width()) > float(m_textLabel->width()))
        m_shiftForX = -1;
    else if (m_currentX < -1)
        m_shiftForX = 1;
}

void UMTickerScrollView::stopAnimation() {
    m_scrollTimer.stop();
    setInitialPosition();
    // Restoring the view's rect puts the label back at 0 and makes it cut the text again.
    m_textLabel->setGeometry(rect());
    m_textLabel->setLineBreakMode(m_lineBreakMode);
}

void UMTickerScrollView::setInitialPosition() { scrollTo(0); }

// A reused row starts afresh; a pointer already resting on it counts as
// entering again.
void UMTickerScrollView::prepareForReuse() {
    stopAnimation();
    cancelDelayedStart();
    if (isVisible() && isMouseOverView(this)) mouseEntered();
}

// The label moves left by x, rounded to whole points.
void UMTickerScrollView::scrollTo(float x) { m_textLabel->move(int(std::lround(-x)), 0); }

void UMTickerScrollView::cancelDelayedStart() {
    if (m_delayedStart) m_delayedStart->cancel();
    m_delayedStart.reset();
}

void UMTickerScrollView::enterEvent(QEnterEvent*) { mouseEntered(); }
void UMTickerScrollView::leaveEvent(QEvent*) { mouseExited(); }

void UMTickerScrollView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The scrolling bounds come from the old width, so any scrolling is stopped on resize.
    stopAnimation();
}

// Ignoring the event lets Qt pass it on to the parent widget.
void UMTickerScrollView::wheelEvent(QWheelEvent* event) { event->ignore(); }
