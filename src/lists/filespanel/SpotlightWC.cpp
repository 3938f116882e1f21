/*
 * Runs a singleton popup that lists the results of a file-name search for given extensions.
 * SpotlightWC owns a frameless tool window holding a title, close button, busy bar and a
 * one-column table. startSpotlightSearchForTypes creates a query and polls it every
 * kRefreshSeconds, reloading SpotlightResultsModel from it; the search ends when the query reports
 * it has finished gathering or when the window loses activation. SpotlightCellView paints each row
 * and draws a reveal button on the hovered row. Callbacks capture only a weak_ptr to their query
 * and compare it with the current one, so callbacks from a replaced search do nothing.
 */
#include "lists/filespanel/SpotlightWC.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>

#include "strings/GeneralStringsLocalizable.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/PopupWindowSupport.h"
#include "ui-kit/QuickLookController.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {

// Popup size and table row height, in pixels.
constexpr int kWidth = 360;
constexpr int kHeight = 280;
constexpr int kRowHeight = 24;

// A reference to the pointer is returned so that resetForTesting can clear the same slot that
// sharedController fills.
SpotlightWC*& sharedInstance() {
    static SpotlightWC* instance = nullptr;
    return instance;
}

}  // namespace

// A frameless tool window with a translucent background shows only what its child view paints.
SpotlightWindow::SpotlightWindow(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("SpotlightWindow"));
}

// The window is closed and the search stopped at once. The controller is told it is hidden only
// after kResignDelaySeconds, and the QPointer skips that step if the window was deleted in the
// meantime.
void SpotlightWindow::windowDidResignKey() {
    if (!isVisible()) return;
    QPointer<SpotlightWindow> self = this;
    platform::mainQueue().after(SpotlightWC::kResignDelaySeconds, [self] {
        if (self) self->changeVisibility();
    });
    close();
    SpotlightWC::sharedController().stopSearching();
}

void SpotlightWindow::changeVisibility() { SpotlightWC::sharedController().setVisible(false); }

bool SpotlightWindow::event(QEvent* event) {
    // The event is still passed to QWidget after the resign handling.
    if (event->type() == QEvent::WindowDeactivate) windowDidResignKey();
    return QWidget::event(event);
}

// --- rows ---

void SpotlightResultsModel::reloadFrom(const std::shared_ptr<platform::FileNameQuery>& query) {
    // The row count is a snapshot taken at each reload; results that arrive later appear only on
    // the next reload. A null query gives zero rows.
    beginResetModel();
    m_query = query;
    m_count = query ? int(query->resultCount()) : 0;
    endResetModel();
}

// A flat list: no index has children.
int SpotlightResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }
int SpotlightResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant SpotlightResultsModel::data(const QModelIndex& index, int role) const {
    // A row past the snapshot, or one whose result is no longer available, gives an empty value.
    if (!index.isValid() || !m_query || index.row() >= m_count) return {};
    auto result = m_query->resultAtIndex(size_t(index.row()));
    if (!result) return {};
    switch (role) {
        case Qt::DisplayRole: return QString::fromStdString(result->name);
        case Qt::DecorationRole: return workspaceIconForFile(result->path);
        case PathRole: return QString::fromStdString(result->path);
        default: return {};
    }
}

SpotlightCellView::SpotlightCellView(QTableView* table) : QStyledItemDelegate(table), m_table(table) {
    // Mouse tracking makes move events reach editorEvent with no button held, which the hover row
    // depends on.
    table->setMouseTracking(true);
    table->viewport()->installEventFilter(this);
}

void SpotlightCellView::setHoveredRow(int row) {
    // The viewport is repainted only when the hovered row changes.
    if (row == m_hoveredRow) return;
    m_hoveredRow = row;
    m_table->viewport()->update();
}

QRect SpotlightCellView::openButtonRect(const QRect& cell) const {
    // The button is a square of side kOpenButtonSize, vertically centred in the cell, with its
    // left edge kOpenButtonSize + 6 px left of the cell's right edge.
    return QRect(cell.right() - kOpenButtonSize - 6, cell.center().y() - kOpenButtonSize / 2, kOpenButtonSize,
                 kOpenButtonSize);
}

void SpotlightCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The row's background from the style; the icon and name are drawn here.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Removing the text and icon makes the style draw only the row's background; both are painted
    // by hand below.
    item.text.clear();
    item.icon = QIcon();
    item.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, option.widget);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    const QRect iconRect(option.rect.left() + 6, option.rect.center().y() - 8, 16, 16);
    icon.paint(painter, iconRect);
    painter->setPen(QColor(62, 62, 62));
    // Text starts 28 px in, after the 16 px icon at x + 6, and stops short of the button's area.
    // Long names are elided in the middle.
    const QRect textRect = option.rect.adjusted(28, 0, -(kOpenButtonSize + 12), 0);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideMiddle, textRect.width()));
    if (index.row() == m_hoveredRow && !index.data(SpotlightResultsModel::PathRole).toString().isEmpty()) {
        // The reveal button: a magnifier.
        const QRect button = openButtonRect(option.rect);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(70, 141, 214), 1.5));
        // A circle in the button's upper left with a handle line running toward its lower-right
        // corner.
        painter->drawEllipse(button.adjusted(2, 2, -6, -6));
        painter->drawLine(button.center() + QPoint(2, 2), button.bottomRight() - QPoint(2, 2));
    }
}

bool SpotlightCellView::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    // The tooltip appears only over the reveal button of the hovered row. Anywhere else the
    // tooltip is hidden and the event is left unhandled.
    if (event->type() == QEvent::ToolTip && index.row() == m_hoveredRow &&
        openButtonRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(),
                           QString::fromStdString(GeneralStringsLocalizable::revealInFinderButtonToolTip()), view);
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return false;
}

bool SpotlightCellView::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    // Each move updates the hovered row to the row under the pointer.
    if (event->type() == QEvent::MouseMove) setHoveredRow(index.row());
    // Only the release is checked, so a release over the button of the hovered row reveals the
    // file and the event is consumed.
    if (event->type() == QEvent::MouseButtonRelease && index.row() == m_hoveredRow) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (openButtonRect(option.rect).contains(mouse->position().toPoint())) {
            openButtonPressed(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void SpotlightCellView::openButtonPressed(const QModelIndex& index) {
    const std::string path = index.data(SpotlightResultsModel::PathRole).toString().toStdString();
    // A row without a path reveals nothing.
    if (path.empty()) return;
    WorkspaceRequests::revealFile(path, QApplication::activeWindow());
}

// --- the controller ---

SpotlightWC& SpotlightWC::sharedController() {
    // Created lazily on first use; only resetForTesting deletes it.
    auto*& instance = sharedInstance();
    if (!instance) instance = new SpotlightWC;
    return *instance;
}

void SpotlightWC::resetForTesting() {
    // The next sharedController call builds a fresh controller and window.
    delete sharedInstance();
    sharedInstance() = nullptr;
}

SpotlightWC::SpotlightWC() {
    // The window has no parent; it is owned through m_window and deleted in the destructor. The
    // table fills the area below the title: 8,36 to 352,272.
    m_window = new SpotlightWindow;
    m_window->resize(kWidth, kHeight);
    auto* background = new SpotlightView(m_window);
    background->setObjectName(QStringLiteral("SpotlightView"));
    background->setGeometry(0, 0, kWidth, kHeight);
    m_titleLabel = new QLabel(background);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setGeometry(14, 8, kWidth - 60, 22);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_closeButton = new QPushButton(background);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setFlat(true);
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_closeButton->setGeometry(kWidth - 28, 10, 16, 16);
    m_progress = new QProgressBar(background);
    m_progress->setObjectName(QStringLiteral("progressIndicator"));
    m_progress->setTextVisible(false);
    m_progress->setGeometry(kWidth - 52, 12, 16, 12);
    m_table = new QTableView(background);
    m_table->setObjectName(QStringLiteral("tableViewSpotlight"));
    m_table->setGeometry(8, 36, kWidth - 16, kHeight - 44);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new SpotlightResultsModel(m_table);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new SpotlightCellView(m_table));
    m_labelNoResults = new QLabel(QStringLiteral("No files found"), background);
    m_labelNoResults->setObjectName(QStringLiteral("labelNoResults"));
    m_labelNoResults->setAlignment(Qt::AlignCenter);
    m_labelNoResults->setGeometry(8, kHeight / 2 - 10, kWidth - 16, 20);
    m_labelNoResults->hide();
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeButtonPressed(); });
}

// The query is stopped and both pending timer tokens are cancelled before the window goes. Their
// callbacks call sharedController(), which after a reset would otherwise build a new instance.
SpotlightWC::~SpotlightWC() {
    if (m_metadataQuery) m_metadataQuery->stop();
    for (const auto& token : {m_timer, m_fade})
        if (token) token->cancel();
    delete m_window.data();
}

