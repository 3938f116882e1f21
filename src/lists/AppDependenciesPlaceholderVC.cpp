/*
 * Builds a white panel on first use with an information bar as its child; each selection is shown
 * in the bar, which is laid out along the bottom edge then and again on every resize.
 */
#include "lists/AppDependenciesPlaceholderVC.h"

#include <QEvent>
#include <QWidget>

#include "lists/AppInfoBarVC.h"
#include "ui-kit/ColoredView.h"

AppDependenciesPlaceholderVC::AppDependenciesPlaceholderVC() = default;

AppDependenciesPlaceholderVC::~AppDependenciesPlaceholderVC() {
    // The bar goes first, so its own view is gone before the panel that parents it is deleted.
    m_appInfoBarVC.reset();
    delete m_view.data();
}

QWidget* AppDependenciesPlaceholderVC::view() {
    if (m_view) return m_view;
    auto* background = new ColoredView;
    background->setBackgoundColor(Color::white());
    m_view = background;
    m_view->setObjectName(QStringLiteral("AppDependenciesVC"));
    m_view->resize(620, 597);
    m_appInfoBarVC = AppInfoBarVC::create();
    m_appInfoBarVC->view()->setParent(m_view);
    m_view->installEventFilter(this);
    layoutSubviews();
    return m_view;
}

void AppDependenciesPlaceholderVC::setSelectedAppItemWithFilterStateIsLeftover(
    const std::shared_ptr<AppsContainer>& item, int64_t, bool) {
    m_selectedAppItem = item;
    view();
    m_appInfoBarVC->showAppItem(item);
    layoutSubviews();
}

bool AppDependenciesPlaceholderVC::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize) layoutSubviews();
    return QObject::eventFilter(watched, event);
}

void AppDependenciesPlaceholderVC::layoutSubviews() {
    if (!m_view || !m_appInfoBarVC) return;
    QWidget* bar = m_appInfoBarVC->view();
    // With no selection the bar is hidden; it always spans the full width at the panel's bottom.
    const bool shown = m_selectedAppItem != nullptr;
    bar->setVisible(shown);
    bar->setGeometry(0, m_view->height() - AppInfoBarVC::kBarHeight, m_view->width(), AppInfoBarVC::kBarHeight);
}
