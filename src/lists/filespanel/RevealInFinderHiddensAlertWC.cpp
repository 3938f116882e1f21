/*
 * Builds the accessory widget of the hidden-item alert on first request: a flat link button and,
 * if it was enabled beforehand, a "don't show again" check box. The widget stays owned here until
 * something gives it a parent. The link opens the help address from the promo settings, and
 * ticking the box turns the alert off in user defaults.
 */
#include "lists/filespanel/RevealInFinderHiddensAlertWC.h"

#include "foundation/PromoSettings.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/AppDependenciesLocalizable.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {
// Width of the accessory and height of the link row, in pixels.
constexpr int kWidth = 320;
constexpr int kLinkHeight = 22;
}  // namespace

RevealInFinderHiddensAlertWC::~RevealInFinderHiddensAlertWC() {
    // An alert that took the window deletes it; one never shown goes here.
    if (m_window && !m_window->parent()) delete m_window.data();
}

QWidget* RevealInFinderHiddensAlertWC::window() {
    // The window is built on first request; showSuppressionButton must already be set at that
    // point.
    if (!m_window) windowDidLoad();
    return m_window;
}

void RevealInFinderHiddensAlertWC::windowDidLoad() {
    m_window = new QWidget;
    m_window->setObjectName(QStringLiteral("RevealInFinderHiddensAlertWC"));
    m_howToButton = new QPushButton(m_window);
    m_howToButton->setObjectName(QStringLiteral("howToButton"));
    m_howToButton->setFlat(true);
    m_howToButton->setCursor(Qt::PointingHandCursor);
    m_howToButton->setStyleSheet(QStringLiteral("QPushButton { color: rgb(45, 110, 210); text-align: left; border: none; }"));
    m_howToButton->setText(QString::fromStdString(AppDependenciesLocalizable::showInFinderHiddenItemAlertHowToLinkTitle()));
    m_howToButton->setGeometry(0, 0, kWidth, kLinkHeight);
    m_suppressionButton = new QCheckBox(m_window);
    m_suppressionButton->setObjectName(QStringLiteral("suppressionButton"));
    m_suppressionButton->setText(
        QString::fromStdString(AppDependenciesLocalizable::showInFinderHiddenItemAlertDoNotShowAgainCheckboxTitle()));
    // The box is placed 6 px below the link row and is 27 - 6 = 21 px tall.
    m_suppressionButton->setGeometry(0, kLinkHeight + 6, kWidth, kSuppressionRowHeight - 6);
    connect(m_howToButton, &QPushButton::clicked, this, &RevealInFinderHiddensAlertWC::howToButtonPressed);
    connect(m_suppressionButton, &QCheckBox::clicked, this, &RevealInFinderHiddensAlertWC::suppressionButtonPressed);
    // The box is always built and then removed when it is not wanted. The QPointer goes null, so
    // suppressionButton() then returns null.
    if (!m_showSuppressionButton) {
        delete m_suppressionButton.data();
        // Height with the box is 22 + 8 + 27 = 57; without it, 22 + 8 = 30.
        m_windowBottomSpacing -= kSuppressionRowHeight;
    }
    m_window->setFixedSize(kWidth, kLinkHeight + m_windowBottomSpacing);
}

void RevealInFinderHiddensAlertWC::howToButtonPressed() {
    // m_window is passed to openURL as the window the request belongs to.
    if (auto url = PromoSettings::shared().getShowHiddenFilesManualURL()) WorkspaceRequests::openURL(*url, m_window);
}

void RevealInFinderHiddensAlertWC::suppressionButtonPressed() {
    // The null check covers a window built without the box.
    if (m_suppressionButton && m_suppressionButton->isChecked())
        UserDefaultsSettings::GetInstance().setShowRevealInFinderHiddensAlert(false);
}
