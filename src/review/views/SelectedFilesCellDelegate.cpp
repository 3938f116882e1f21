/*
 * Paints the rows of the selected-files outline and handles their hover, clicks and tooltips. The
 * controller supplies each index's kind and row data, and paint sends each index to the painter
 * for a group, a row or a sub-row. A row is laid out from the right: status mark, size column,
 * open button, then the name in whatever space is left. The width of the size column is shared by
 * all rows through a static tracker, which is updated as size texts are painted. An event filter
 * on the viewport tracks the hovered index, which decides whether the open button shows, and a
 * timer steps the spinner for rows whose size is still being calculated.
 */
#include "review/views/SelectedFilesCellDelegate.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/ClassicButtonClasses.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>
#include <cmath>

#include "foundation/SimpleFileTree.h"
#include "foundation/ValueTracker.h"
#include "leftovers/AppDependencyItem.h"
#include "lists/filespanel/PanelImages.h"
#include "lists/filespanel/TreeItemCellView.h"
#include "platform/Workspace.h"
#include "review/views/SelectedFilesDataDisplayController.h"
#include "strings/SelectedFilesLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/TreeItemRowView.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {

using RowKind = SelectedFilesDataDisplayController::RowKind;
// With 12 spokes the timer interval is 1000 / 12 = 83 ms after integer division, so the spinner
// turns about once a second.
constexpr int kSpokes = 12;
// The size column is at least 60 px wide, even before any size text has been measured.
constexpr int kMinSizeColumn = 60;
constexpr int kOpenButtonSize = 16;
constexpr int kColumnGap = 8;
// These depType values get special handling. openButtonPressed reveals a file only for depType 0.
constexpr int kDockIcon = 1, kLoginItem = 2;

QFont rowFont(const QFont& base) {
    QFont font = base;
    // Keeps the base font's family and forces 13 pt.
    font.setPointSizeF(13);
    return font;
}

// The size column: as wide as the widest size text drawn so far.
int sizeColumnWidth() {
    // ceil rounds the tracked width up, so a text 71.2 px wide gives a 72 px column, and anything
    // narrower than 60 px gives 60.
    return std::max(kMinSizeColumn, static_cast<int>(std::ceil(SelectedFilesCellDelegate::sizeLabelWidthCellTracker()->currentValue())));
}

QRect sizeRectOf(const QRect& row) {
    const QRect status = SelectedFilesCellDelegate::statusButtonRect(row);
    const int width = sizeColumnWidth();
    // The size column ends kColumnGap to the left of the status button. For a 500 px row starting
    // at 0, the status button starts at 469, and a 60 px column spans 401 to 460.
    return QRect(status.left() - kColumnGap - width, row.top(), width, row.height());
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

void fillBottomLine(QPainter& painter, const QRect& rect, const QColor& color) {
    // This is a one-pixel line on the rect's last pixel row, inside the rect, because
    // QRect::bottom is top plus height minus one.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color);
}

// The "ok" and "error" marks of a row after a run.
void paintStatus(QPainter& painter, const QRect& rect, bool removed) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(removed ? QColor(87, 184, 70) : QColor(226, 74, 64));
    painter.drawEllipse(rect);
    QPen pen(Qt::white, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QPointF c = QRectF(rect).center();
    // The tick is a three-point stroke path. The error mark is an upright stroke above the centre
    // with a dot below it.
    if (removed) {
        QPainterPath tick;
        tick.moveTo(c + QPointF(-4, 0));
        tick.lineTo(c + QPointF(-1, 3));
        tick.lineTo(c + QPointF(4, -3));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.drawLine(c + QPointF(0, -4), c + QPointF(0, 1));
        painter.drawPoint(c + QPointF(0, 4));
    }
    painter.restore();
}

}  // namespace

SelectedFilesCellDelegate::SelectedFilesCellDelegate(SelectedFilesDataDisplayController* controller, QObject* parent)
    : QStyledItemDelegate(parent), m_controller(controller), m_viewport(controller->outlineView()->viewport()) {
    // The filter sits on the viewport so that mouse moves and leaves reach eventFilter and can
    // update the hover.
    m_viewport->installEventFilter(this);
    m_spinTimer.setInterval(1000 / kSpokes);
    connect(&m_spinTimer, &QTimer::timeout, this, [this] {
        // Each tick advances the spinner one spoke and asks for a repaint. If no row is still
        // sizing, nothing restarts the timer and the animation ends.
        m_spinStep = (m_spinStep + 1) % kSpokes;
        // Stops by itself: the next paint restarts it only for a row still sizing.
        m_spinTimer.stop();
        m_controller->outlineView()->viewport()->update();
    });
}

SelectedFilesCellDelegate::~SelectedFilesCellDelegate() = default;

