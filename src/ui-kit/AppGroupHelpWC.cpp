/*
 * Runs the program's one help popup: a frameless tool window holding a wrapping message label and
 * a flat close button, made by sharedController on first use. Showing sets the text and colour and
 * lays the window out at a readable line width, narrower on a narrow screen. It then places the
 * window beside the point and fades it in; the m_visible flag stops a second fade-in. Hiding fades
 * the window out and clears the flag through the window. A window that loses activation closes and
 * clears the flag a tenth of a second later on the main queue.
 */
#include "ui-kit/AppGroupHelpWC.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui-kit/ColorExtra.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/PopupWindowSupport.h"
#include "ui-kit/ScreenArea.h"

namespace {

// The pointer lives in a function-local static, so resetForTesting can delete it and null it for
// the next call.
AppGroupHelpWC*& sharedInstance() {
    static AppGroupHelpWC* instance = nullptr;
    return instance;
}

// Turns 0–255 components into a fully opaque QColor through the kit's colour conversion.
QColor proper(int r, int g, int b) {
    return properColorWithRedGreenBlueAlpha(float(r) / 255.f, float(g) / 255.f, float(b) / 255.f, 1.f).toQColor();
}

}  // namespace

AllowRemovingWindow::AllowRemovingWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("AllowRemovingWindow"));
}

// Clears the controller's shown flag, after a fade-out or after the delay that follows
// deactivation.
void AllowRemovingWindow::changeVisibility() { AppGroupHelpWC::sharedController().setVisible(false); }

void AllowRemovingWindow::windowDidResign() {
    // A window that is already hidden has nothing to close.
    if (!isVisible()) return;
    close();
    // The QPointer turns the delayed call into nothing if the window is deleted meanwhile, as
    // resetForTesting does.
    QPointer<AllowRemovingWindow> self = this;
    platform::mainQueue().after(AppGroupHelpWC::kResignDelaySeconds, [self] {
        if (self) self->changeVisibility();
    });
}

bool AllowRemovingWindow::event(QEvent* event) {
    // Every event still goes on to QWidget; deactivation only adds the close.
    if (event->type() == QEvent::WindowDeactivate) windowDidResign();
    return QWidget::event(event);
}

AppGroupHelpWC& AppGroupHelpWC::sharedController() {
    auto*& instance = sharedInstance();
    // Made on first call and kept until resetForTesting.
    if (!instance) instance = new AppGroupHelpWC;
    return *instance;
}

void AppGroupHelpWC::resetForTesting() {
    delete sharedInstance();
    sharedInstance() = nullptr;
}

AppGroupHelpWC::AppGroupHelpWC() {
    // The window has no parent, so the destructor deletes it itself.
    m_window = new AllowRemovingWindow;
    auto* outer = new QVBoxLayout(m_window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new AppGroupHelpView(m_window);
    background->setObjectName(QStringLiteral("AppGroupHelpView"));
    outer->addWidget(background);
    auto* row = new QHBoxLayout(background);
    row->setContentsMargins(14, 10, 8, 10);
    m_messageLabel = new WrappingLabel(background);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setLineWidthLimit(kReadableWidth);
    m_closeButton = new QPushButton(background);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setFlat(true);
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_closeButton->setFixedSize(16, 16);
    row->addWidget(m_messageLabel, 1);
    row->addWidget(m_closeButton, 0, Qt::AlignTop);
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeButtonPressed(); });
}

AppGroupHelpWC::~AppGroupHelpWC() {
    // A pending fade is cancelled before its window is deleted.
    if (m_fade) m_fade->cancel();
    delete m_window.data();
}

void AppGroupHelpWC::showControllerAtPosition(QPoint) {
    auto& self = sharedController();
    // While shown, or without a window, nothing happens; the position is not used here.
    if (self.m_visible || !self.m_window) return;
    self.m_visible = true;
    fadeInPopupWindow(self.m_window, self.m_fade, kFadeInSeconds);
}

void AppGroupHelpWC::showControllerAtPositionWithMessage(QPoint position, const std::optional<std::string>& message) {
    if (!message) return;
    auto& self = sharedController();
    // Without a label the window shows with whatever text it had.
    if (!self.m_messageLabel || !self.m_window) {
        showControllerAtPosition(position);
        return;
    }
    // The text and the size it needs come first, so the window never shows
    // (nor is first made) at another message's size; laid out again once
    // shown, as showing polishes its views.
    self.m_messageLabel->setText(QString::fromStdString(*message));
    QPalette palette = self.m_messageLabel->palette();
    palette.setColor(QPalette::WindowText, proper(62, 62, 62));
    self.m_messageLabel->setPalette(palette);
    setButtonImages(self.m_closeButton, imageNamed("btn_close_search"), imageNamed("btn_close_search_click"));
    self.layOutAndPlace(position);
    showControllerAtPosition(position);
    self.layOutAndPlace(position);
}

// The new text is laid out at once, so the placement uses the size the
// window has with it.
void AppGroupHelpWC::layOutAndPlace(QPoint position) {
    const QRect area = availableScreenAreaAt(position);
    auto fit = [this] {
        // The layouts' limits first, inside out: a shorter text lets the
        // window shrink.
        for (QLayout* layout : {m_messageLabel->parentWidget()->layout(), m_window->layout()}) {
            layout->invalidate();
            layout->activate();
        }
        m_window->adjustSize();
        m_window->resize(m_window->sizeHint());
    };
    m_messageLabel->setLineWidthLimit(kReadableWidth);
    fit();
    // For example an area 300 wide, a window 410 wide and a label hint of 380 give a frame of 30
    // and lines of at most 270.
    if (area.isValid() && m_window->width() > area.width()) {
        // A narrow screen: the lines get shorter, the popup taller.
        const int frame = m_window->width() - m_messageLabel->sizeHint().width();
        m_messageLabel->setLineWidthLimit(area.width() - frame);
        fit();
    }
    placePopupBesidePoint(m_window, position, kOffset);
}

void AppGroupHelpWC::hideItself() {
    auto& self = sharedController();
    QPointer<AllowRemovingWindow> window = self.m_window;
    // m_visible stays true until this completion runs, so a show during the fade-out does nothing.
    fadeOutPopupWindow(window, self.m_fade, kFadeOutSeconds, [window] {
        if (window) window->changeVisibility();
    });
}
