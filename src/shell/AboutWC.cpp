#include "shell/AboutWC.h"

#include <QLabel>
#include <QVBoxLayout>

#include "foundation/Consts.h"
#include "foundation/PromoSettings.h"
#include "promotions/PromoManager.h"
#include "strings/AboutLocalizable.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/UIAccessibilityID.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {

// QString::fromStdString reads the bytes as UTF-8, so localized texts keep their non-ASCII
// characters.
QString qs(const std::string& text) { return QString::fromStdString(text); }

// Plain text format makes a string containing something like "<b>" show literally instead of being
// read as rich text. The pixel size fixes the height in pixels rather than in points.
QLabel* makeLabel(QWidget* parent, const char* name, int pixelSize, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

}  // namespace

AboutWC::AboutWC() = default;

// If the window was already destroyed, the QPointer reads null, and deleting a null pointer does
// nothing. The labels and buttons are children of the window, so they go with it.
AboutWC::~AboutWC() { delete m_window.data(); }

QWidget* AboutWC::window() {
    // A destroyed window leaves the QPointer null, so everything is rebuilt here, including fresh
    // connections for the new buttons.
    if (m_window) return m_window;
    // With no parent the window is top-level, and only this controller's destructor deletes it.
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(m_window);
    column->setContentsMargins(24, 28, 24, 0);
    column->setSpacing(6);
    m_logoLabel = makeLabel(m_window, "m_logoLabel", 26, true);
    m_captionLabel = makeLabel(m_window, "m_captionLabel", 11, false);
    m_versionLabel = makeLabel(m_window, "m_versionLabel", 12, false);
    m_linkButton = new DarkBlueUnderlineTitleButton(m_window);
    m_linkButton->setObjectName(QStringLiteral("m_linkButton"));
    productTourButton = new DarkBlueUnderlineTitleButton(m_window);
    productTourButton->setObjectName(QStringLiteral("productTourButton"));
    moreAppsButton = new DarkBlueUnderlineTitleButton(m_window);
    moreAppsButton->setObjectName(QStringLiteral("moreAppsButton"));
    m_copyrightLabel = makeLabel(m_window, "m_copyrightLabel", 11, false);
    column->addWidget(m_logoLabel);
    column->addWidget(m_captionLabel);
    column->addWidget(m_versionLabel);
    column->addSpacing(18);
    // The buttons are centred in the order tour, more apps, then home-page link, whatever order
    // they were created in.
    for (QWidget* button : {static_cast<QWidget*>(productTourButton), static_cast<QWidget*>(moreAppsButton),
                            static_cast<QWidget*>(m_linkButton)})
        column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();
    column->addWidget(m_copyrightLabel);
    connect(productTourButton, &QAbstractButton::clicked, this, &AboutWC::productTourButtonPressed);
    connect(moreAppsButton, &QAbstractButton::clicked, this, &AboutWC::moreAppsButtonPressed);
    connect(m_linkButton, &QAbstractButton::clicked, this, &AboutWC::quorvelLinkButtonPressed);
    // This must run after every widget exists, because it uses all of them. It must also run
    // before the final spacing, which reads the constraint it sets.
    awakeFromNib();
    // The copyright line sits where the credits button would be.
    column->addSpacing(int(copyrightBottomMargingConstraint.constant));
    return m_window;
}

void AboutWC::awakeFromNib() {
    // An empty name leaves the window title unset and the logo label blank.
    const std::string appName = PromoManager::getAppName();
    if (!appName.empty()) m_window->setWindowTitle(qs(AboutLocalizable::aboutApp(appName)));
    setSafeAccessibilityIdentifier(m_window, UIAccessibilityID::windowAbout);
    m_copyrightLabel->setText(qs(AboutLocalizable::copyright()));
    productTourButton->setTitle(AboutLocalizable::productTour());
    moreAppsButton->setTitle(AboutLocalizable::moreApps());
    for (DarkBlueUnderlineTitleButton* button : {productTourButton, moreAppsButton}) {
        const QFontMetrics metrics(button->font());
        // The minimum size is the title's text width plus 16 and the line height plus 6. For
        // example, a 90-pixel title in a font with 15-pixel lines gets at least 106 by 21.
        button->setMinimumSize(metrics.horizontalAdvance(QString::fromStdString(button->title())) + 16,
                               metrics.height() + 6);
    }
    m_logoLabel->setText(qs(appName));
    for (QLabel* label : {m_logoLabel, m_versionLabel, m_copyrightLabel, m_captionLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, commonTextColor().toQColor());
        label->setPalette(palette);
    }
    // This is about 0.925 in each channel, a light grey. A plain QWidget paints its palette's
    // Window colour only when auto-fill is on.
    const float grey = 236.0f / 255.0f;
    m_window->setAutoFillBackground(true);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, Color{grey, grey, grey, 1}.toQColor());
    m_window->setPalette(palette);
    m_linkButton->setImage(imageNamed("www"));
    // An image alone says nothing of where it leads: the address does.
    m_linkButton->setToolTip(qs(homePageURL()));
    m_linkButton->setAccessibleName(qs(homePageURL()));
    m_linkButton->setFixedSize(24, 24);
    // No credits button: the copyright line takes its bottom margin.
    copyrightBottomMargingConstraint = {double(kCreditsBottomMargin), true};
    m_versionLabel->setText(qs(AboutLocalizable::versionDescription(PromoManager::getAppReleaseVersionWithBuildNumber())));
    // Hidden widgets take no room in a layout, so the 9-pixel height only matters if the caption
    // is shown again.
    m_captionLabel->hide();
    captionHeightConstraint = {9, true};
    m_captionLabel->setFixedHeight(int(captionHeightConstraint.constant));
}

void AboutWC::close() {
    if (m_window) m_window->close();
}

// The result is empty when URLWithUTMmarksFromString yields nothing; the tour button then opens
// nothing.
std::optional<std::string> AboutWC::productTourURL() {
    return URLWithUTMmarksFromString(makerURLWithPath("/mac-brisqo/product-tour/"));
}

std::string AboutWC::moreAppsURL() { return makerURLWithPath("/products/"); }

std::string AboutWC::homePageURL() { return makerURLWithPath("/"); }

// Each page opens in the default browser; when nothing could open it, the
// user is told on this window.
void AboutWC::productTourButtonPressed() {
    if (auto url = productTourURL()) WorkspaceRequests::openURL(*url, m_window);
}

void AboutWC::moreAppsButtonPressed() { WorkspaceRequests::openURL(moreAppsURL(), m_window); }

void AboutWC::quorvelLinkButtonPressed() { WorkspaceRequests::openURL(homePageURL(), m_window); }