void SelectedFilesCellDelegate::paintStatusButton(QPainter& painter, const QRect& rect, bool removed) const {
    // The row's status button is the kit's white-title button with the "ok"
    // or "error" artwork; it takes no clicks of its own (the row answers).
    const QImage image = imageNamed(removed ? "ok" : "error");
    if (image.isNull()) {
        paintStatus(painter, rect, removed);
        return;
    }
    // The hidden, disabled button is created on the first status mark and is reused for every
    // later one.
    if (!m_statusButtonLook) {
        m_statusButtonLook = std::make_unique<WhiteTitleButton>();
        m_statusButtonLook->setAttribute(Qt::WA_DontShowOnScreen);
        m_statusButtonLook->setDisabled(true);
    }
    m_statusButtonLook->setImage(image);
    m_statusButtonLook->resize(rect.size());
    // Drawn into a picture of its own first: a widget rendered straight into
    // the painter of a view's paint event lands where the painter's device
    // places it, which in a window's backing store is not the row (the marks
    // sat a row or so above their rows).
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The pixmap is sized in device pixels, so a 16×16 rect at ratio 2 becomes a 32×32 pixmap
    // drawn at 16×16 logical size.
    QPixmap look(rect.size() * ratio);
    look.setDevicePixelRatio(ratio);
    look.fill(Qt::transparent);
    m_statusButtonLook->render(&look, QPoint(), QRegion(), QWidget::RenderFlags());
    painter.drawPixmap(rect.topLeft(), look);
}

QRect SelectedFilesCellDelegate::statusButtonRect(const QRect& row) {
    // This is a 16 px square whose left edge is 30 px in from the row's right edge, centred
    // vertically. A 44 px row at top 0 puts it at top 14.
    return QRect(row.right() - 30, row.top() + (row.height() - 16) / 2, 16, 16);
}

QRect SelectedFilesCellDelegate::openButtonRect(const QRect& row) {
    const QRect size = sizeRectOf(row);
    // The open button sits kColumnGap to the left of the size column, so it moves left whenever
    // that column widens.
    return QRect(size.left() - kColumnGap - kOpenButtonSize, row.top() + (row.height() - kOpenButtonSize) / 2,
                 kOpenButtonSize, kOpenButtonSize);
}

const std::shared_ptr<ValueTracker>& SelectedFilesCellDelegate::sizeLabelWidthCellTracker() {
    // One tracker is shared by every delegate and every row, so all size columns use the same
    // width.
    static const std::shared_ptr<ValueTracker> tracker = ValueTracker::createMaxValueTracker();
    return tracker;
}

bool SelectedFilesCellDelegate::isOpenButtonAvailable(const SelectedFilesVCRowData& row, bool isRemovingProcessing) {
    // No row shows the open button while removal is running. A login item shows it even when
    // removed or without a path. Any other row needs a non-empty path, must not be removed, and
    // must not be a dock icon.
    if (isRemovingProcessing) return false;
    if (row.depType == kLoginItem) return true;
    // A removed row has nothing left to show.
    return !row.isRemoved && row.path && !row.path->empty() && row.depType != kDockIcon;
}

bool SelectedFilesCellDelegate::isOpenButtonShown(const QModelIndex& index) const {
    const auto* row = m_controller->rowData(index);
    // Only the hovered row can show the button, so moving the mouse away hides it.
    return row && index.isValid() && index == m_hovered && isOpenButtonAvailable(*row, m_controller->isRemovingProcessing());
}

QString SelectedFilesCellDelegate::openButtonToolTip(const QModelIndex& index) const {
    const auto* row = m_controller->rowData(index);
    return qs(row && row->depType == kLoginItem ? SelectedFilesLocalizable::manageInSystemPreferences()
                                                : SelectedFilesLocalizable::revealInFinder());
}

void SelectedFilesCellDelegate::openButtonPressed(const QModelIndex& index) {
    // The hover is cleared first, so the button disappears as it is pressed.
    setHoveredIndex({});
    const auto* row = m_controller->rowData(index);
    if (!row) return;
    QWidget* window = m_controller->outlineView()->window();
    // A login item opens its settings and depType 0 with a path reveals the file. Any other row
    // does nothing here.
    if (row->depType == kLoginItem) WorkspaceRequests::openLoginItemsSettings(window);
    else if (row->depType == 0 && row->path) WorkspaceRequests::revealFile(*row->path, window);
}

void SelectedFilesCellDelegate::setHoveredIndex(const QModelIndex& index) {
    // If the index is unchanged, nothing happens, which avoids a repaint for every mouse move
    // within one row.
    if (QModelIndex(m_hovered) == index) return;
    m_hovered = index;
    m_controller->outlineView()->viewport()->update();
}