// Example: {"pdf", "doc"} gives Found ".pdf, doc" files; an empty list gives Found "." files.
std::string SpotlightWC::titleForTypes(const std::vector<std::string>& types) {
    std::string joined;
    for (size_t i = 0; i < types.size(); ++i) joined += (i ? ", " : "") + types[i];
    return "Found \"." + joined + "\" files";
}

void SpotlightWC::showControllerAtPositionWithDocumentsTypes(QPoint position, const std::vector<std::string>& types) {
    // If the popup is already visible, showing does nothing but the search still restarts with the
    // new types.
    showControllerAtPosition(position);
    sharedController().startSpotlightSearchForTypes(types);
}

void SpotlightWC::showControllerAtPosition(QPoint position) {
    auto& self = sharedController();
    // An already visible popup, or one without a window, is neither faded in again nor moved.
    if (self.m_visible || !self.m_window) return;
    self.m_visible = true;
    fadeInPopupWindow(self.m_window, self.m_fade, kFadeInSeconds);
    // The button's lower-left corner: right edge 35 right of it, bottom edge
    // 35 above it, as far as the screen allows.
    placePopupBesidePoint(self.m_window, position, kOffset);
    setButtonImages(self.m_closeButton, imageNamed("btn_close_search"), imageNamed("btn_close_search_click"));
}

// A range with maximum 0 is QProgressBar's busy state.
bool SpotlightWC::isProgressAnimating() const { return m_progress && m_progress->maximum() == 0; }

void SpotlightWC::setProgressAnimating(bool animating) {
    // A busy bar while searching, nothing once the search has ended.
    m_progress->setRange(0, animating ? 0 : 1);
    m_progress->setVisible(animating);
}

void SpotlightWC::startSpotlightSearchForTypes(const std::vector<std::string>& types) {
    m_searchTypes = types;
    m_titleLabel->setText(QString::fromStdString(titleForTypes(types)));
    setProgressAnimating(true);
    m_labelNoResults->hide();
    // The old query is stopped and its timer cancelled before being replaced, so its callbacks
    // find a different current query and return.
    if (m_metadataQuery) m_metadataQuery->stop();
    if (m_timer) m_timer->cancel();
    m_timer.reset();
    m_metadataQuery = platform::FileNameQuery::create(types);
    // The weak_ptr keeps the callback from holding the query alive and lets it tell whether the
    // query was replaced.
    std::weak_ptr<platform::FileNameQuery> query = m_metadataQuery;
    m_metadataQuery->setOnFinishGathering([query] {
        auto& self = sharedController();
        // Only this popup's current search ends here.
        if (query.lock() && query.lock() == self.m_metadataQuery) self.stopSearching();
    });
    // The table is emptied at once, so results of the previous search do not stay on screen.
    m_model->reloadFrom(nullptr);
    // Polling starts only if the query reports that it started.
    if (m_metadataQuery->start()) scheduleTimer();
}

void SpotlightWC::scheduleTimer() {
    std::weak_ptr<platform::FileNameQuery> query = m_metadataQuery;
    // A one-shot timer that reschedules itself: each firing reloads the table and schedules the
    // next. The chain ends once the query is replaced, stopped or cancelled.
    m_timer = platform::mainQueue().after(kRefreshSeconds, [query] {
        auto& self = sharedController();
        if (!query.lock() || query.lock() != self.m_metadataQuery || self.m_metadataQuery->isStopped()) return;
        self.updateResults();
        self.scheduleTimer();
    });
}

void SpotlightWC::updateResults() { m_model->reloadFrom(m_metadataQuery); }

void SpotlightWC::stopSearching() {
    // A second call does nothing once the query is stopped.
    if (!m_metadataQuery || m_metadataQuery->isStopped()) return;
    // Order matters: the no-results label and the idle bar are set, then a final reload runs
    // before stop, so the last results are shown.
    if (m_metadataQuery->resultCount() == 0) m_labelNoResults->show();
    setProgressAnimating(false);
    updateResults();
    m_metadataQuery->stop();
    if (m_timer) m_timer->cancel();
    m_timer.reset();
}

// The search stops first, then the window fades out. changeVisibility runs only after the fade,
// and only if the window still exists.
void SpotlightWC::hideItself() {
    auto& self = sharedController();
    self.stopSearching();
    QPointer<SpotlightWindow> window = self.m_window;
    fadeOutPopupWindow(window, self.m_fade, kFadeOutSeconds, [window] {
        if (window) window->changeVisibility();
    });
}
