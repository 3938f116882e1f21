#include "lists/NoAppsFoundForSearchQueryVC.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "lists/RightPanelOwner.h"
#include "lists/StateViewSupport.h"
#include "settings/BouncingArrow.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/AppDependenciesLocalizable.h"
#include "ui-kit/AnimationManager.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/WidgetAnimations.h"

namespace {

constexpr int kArrowWidth = 40;
constexpr int kArrowHeight = 24;

// An arrow pointing left, towards the search field above the list.
class LeftArrow final : public QWidget {
public:
    explicit LeftArrow(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(kArrowWidth, kArrowHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal h = height(), w = width();
        QPainterPath path;
        path.moveTo(0, h / 2);
        path.lineTo(h / 2, 0);
        path.lineTo(h / 2, h / 2 - 4);
        path.lineTo(w, h / 2 - 4);
        path.lineTo(w, h / 2 + 4);
        path.lineTo(h / 2, h / 2 + 4);
        path.lineTo(h / 2, h);
        path.closeSubpath();
        painter.fillPath(path, hexColor("4A90E2").toQColor());
    }
};

}  // namespace

NoAppsFoundForSearchQueryVC::NoAppsFoundForSearchQueryVC() = default;
NoAppsFoundForSearchQueryVC::~NoAppsFoundForSearchQueryVC() { delete m_view.data(); }

QWidget* NoAppsFoundForSearchQueryVC::view() {
    if (m_view) return m_view;
    m_view = makeStateBackground("NoAppsFoundForSearchQueryVC");
    m_appImage = makeStatePicture(m_view, "appImage");
    m_textLabel = makeStateText(m_view, "textLabel", 15);
    m_clearSearchQueryLabel = makeStateText(m_view, "clearSearchQueryLabel", 13);
    m_arrowImage = new LeftArrow(m_view);
    m_arrowImage->setObjectName(QStringLiteral("arrowImage"));
    m_view->installEventFilter(this);
    awakeFromNib();
    return m_view;
}

void NoAppsFoundForSearchQueryVC::awakeFromNib() {
    m_animationWasAdded = false;
    showStatePicture(m_appImage, "magnet");
    updateContent();
    layoutSubviews();
}

void NoAppsFoundForSearchQueryVC::updateContent() {
    auto* controller = m_controller.get();
    if (!controller || !m_textLabel) return;
    auto* list = controller->appsListVC();
    const std::string query = list ? list->searchQuery() : std::string();
    const bool remains = list && list->isLeftoversOnScreen();
    setPlainText(m_textLabel, remains ? AppDependenciesLocalizable::noRemainsForSearchRequest(query)
                                      : AppDependenciesLocalizable::noApplicationsForSearchRequest(query));
    setPlainText(m_clearSearchQueryLabel, AppDependenciesLocalizable::clearSearchField());
    layoutSubviews();
    if (m_animationWasAdded) return;
    m_animationWasAdded = true;
    const uint64_t arrow = remains ? BouncingArrow::NoRemainsFotSearchQuery() : BouncingArrow::NoAppsForSearchQuery();
    auto& settings = UserDefaultsSettings::GetInstance();
    if (!settings.shouldApplyBouncingAnimationForArrow(arrow)) return;
    WidgetAnimations::addAnimation(m_arrowImage,
                                   AnimationManager::bouncingAlongXAxisFromToWithouDelay(0, -kBounceDistance, false),
                                   kBouncingAnimationKey);
    settings.setArrowTypeEnabled(arrow, false);
}

bool NoAppsFoundForSearchQueryVC::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize) layoutSubviews();
    return QObject::eventFilter(watched, event);
}

void NoAppsFoundForSearchQueryVC::layoutSubviews() {
    if (!m_view) return;
    layoutStatePictureAndText(m_view, m_appImage, m_textLabel, m_clearSearchQueryLabel);
    // Near the top left, where the search field sits beyond the list's edge.
    m_arrowImage->move(20 + int(kBounceDistance), 16);
}
