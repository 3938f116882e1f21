/*
 * Builds a fixed-height bar of three plain-text labels over a coloured background between
 * one-point separators, lays them out again on every resize, and fills them from an entry's
 * creation date, last-access date and display size.
 */
#include "lists/AppInfoBarVC.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <optional>
#include <string>

#include "foundation/DateUtils.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "strings/AppDependenciesLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ColoredView.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/PlainText.h"

namespace {

constexpr int kSideMargin = 16;

// Plain text keeps names from being read as markup; every label shares the font, colour and
// vertical centring and differs only in horizontal alignment.
QLabel* makeLabel(QWidget* parent, const char* name, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::openSans, 12));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, commonTextColor().toQColor());
    label->setPalette(palette);
    return label;
}

// "<name>: <value>", or the empty text without a value.
std::string labelled(const std::string& name, const std::optional<std::string>& value) {
    return value ? name + ": " + *value : std::string();
}

// A missing date gives no value, which labelled turns into empty text, so the label shows nothing
// rather than a bare name.
std::optional<std::string> shortDate(const std::optional<platform::TimePoint>& date) {
    if (!date) return std::nullopt;
    return localizedShortStringDate(*date);
}

}  // namespace

// The view is built right away, so the caller can parent and place it at once.
std::unique_ptr<AppInfoBarVC> AppInfoBarVC::create() {
    auto bar = std::make_unique<AppInfoBarVC>();
    bar->view();
    return bar;
}

AppInfoBarVC::AppInfoBarVC() = default;
AppInfoBarVC::~AppInfoBarVC() { delete m_view.data(); }

// Built once; later calls return the same widget, and the event filter keeps the layout in step
// with its size.
QWidget* AppInfoBarVC::view() {
    if (m_view) return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("AppInfoBarVC"));
    m_view->resize(600, kBarHeight);
    m_backgroundView = new ColoredView(m_view);
    m_backgroundView->setObjectName(QStringLiteral("backgroundView"));
    m_topSeparatorView = new ColoredView(m_view);
    m_topSeparatorView->setObjectName(QStringLiteral("topSeparatorView"));
    m_bottomSeparatorView = new ColoredView(m_view);
    m_bottomSeparatorView->setObjectName(QStringLiteral("bottomSeparatorView"));
    m_installedLabel = makeLabel(m_view, "installedLabel", Qt::AlignLeft);
    m_lastOpenedLabel = makeLabel(m_view, "lastOpenedLabel", Qt::AlignHCenter);
    m_sizeLabel = makeLabel(m_view, "sizeLabel", Qt::AlignRight);
    m_view->installEventFilter(this);
    awakeFromNib();
    layoutSubviews();
    return m_view;
}

// The colours are set once, when the view is built.
void AppInfoBarVC::awakeFromNib() {
    m_topSeparatorView->setBackgoundColor(appInfoBarTopSeparatorColor());
    m_backgroundView->setBackgoundColor(appInfoBarBackgroundColor());
    m_bottomSeparatorView->setBackgoundColor(appInfoBarBottomSeparatorColor());
}

bool AppInfoBarVC::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == m_view) layoutSubviews();
    return QObject::eventFilter(watched, event);
}

void AppInfoBarVC::layoutSubviews() {
    if (!m_view) return;
    const int width = m_view->width(), height = m_view->height();
    m_backgroundView->setGeometry(0, 0, width, height);
    m_topSeparatorView->setGeometry(0, 0, width, 1);
    m_bottomSeparatorView->setGeometry(0, height - 1, width, 1);
    // Three equal columns between the margins: left, centred, right aligned.
    const int column = std::max(0, (width - 2 * kSideMargin) / 3);
    // The labels start below the top separator and end above the bottom one.
    const int labelTop = 1, labelHeight = std::max(0, height - 2);
    m_installedLabel->setGeometry(kSideMargin, labelTop, column, labelHeight);
    m_lastOpenedLabel->setGeometry(kSideMargin + column, labelTop, column, labelHeight);
    m_sizeLabel->setGeometry(width - kSideMargin - column, labelTop, column, labelHeight);
}

void AppInfoBarVC::showAppItem(const std::shared_ptr<AppsContainer>& item) {
    // A null entry leaves the labels as they were.
    if (!item) return;
    view();
    setPlainText(m_installedLabel, labelled(AppDependenciesLocalizable::installed(), shortDate(item->getCreationDate())));
    setPlainText(m_lastOpenedLabel,
                 labelled(AppDependenciesLocalizable::lastOpened(), shortDate(item->getLastAccessDate())));
    const auto container = item->dependenciesContainer();
    // The size is shown only once the entry's files container reports its size as calculated;
    // until then the label is empty.
    const bool sizeKnown = container && container->isSizeCalculated();
    setPlainText(m_sizeLabel, sizeKnown ? labelled(AppDependenciesLocalizable::size(), item->getDisplaySize())
                                        : std::string());
}
