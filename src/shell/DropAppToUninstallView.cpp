/*
 * Draws and animates the dimmed drop overlay. DropAppToUninstallView is a mouse-transparent layer
 * that, on an accepted drag, creates a DropAppToUninstallViewInner covering itself and plays
 * reveal, scale and offset animations. disposeDragView plays them in reverse, forgets the inner
 * view at once and deletes it when the animation time has passed. The inner view lays out an icon,
 * a dashed frame and a label, and paints translucent grey over its whole area.
 */
#include "shell/DropAppToUninstallView.h"

#include <QLabel>
#include <QPainter>

#include "platform/Dispatch.h"
#include "shell/ApplicationsVCInterface.h"
#include "strings/DragAndDropLocalizable.h"
#include "ui-kit/AnimationManager.h"
#include "ui-kit/DashedBorderedView.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/WidgetAnimations.h"

DropAppToUninstallViewInner::DropAppToUninstallViewInner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DropAppToUninstallViewInner"));
    // Mouse events pass through to the widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("dropIcon"));
    const QImage image = imageNamed("icon_drop_big");
    m_icon->setPixmap(QPixmap::fromImage(image));
    m_icon->resize(image.size());
    m_frame = new DashedBorderedView(this);
    m_frame->setObjectName(QStringLiteral("dashedFrame"));
    m_frame->borderColor = Color::fromRgb255(244, 245, 250);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("dropText"));
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_text->setWordWrap(true);
    m_text->setFont(openSansWithSize(19));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_text->setPalette(palette);
    setPlainText(m_text, DragAndDropLocalizable::autoAppearingOverlay());
    layoutSubviews();
}

void DropAppToUninstallViewInner::resizeEvent(QResizeEvent*) { layoutSubviews(); }

void DropAppToUninstallViewInner::layoutSubviews() {
    const int w = width(), h = height();
    const QSize image = m_icon->size();
    // Centred and raised; Qt's y grows downwards.
    m_icon->move(w / 2 - image.width() / 2, h / 2 - image.height() / 2 - kIconRaise);
    m_frame->setGeometry(rect().adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset));
    // Below the icon: its lower edge lies H/2 - 2.5 image heights + 16 above the bottom.
    const int textBottom = h - (h / 2 - int(2.5 * image.height()) + 16);
    // The width floors at 0 when the view is narrower than the two 128-pixel margins.
    m_text->setGeometry(kTextSideMargin, textBottom - kTextHeight, std::max(0, w - 2 * kTextSideMargin), kTextHeight);
}

void DropAppToUninstallViewInner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A grey of white level 0.2 at 60 %: the window beneath shows dimmed.
    painter.fillRect(rect(), QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.6f));
}

DropAppToUninstallView::DropAppToUninstallView(QWidget* parent, ApplicationsVCInterface* applicationsVC)
    : QWidget(parent), m_applicationsVC(applicationsVC) {
    setObjectName(QStringLiteral("DropAppToUninstallView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void DropAppToUninstallView::resizeEvent(QResizeEvent*) {
    // Keeps a shown overlay covering the whole layer as the layer resizes.
    if (m_dragView) m_dragView->setGeometry(rect());
}

void DropAppToUninstallView::onDragAccepted() {
    // An onboarding overlay keeps the window to itself; the drop still works.
    if (m_applicationsVC && m_applicationsVC->isOverlayVisible()) return;
    showDragView();
}

void DropAppToUninstallView::showDragView() {
    if (!m_dragView) {
        m_dragView = new DropAppToUninstallViewInner(this);
        m_dragView->setGeometry(rect());
        // Set once for each overlay created: 0.02 × −0.5 = −0.01, so the entry starts at x −0.01 ×
        // width and y +0.01 × height.
        m_shift = scaleBoost * -0.5;
    }
    DropAppToUninstallViewInner* overlay = m_dragView;
    overlay->show();
    // Runs on every accepted drag, even while the overlay is already shown, adding the animations
    // again under the same keys.
    WidgetAnimations::addAnimation(overlay, AnimationManager::revealAnimationWithDuration(animationDurationv), "rise");
    WidgetAnimations::addAnimation(
        overlay, AnimationManager::uniformScaleFromToWithDuration(1 + scaleBoost, 1, animationDurationv), "scaleUp");
    // To the left and downward on the screen; Qt's y grows downwards.
    Animation x = AnimationManager::translationFromToWithDuration(kAnimationKeyPathTranslationX, m_shift * overlay->width(), 0.0, animationDurationv);
    Animation y = AnimationManager::translationFromToWithDuration(kAnimationKeyPathTranslationY, -m_shift * overlay->height(), 0.0, animationDurationv);
    WidgetAnimations::addAnimation(overlay, x, "shifting");
    WidgetAnimations::addAnimation(overlay, y, "shifting1");
    WidgetAnimations::setOpacity(overlay, 1);
}

void DropAppToUninstallView::disposeDragView() {
    if (!m_dragView) return;
    // Captured as a guarded pointer, so the delayed delete does nothing if the overlay was already
    // destroyed with its parent.
    QPointer<DropAppToUninstallViewInner> overlay = m_dragView.data();
    WidgetAnimations::addAnimation(overlay, AnimationManager::hideAnimationWithDuration(animationDurationv), "dawn");
    WidgetAnimations::addAnimation(
        overlay, AnimationManager::uniformScaleFromToWithDuration(1, 1 + scaleBoost, animationDurationv), "scaleDown");
    Animation x = AnimationManager::translationFromToWithDuration(kAnimationKeyPathTranslationX, 0.0, m_shift * overlay->width(), animationDurationv);
    Animation y = AnimationManager::translationFromToWithDuration(kAnimationKeyPathTranslationY, 0.0, -m_shift * overlay->height(), animationDurationv);
    WidgetAnimations::addAnimation(overlay, x, "shifting");
    WidgetAnimations::addAnimation(overlay, y, "shifting1");
    WidgetAnimations::setOpacity(overlay, 0);
    // Cleared before the fade-out ends, so a new accepted drag builds a fresh overlay while this
    // one is still fading.
    m_dragView = nullptr;
    // Deleted only after the fade-out's duration, so the hide animation can finish.
    platform::mainQueue().after(animationDurationv, [overlay] { delete overlay.data(); });
}