bool SelectedFilesCellDelegate::eventFilter(QObject* watched, QEvent* event) {
    const bool hoverEvent = event->type() == QEvent::MouseMove || event->type() == QEvent::Leave;
    // Only moves and leaves on the viewport itself change the hover. The event is then always
    // handed to the base class, so it is never consumed here.
    if (hoverEvent && m_controller && m_viewport && watched == m_viewport) {
        if (event->type() == QEvent::MouseMove)
            setHoveredIndex(m_controller->outlineView()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
        else if (event->type() == QEvent::Leave)
            setHoveredIndex({});
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

QColor SelectedFilesCellDelegate::bottomLineColor(bool rowBeforeGroupRow) {
    return (rowBeforeGroupRow ? appsListTableHeaderTopSeparatorColor() : dependenciesCellSeparatorColor()).toQColor();
}

QSize SelectedFilesCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The height comes from the model's SizeHintRole and the width from the view's row rect.
    QSize size = index.data(Qt::SizeHintRole).toSize();
    size.setWidth(option.rect.width());
    return size;
}

void SelectedFilesCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // The band runs under the branch column too, so rows look whole.
    QRect rect = option.rect;
    // Only the group band is widened to x = 0. Rows and sub-rows are given the original
    // option.rect.
    rect.setLeft(0);
    painter->save();
    // The painter is saved and restored around every kind, so fonts, opacity and pens set by one
    // row do not leak into the next.
    switch (m_controller->kind(index)) {
        case RowKind::Group: paintGroup(*painter, rect, index); break;
        case RowKind::Row: paintRow(*painter, option.rect, index); break;
        case RowKind::AppDependency:
        case RowKind::TreeEntry: paintSubRow(*painter, option.rect, index); break;
    }
    painter->restore();
}

void SelectedFilesCellDelegate::paintGroup(QPainter& painter, const QRect& rect, const QModelIndex& index) const {
    painter.fillRect(rect, appsListGroupColor().toQColor());
    fillBottomLine(painter, rect, selectedFilesSeparatorColor().toQColor());
    painter.setPen(selectedFilesHeaderCellTextColor().toQColor());
    QFont font = painter.font();
    font.setPointSizeF(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(rect.adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     qs(m_controller->groupName(index)));
}

void SelectedFilesCellDelegate::paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const {
    const auto* row = m_controller->rowData(index);
    if (!row) return;
    // adjusted(-left) stretches the bottom line back to x = 0 under the branch column.
    fillBottomLine(painter, rect.adjusted(-rect.left(), 0, 0, 0), bottomLineColor(m_controller->isNextItemGroupForIndex(index)));
    const QColor text = selectedFilesCellTextColor().toQColor();
    const double textAlpha = row->isRemoved ? 0.5 : 1.0;

    // Uninstalled applications show a large icon; the rest a small one.
    const bool bigIcon = row->isAppWithItems && row->removeType == 1;
    const int nameLeading = bigIcon ? 90 : 36;
    const int iconSide = bigIcon ? 64 : 24;
    // The icon ends 8 px before the name. A big icon spans left+18 to left+82; a small one spans
    // left+4 to left+28.
    const QRect icon(rect.left() + nameLeading - iconSide - 8, rect.top() + (rect.height() - iconSide) / 2, iconSide, iconSide);
    row->icon.paint(&painter, icon);

    const QRect status = statusButtonRect(rect);
    const QFont font = rowFont(painter.font());
    painter.setFont(font);
    if (row->isSizeCalculated) {
        // A wider size text widens the column of every row.
        const double before = sizeLabelWidthCellTracker()->currentValue();
        sizeLabelWidthCellTracker()->updateValue(painter.fontMetrics().horizontalAdvance(qs(row->displaySize)));
        if (sizeLabelWidthCellTracker()->currentValue() > before) m_controller->outlineView()->viewport()->update();
    }
    const QRect sizeRect = sizeRectOf(rect);
    const QRect openButton = openButtonRect(rect);
    // The name stops before the open button's rect even when the button is hidden, so the name's
    // width does not change on hover.
    QRect nameRect(rect.left() + nameLeading, rect.top(), openButton.left() - rect.left() - nameLeading - kColumnGap,
                   rect.height());
    painter.setOpacity(textAlpha);
    painter.setPen(text);
    // An application with items puts its name in the top half, aligned to the bottom. It puts the
    // count of items in a smaller font, starting 4 px below the middle, and only when the count is
    // 1 or more.
    if (row->isAppWithItems) {
        const int mid = rect.top() + rect.height() / 2;
        nameRect.setBottom(mid);
        painter.drawText(nameRect, Qt::AlignBottom | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(qs(row->displayName), Qt::ElideMiddle, nameRect.width()));
        if (row->countOfItems >= 1) {
            QFont small = font;
            small.setPointSizeF(11);
            painter.setFont(small);
            const QString count = QString::fromUtf8("└ ") + qs(SelectedFilesLocalizable::appsSubItemsToRemoveWithCount(row->countOfItems));
            painter.drawText(QRect(nameRect.left(), mid + 4, nameRect.width(), rect.bottom() - mid - 4),
                             Qt::AlignTop | Qt::AlignLeft, count);
            painter.setFont(font);
        }
    } else {
        painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(qs(row->displayName), Qt::ElideMiddle, nameRect.width()));
    }
    if (row->isSizeCalculated) {
        painter.drawText(sizeRect, Qt::AlignVCenter | Qt::AlignRight, qs(row->displaySize));
    } else {
        // A row still sizing shows the spinner at the right end of its size column, and painting
        // the spinner restarts the timer.
        paintSpinner(painter, QRect(sizeRect.right() - 16, rect.top() + (rect.height() - 16) / 2, 16, 16));
    }
    painter.setOpacity(1.0);
    // The open button is drawn at full opacity, over the dimmed text of removed rows.
    if (isOpenButtonShown(index)) drawPanelImage(painter, openButton, "show_in_finder_arrow");
    // A removed row shows the "ok" mark even if it also has an error. Only a row that is not
    // removed shows the "error" mark.
    if (row->isRemoved) paintStatusButton(painter, status, true);
    else if (row->error) paintStatusButton(painter, status, false);
}

void SelectedFilesCellDelegate::paintSubRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const {
    // The tree cell's content starts 36 px past the rect's left, with both its ticker and its open
    // button hidden.
    TreeItemCellView cell(rect.left() + 36);
    TreeItemCellView::Content content;
    content.openButtonHidden = true;
    content.tickerHidden = true;
    if (auto dep = m_controller->appDependency(index)) {
        content.name = qs(dep->getName());
        // A file without a path shows the generic document icon.
        const std::string path = dep->getPath();
        content.icon = iconForPath(path.empty() ? "/NonExistent.file" : path);
    } else if (auto entry = m_controller->treeEntry(index)) {
        content.name = qs(entry->name());
        const std::string path = entry->buildURL();
        // Tree entries whose URL is empty get the same placeholder path for their icon.
        content.icon = iconForPath(path.empty() ? "/NonExistent.file" : path);
    }
    QRect line = rect;
    line.setLeft(0);
    // A file of an item's tree takes the outlines' tree-row line; an
    // application's own file the panel's row line. The panel selects nothing.
    const bool beforeGroup = m_controller->isNextItemGroupForIndex(index);
    // The bottom line runs from x = 0 regardless of the cell's indent.
    fillBottomLine(painter, line,
                   m_controller->treeEntry(index) ? TreeItemRowView::separatorColor(false, false, beforeGroup).toQColor()
                                                  : bottomLineColor(beforeGroup));
    cell.paint(painter, rect, content, false);
}

void SelectedFilesCellDelegate::paintSpinner(QPainter& painter, const QRect& rect) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect).center();
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step has age 0 and is fully opaque. Each step behind lowers the
        // alpha by 18, so age 11 gets 255 - 198 = 57.
        const int age = (m_spinStep - i + kSpokes) % kSpokes;
        QPen pen(QColor(94, 97, 103, 255 - age * 18), 1.6);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Spoke 0 points straight up, since sin 0 and -cos 0 give (0, -1), and the spokes go
        // clockwise on screen. Each spoke runs from a quarter to a half of the rect width from the
        // centre, which is 4 to 8 px for a 16 px rect.
        const double angle = 2 * M_PI * i / kSpokes;
        const QPointF dir(std::sin(angle), -std::cos(angle));
        painter.drawLine(c + dir * (rect.width() * 0.25), c + dir * (rect.width() * 0.5));
    }
    painter.restore();
    // This restart keeps the single-shot ticks going for as long as some row still paints a
    // spinner.
    if (!m_spinTimer.isActive()) m_spinTimer.start();
}

bool SelectedFilesCellDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) {
    // Only mouse releases are handled. Returning false leaves selection and other handling to the
    // view.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* row = m_controller->rowData(index);
    if (mouse->button() != Qt::LeftButton || !row) return false;
    const QPoint at = mouse->position().toPoint();
    // The open button is checked first. A click on the status mark opens the error window only for
    // a row that has an error and is not removed.
    if (isOpenButtonShown(index) && openButtonRect(option.rect).contains(at)) {
        openButtonPressed(index);
        return true;
    }
    const QRect status = statusButtonRect(option.rect);
    if (row->isRemoved || !row->error || !status.contains(at)) return false;
    m_controller->showErrorWindow(index);
    return true;
}

bool SelectedFilesCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    // The tooltip appears only over a visible open button; anywhere else the base class handles
    // the help event.
    if (event->type() == QEvent::ToolTip && isOpenButtonShown(index) && openButtonRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), openButtonToolTip(index), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
