/*
 * Hosts the content of the preferences window: a band at the top with the title and a centred row
 * of four tab buttons, and four panes below it, one of them visible at a time.
 * loadDefaultInformation parents and loads every pane, then shows General. viewForTab maps tab
 * numbers 0 to 3 to General, Locations, Skip list and Remove, and iterateAllTabs walks the four
 * numbers. A white label kept under the selected button marks the tab. Each resize places the
 * panes, the buttons and that marker again.
 */
#include "preferences/PreferencesMainView.h"

#include <QPainter>
#include <QToolButton>

#include "preferences/PreferencesGeneralView.h"
#include "preferences/PreferencesLocationsView.h"
#include "preferences/PreferencesRemoveView.h"
#include "preferences/PreferencesSkipListView.h"
#include "strings/PreferencesWCLocalizable.h"
#include "ui-kit/ApplicationAppearance.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/UIAccessibilityID.h"

namespace {

// Band geometry: the buttons sit 50 from the top, are 36 high and are 8 apart.
constexpr int kTabButtonTop = 50;
constexpr int kTabButtonHeight = 36;
constexpr int kTabButtonSpacing = 8;

PreferencesToolBarButton* makeTabButton(QWidget* parent, std::string_view identifier) {
    auto* button = new PreferencesToolBarButton(parent);
    button->setObjectName(QString::fromUtf8(identifier.data(), int(identifier.size())));
    button->setAlignment(TextAlignment::center);
    button->awakeFromNib();
    return button;
}

}  // namespace

PreferencesMainView::PreferencesMainView(QWidget* parent) : NSViewWindowDraggable(parent) {
    setObjectName(QStringLiteral("mainView"));
    // Height of the band that paintEvent fills at the top.
    m_titleBarHeight = kTitleBarHeight;
    m_pSelectedButtonBg = new QLabel(this);
    m_pSelectedButtonBg->setObjectName(QStringLiteral("m_pSelectedButtonBg"));
    // Auto fill paints the label's Window colour, white, as a plain rectangle behind the selected
    // tab.
    m_pSelectedButtonBg->setAutoFillBackground(true);
    QPalette bgPalette = m_pSelectedButtonBg->palette();
    bgPalette.setColor(QPalette::Window, Qt::white);
    m_pSelectedButtonBg->setPalette(bgPalette);
    // Hidden until a tab is first selected.
    m_pSelectedButtonBg->hide();

    m_pGeneralButton = makeTabButton(this, UIAccessibilityID::buttonPrefsGeneralTab);
    m_pSkipListButton = makeTabButton(this, UIAccessibilityID::buttonPrefsSkipListTab);
    m_pRemoveButton = makeTabButton(this, UIAccessibilityID::buttonPrefsRemoveTab);
    m_pLocationsButton = makeTabButton(this, UIAccessibilityID::buttonPrefsLocationsTab);

    m_windowTitle = new QLabel(this);
    m_windowTitle->setObjectName(QStringLiteral("m_windowTitle"));
    m_windowTitle->setTextFormat(Qt::PlainText);
    m_windowTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_windowTitle->font();
    titleFont.setBold(true);
    m_windowTitle->setFont(titleFont);

    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setText(QStringLiteral("\u00d7"));
    m_closeButton->setAutoRaise(true);
    // Fixed at the top left; layoutBand never moves it.
    m_closeButton->setGeometry(10, 8, 22, 22);

    // Panes are made without a parent, and addView gives them this view as parent in
    // loadDefaultInformation.
    m_pGeneralView = new PreferencesGeneralView;
    m_pLocationsView = new PreferencesLocationsView;
    m_pExcludeListView = new PreferencesSkipListView;
    m_pRemoveView = new PreferencesRemoveView;

    connect(m_pGeneralButton, &QAbstractButton::clicked, this, [this] { showGeneralView(m_pGeneralButton); });
    connect(m_pLocationsButton, &QAbstractButton::clicked, this, [this] { showLocationsView(m_pLocationsButton); });
    connect(m_pSkipListButton, &QAbstractButton::clicked, this, [this] { showExcludeListView(m_pSkipListButton); });
    connect(m_pRemoveButton, &QAbstractButton::clicked, this, [this] { showRemoveView(m_pRemoveButton); });
    connect(m_closeButton, &QToolButton::clicked, this, [this] { onPressCloseButton(); });
}

