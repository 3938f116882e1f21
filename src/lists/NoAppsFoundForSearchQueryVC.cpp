/*
 * Builds the panel shown when a search finds nothing, and keeps its texts and layout current.
 * view() creates the background, the picture, two labels and the arrow once, watches the
 * background for resizes, and runs awakeFromNib, which sets the picture and calls updateContent.
 * updateContent reads the query and the kind of list through the weakly held controller and
 * rewrites both texts. On its first effective call for a view it decides whether to bounce the
 * arrow, using a persisted per-arrow setting that it then switches off. Layout is redone after
 * every text change and every resize.
 */
#include "lists/NoAppsFoundForSearchQueryVC.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

#include "lists/RightPanelOwner.h"
#include "lists/StateViewSupport.h"
#include "settings/BouncingArrow.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/AppDependenciesLocalizable.h"
#include "ui-kit/AnimationManager.h"
#include "ui-kit/LeftArrowView.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/WidgetAnimations.h"

namespace {

constexpr int kArrowWidth = 40;
constexpr int kArrowHeight = 24;

}  // namespace

NoAppsFoundForSearchQueryVC::NoAppsFoundForSearchQueryVC() = default;
// QPointer turns null once a parent widget has destroyed the view, so this delete then does
// nothing.
NoAppsFoundForSearchQueryVC::~NoAppsFoundForSearchQueryVC() { delete m_view.data(); }

QWidget* NoAppsFoundForSearchQueryVC::view() {
    // If the widget was destroyed elsewhere the pointer is null, and a complete new set of
    // children is built.
    if (m_view) return m_view;
    m_view = makeStateBackground("NoAppsFoundForSearchQueryVC");
    m_appImage = makeStatePicture(m_view, "appImage");
    m_textLabel = makeStateText(m_view, "textLabel", 15);
    m_clearSearchQueryLabel = makeStateText(m_view, "clearSearchQueryLabel", 13);
    // Pointing at the search field above the list.
    m_arrowImage = new LeftArrowView(m_view);
    m_arrowImage->resize(kArrowWidth, kArrowHeight);
    m_arrowImage->setObjectName(QStringLiteral("arrowImage"));
    // Resize events of the background now reach eventFilter, which re-lays out the children.
    m_view->installEventFilter(this);
    // Runs only after every child exists, because layoutSubviews moves m_arrowImage without
    // checking it.
    awakeFromNib();
    return m_view;
}

void NoAppsFoundForSearchQueryVC::awakeFromNib() {
    // A rebuilt view gets a fresh bounce decision, still subject to the persisted setting.
    m_animationWasAdded = false;
    showStatePicture(m_appImage, "magnet");
    updateContent();
    layoutSubviews();
}

void NoAppsFoundForSearchQueryVC::updateContent() {
    auto* controller = m_controller.get();
    // Without a controller or before the view exists nothing changes, and the bounce flag stays
    // unset so a later call can still decide.
    if (!controller || !m_textLabel) return;
    auto* list = controller->appsListVC();
    const std::string query = list ? list->searchQuery() : std::string();
    const bool remains = list && list->isLeftoversOnScreen();
    setPlainText(m_textLabel, remains ? AppDependenciesLocalizable::noRemainsForSearchRequest(query)
                                      : AppDependenciesLocalizable::noApplicationsForSearchRequest(query));
    setPlainText(m_clearSearchQueryLabel, AppDependenciesLocalizable::clearSearchField());
    layoutSubviews();
    // The flag is set before the setting is read, so a view asks only once even when the setting
    // says no.
    if (m_animationWasAdded) return;
    m_animationWasAdded = true;
    const uint64_t arrow = remains ? BouncingArrow::NoRemainsFotSearchQuery() : BouncingArrow::NoAppsForSearchQuery();
    auto& settings = UserDefaultsSettings::GetInstance();
    if (!settings.shouldApplyBouncingAnimationForArrow(arrow)) return;
    WidgetAnimations::addAnimation(m_arrowImage,
                                   AnimationManager::bouncingAlongXAxisFromToWithouDelay(0, -kBounceDistance, false),
                                   kBouncingAnimationKey);
    // Switched off right after the bounce is added, so later views and launches skip the bounce
    // for this kind of list.
    settings.setArrowTypeEnabled(arrow, false);
}

bool NoAppsFoundForSearchQueryVC::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize) layoutSubviews();
    // The base answer lets the resize still reach the widget.
    return QObject::eventFilter(watched, event);
}

void NoAppsFoundForSearchQueryVC::layoutSubviews() {
    if (!m_view) return;
    // Picture and texts first; the arrow then sits at x 70, which is 20 plus the 50-point bounce
    // distance, and y 16.
    layoutStatePictureAndText(m_view, m_appImage, m_textLabel, m_clearSearchQueryLabel);
    // Near the top left, where the search field sits beyond the list's edge.
    m_arrowImage->move(20 + int(kBounceDistance), 16);
}
