/*
 * Builds the empty-selection panel lazily on the first view() call, then keeps it current through
 * an event filter on that view. A resize lays it out again, Show starts following the window's
 * screen and decides whether the pointer moves, and Hide freezes the pointer. Whether it moves is
 * a setting kept per arrow type in UserDefaultsSettings, and reloadAnimation turns that setting
 * off as soon as a moving animation is loaded. The text comes from the owner's list through
 * updateContent.
 */
#include "lists/DependenciesEmptySelectionStateViewController.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

#include "lists/RightPanelOwner.h"
#include "lists/StateViewSupport.h"
#include "settings/BouncingArrow.h"
#include "settings/UserDefaultsSettings.h"
#include "ui-kit/PlainText.h"

DependenciesEmptySelectionStateViewController::DependenciesEmptySelectionStateViewController() = default;
// If a parent has already destroyed the view, the QPointer reads null and this delete does
// nothing.
DependenciesEmptySelectionStateViewController::~DependenciesEmptySelectionStateViewController() { delete m_view.data(); }

QWidget* DependenciesEmptySelectionStateViewController::view() {
    // Later calls return the same widget; the children are built only once.
    if (m_view) return m_view;
    m_view = makeStateBackground("DependenciesEmptySelectionStateViewController");
    m_appImage = makeStatePicture(m_view, "appImage");
    m_textLabel = makeStateText(m_view, "textLabel", 15);
    m_gifView = new AnimatedImageView(m_view);
    m_gifView->setObjectName(QStringLiteral("gifView"));
    // The filter is installed after the children exist, because the first resize or show lays them
    // out.
    m_view->installEventFilter(this);
    awakeFromNib();
    return m_view;
}

void DependenciesEmptySelectionStateViewController::awakeFromNib() {
    showStatePicture(m_appImage, "magnet");
    reloadAnimation();
    updateContent();
    layoutSubviews();
}

uint64_t DependenciesEmptySelectionStateViewController::bouncingArrowType() const {
    auto* controller = m_controller.get();
    auto* list = controller ? controller->appsListVC() : nullptr;
    // With no owner or no list, the application arrow is chosen.
    return list && list->isLeftoversOnScreen() ? BouncingArrow::SelectRemains() : BouncingArrow::SelectApplication();
}

void DependenciesEmptySelectionStateViewController::updateContent() {
    auto* controller = m_controller.get();
    if (!controller || !m_textLabel) return;
    auto* list = controller->appsListVC();
    setPlainText(m_textLabel, list ? list->buildRightPanelDescriptionLabel() : std::string());
    layoutSubviews();
}

void DependenciesEmptySelectionStateViewController::viewDidAppear() {
    // Asked on every show, so a later show finds the setting already turned off and gets a still
    // pointer.
    m_shouldShowAnimation = UserDefaultsSettings::GetInstance().shouldApplyBouncingAnimationForArrow(bouncingArrowType());
    reloadAnimation();
}

void DependenciesEmptySelectionStateViewController::viewDidDisappear() {
    m_shouldShowAnimation = false;
    reloadAnimation();
}

void DependenciesEmptySelectionStateViewController::reloadAnimation() {
    if (!m_gifView) return;
    const double scale = stateBackingScale(m_backingScale, m_view);
    // When the pointer should not move, the animation is built from the first frame only, so it
    // shows a still picture.
    m_gifView->setAnimation(
        GIFAnimation::createGIFAnimation(GIFAnimation::resourceData(kAnimationName, scale), !m_shouldShowAnimation));
    // The full animation plays only the first time for this kind of list.
    if (m_shouldShowAnimation) UserDefaultsSettings::GetInstance().setArrowTypeEnabled(bouncingArrowType(), false);
}

bool DependenciesEmptySelectionStateViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        if (event->type() == QEvent::Resize) layoutSubviews();
        if (event->type() == QEvent::Show) {
            followWindowScreenChanges(this, m_view, m_observedWindow);
            viewDidAppear();
        }
        if (event->type() == QEvent::Hide) viewDidDisappear();
    }
    // Screen changes reach the observed window, not m_view, so this check sits outside the view's
    // branch.
    if (event->type() == QEvent::ScreenChangeInternal && watched == m_observedWindow) backingPropertiesDidChange();
    return QObject::eventFilter(watched, event);
}

void DependenciesEmptySelectionStateViewController::layoutSubviews() {
    if (!m_view) return;
    layoutStatePictureAndText(m_view, m_appImage, m_textLabel, nullptr);
    // The pointer at the left edge, level with the picture, pointing at the list.
    const QRect picture = m_appImage->geometry();
    // A 200 by 120 box, 10 points from the left edge and centred on the picture's height: a
    // picture centred at y 250 gives a box from 190 to 310.
    m_gifView->setGeometry(10, picture.center().y() - 60, 200, 120);
}