void PreferencesMainView::loadDefaultInformation() {
    addAllViews();
    // addAllViews has already called updateData on each pane, so each pane's data is read before
    // its own loadDefaultInformation runs.
    m_pGeneralView->loadDefaultInformation();
    m_pExcludeListView->loadDefaultInformation();
    m_pRemoveView->loadDefaultInformation();
    m_pLocationsView->loadDefaultInformation();
    // Places the marker under General before the titles are set. layoutBand places it again once
    // the button sizes are known.
    showGeneralView(m_pGeneralButton);
    m_windowTitle->setText(QString::fromStdString(PreferencesWCLocalizable::windowTitle()));
    QPalette palette = m_windowTitle->palette();
    palette.setColor(QPalette::WindowText, commonTextColor().toQColor());
    m_windowTitle->setPalette(palette);
    m_pGeneralButton->setTitle(PreferencesWCLocalizable::generalTabTitle());
    m_pSkipListButton->setTitle(PreferencesWCLocalizable::skipListTabTitle());
    m_pLocationsButton->setTitle(PreferencesWCLocalizable::locationsTabTitle());
    m_pRemoveButton->setTitle(PreferencesWCLocalizable::removeTabTitle());
    // Button widths come from sizeHint, which depends on the titles set just above, so the band is
    // laid out last.
    layoutBand();
}

// The marker moves even when the tab is already shown; showViewForTab then returns early.
void PreferencesMainView::showGeneralView(QAbstractButton* sender) {
    moveSelectedButtonBgUnderButton(sender);
    showViewForTab(0);
}

void PreferencesMainView::showLocationsView(QAbstractButton* sender) {
    moveSelectedButtonBgUnderButton(sender);
    showViewForTab(1);
}

void PreferencesMainView::showExcludeListView(QAbstractButton* sender) {
    moveSelectedButtonBgUnderButton(sender);
    showViewForTab(2);
}

void PreferencesMainView::showRemoveView(QAbstractButton* sender) {
    moveSelectedButtonBgUnderButton(sender);
    showViewForTab(3);
}

void PreferencesMainView::onPressCloseButton() {
    if (QWidget* top = window()) top->close();
}

// Any number other than 1, 2 or 3 gives the General pane.
PreferencesPane* PreferencesMainView::viewForTab(int tab) const {
    switch (tab) {
        case 1: return m_pLocationsView;
        case 2: return m_pExcludeListView;
        case 3: return m_pRemoveView;
        default: return m_pGeneralView;
    }
}

void PreferencesMainView::iterateAllTabs(const std::function<void(int)>& block) const {
    for (int tab = 0; tab < 4; ++tab) block(tab);
}

void PreferencesMainView::showViewForTab(int tab) {
    PreferencesPane* pane = viewForTab(tab);
    // Choosing the current tab again stops here, so its data is not reloaded.
    if (pane == m_pCurrentView) return;
    m_pCurrentView = pane;
    // The pane reads its data on each switch to it, before it becomes visible.
    pane->updateData();
    iterateAllTabs([&](int other) {
        PreferencesPane* view = viewForTab(other);
        // Leaves only the chosen pane visible.
        view->setVisible(view == pane);
    });
}

void PreferencesMainView::addAllViews() {
    iterateAllTabs([&](int tab) {
        PreferencesPane* pane = viewForTab(tab);
        addView(pane);
        pane->updateData();
        // Each pane stays hidden until showViewForTab shows it.
        pane->hide();
    });
}

void PreferencesMainView::addView(PreferencesPane* pane) {
    // A pane that already has this view as parent is left as it is, so adding it again does
    // nothing.
    if (!pane || pane->parentWidget() == this) return;
    pane->setParent(this);
    placePanes();
}

// Every pane spans the width and reaches from 93 points below the top (3
// points inside the band) to the bottom.
void PreferencesMainView::placePanes() {
    iterateAllTabs([&](int tab) {
        PreferencesPane* pane = viewForTab(tab);
        // Panes not yet parented here are skipped. In a view shorter than kPaneTop the panes get
        // zero height.
        if (pane->parentWidget() == this) pane->setGeometry(0, kPaneTop, width(), std::max(0, height() - kPaneTop));
    });
}

void PreferencesMainView::moveSelectedButtonBgUnderButton(QAbstractButton* button) {
    if (!button) return;
    // Stacked just below the button, so the button draws over its marker.
    m_pSelectedButtonBg->stackUnder(button);
    m_selectedButton = button;
    ++m_constraintsGeneration;
    placeSelectedButtonBg();
}

// As wide as the button, from 6 points above its top to 4 points below its bottom.
void PreferencesMainView::placeSelectedButtonBg() {
    if (!m_selectedButton) return;
    const QRect button = m_selectedButton->geometry();
    // Example: a button at (100, 50) that is 80 by 36 gives a marker at (100, 44) that is 80 by
    // 46.
    m_pSelectedButtonBg->setGeometry(button.x(), button.y() - 6, button.width(), button.height() + 10);
    m_pSelectedButtonBg->show();
}

// The title centred at the top, the tab buttons centred in a row below it.
void PreferencesMainView::layoutBand() {
    m_windowTitle->setGeometry(40, 8, std::max(0, width() - 80), 22);
    PreferencesToolBarButton* buttons[] = {m_pGeneralButton, m_pLocationsButton, m_pSkipListButton, m_pRemoveButton};
    int total = 0;
    // Example: widths 70, 80, 75 and 72 plus three gaps of 8 make 321. In a view 500 wide the row
    // starts at x = 89.
    for (auto* button : buttons) total += button->sizeHint().width();
    total += kTabButtonSpacing * 3;
    // A row wider than the view starts at 0 and runs past the right edge.
    int x = std::max(0, (width() - total) / 2);
    for (auto* button : buttons) {
        const int w = button->sizeHint().width();
        button->setGeometry(x, kTabButtonTop, w, kTabButtonHeight);
        x += w + kTabButtonSpacing;
    }
    // Keeps the marker under its button after the buttons have moved.
    placeSelectedButtonBg();
}

void PreferencesMainView::resizeEvent(QResizeEvent* event) {
    NSViewWindowDraggable::resizeEvent(event);
    // Panes first, then the band and the marker.
    placePanes();
    layoutBand();
}

void PreferencesMainView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double h = height();
    const double w = width();
    const QRectF bounds(0, 0, w, h);
    // The band is written as a rectangle at y = h - m_titleBarHeight in Mac coordinates and
    // converted for the painter with qtRectFromMac, as is the one-point line in the dark branch.
    const QRectF band = qtRectFromMac(QRectF(0, h - m_titleBarHeight, w, m_titleBarHeight), h);
    if (isDarkAppearance()) {
        painter.fillRect(bounds, Color::fromRgb255(85, 85, 85).toQColor());
        painter.fillRect(band, grayTextureColor());
        // Dark appearance only: a one-point line in a darker grey at the same y as the band.
        painter.fillRect(qtRectFromMac(QRectF(0, h - m_titleBarHeight, w, 1), h), Color::fromRgb255(74, 74, 74).toQColor());
    } else {
        painter.fillRect(bounds, Qt::white);
        painter.fillRect(band, Color::fromRgb255(244, 245, 250).toQColor());
    }
}
