/*
 * Paints each row of the files outline and answers clicks and tooltips on its parts. For every
 * row, `paint` asks the model for the row's kind, draws that kind's background with the row views,
 * then draws the matching cell from content read fresh from the row's model object. `partAt`,
 * `frameOfPart` and `act` share one map from kind and part to a frame, so hit testing, tooltips
 * and the popover anchor all use the same geometry as drawing. Two floating widgets live on the
 * viewport: a scrolling path label that follows the hovered file row, and a group's explanation
 * popover, whose row is remembered by the item's key rather than its index.
 */
#include "lists/filespanel/AppDependenciesCellDelegate.h"

#include "ui-kit/FontsFactory.h"
#include "ui-kit/UMTickerScrollView.h"

#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QToolTip>

#include "catalogue/SupportedFileTypesGroup.h"
#include "lists/filespanel/CustomOutlineView.h"
#include "lists/filespanel/PanelImages.h"
#include "ui-kit/PopoverWithMessage.h"

using Kind = AppDependenciesOutlineModel::Kind;

// Every cell gets the same redraw closure, and it holds a QPointer, so a cell that asks for
// display after the outline is gone does nothing. needsDisplay is assigned before awakeFromNib, so
// it is in place by the time each cell starts following its tracker. With a null outline the cells
// are still set up, but no path label is made and no signals are connected.
AppDependenciesCellDelegate::AppDependenciesCellDelegate(CustomOutlineView* outline, AppDependenciesCellHandler* handler)
    : QStyledItemDelegate(outline), m_outline(outline), m_handler(handler) {
    QPointer<CustomOutlineView> view = outline;
    auto redraw = [view] {
        if (view) view->viewport()->update();
    };
    m_headerCell.needsDisplay = redraw;
    m_itemCell.needsDisplay = redraw;
    m_extCell.needsDisplay = redraw;
    m_treeItemCell.needsDisplay = redraw;
    m_headerCell.awakeFromNib();
    m_itemCell.awakeFromNib();
    m_extCell.awakeFromNib();
    m_treeItemCell.awakeFromNib();
    if (!outline) return;
    // A child of the viewport, so its geometry uses the same viewport coordinates as rectOfRow and
    // the cells' frames.
    m_pathTicker = new UMTickerScrollView(outline->viewport());
    m_pathTicker->setObjectName(QStringLiteral("pathTicker"));
    m_pathTicker->setLineBreakMode(LineBreakMode::byTruncatingHead);
    m_pathTicker->setFont(openSansWithSize(11));
    // The outline keeps the pointer: the label only shows the path.
    m_pathTicker->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pathTicker->hide();
    // A new hovered row restarts the label with that row's text. A scroll only moves the label
    // along with the row it already shows.
    connect(outline, &CustomOutlineView::hoveredIndexChanged, this,
            [this](const QModelIndex& index) { placePathTicker(index, true); });
    connect(outline, &CustomOutlineView::contentsScrolled, this,
            [this] { placePathTicker(m_pathTickerRow, false); });
}

// Hides the label when the row is not a file row or has no path to show. It then calls mouseExited
// and repaints the old row, so that row's tickerOverlaid goes back to false and it draws its own
// path again. Otherwise the label always takes the row's ticker frame. Its text is reset and
// restarted only on a hover change or when it was hidden.
void AppDependenciesCellDelegate::placePathTicker(const QModelIndex& index, bool restart) {
    if (!m_pathTicker || !m_outline) return;
    const bool fileRow = index.isValid() && filesModel() && filesModel()->kindOf(index) == Kind::Item;
    const auto content = fileRow ? itemContent(index) : AppDependenceCellView::Content{};
    if (!fileRow || content.tickerHidden || content.tickerText.isEmpty()) {
        if (!m_pathTicker->isHidden()) {
            m_pathTicker->mouseExited();
            m_pathTicker->hide();
            if (m_pathTickerRow.isValid()) m_outline->viewport()->update(rowRect(m_pathTickerRow));
        }
        // Cleared even when the label was already hidden, so a later scroll cannot bring back a
        // stale row.
        m_pathTickerRow = QPersistentModelIndex();
        return;
    }
    const QRect ticker = m_itemCell.frames(rowRect(index), content).ticker;
    m_pathTicker->setGeometry(ticker);
    // Scroll case on a row already showing: the geometry is updated above, and the text keeps its
    // current scroll position.
    if (!restart && !m_pathTicker->isHidden()) return;
    m_pathTickerRow = index;
    m_pathTicker->setStringValue(content.tickerText.toStdString());
    m_pathTicker->show();
    m_pathTicker->mouseEntered();
    // The repaint lets `paint` see this row as overlaid and leave its path to the label.
    m_outline->viewport()->update(rowRect(index));
}

// The popover's anchor belongs to the outline's viewport. The popover goes
// first, while everything its handler could reach is whole.
AppDependenciesCellDelegate::~AppDependenciesCellDelegate() { m_popover.reset(); }

const AppDependenciesOutlineModel* AppDependenciesCellDelegate::filesModel() const {
    return qobject_cast<const AppDependenciesOutlineModel*>(m_outline->model());
}

QRect AppDependenciesCellDelegate::rowRect(const QModelIndex& index) const { return m_outline->rectOfRow(index); }

bool AppDependenciesCellDelegate::isHovered(const QModelIndex& index) const {
    return index.isValid() && m_outline->hoveredIndex() == index;
}

// The last row has no row below, so nextRowSelected and rowBeforeGroupRow are both false there.
// emphasized follows the outline's keyboard focus, not the row.
AppDependenceRowViews::RowState AppDependenciesCellDelegate::rowState(const QModelIndex& index) const {
    AppDependenceRowViews::RowState state;
    const auto* selection = m_outline->selectionModel();
    state.selected = selection && selection->isSelected(index);
    const QModelIndex below = m_outline->indexBelow(index);
    state.nextRowSelected = below.isValid() && selection && selection->isSelected(below);
    state.rowBeforeGroupRow = below.isValid() && filesModel() && filesModel()->kindOf(below) == Kind::Group;
    state.emphasized = m_outline->hasFocus();
    return state;
}

// Anything that is not a group falls through to the document-types header, including the empty
// OutlineItem used when there is no files model.
AppDependenceHeaderCellView::Content AppDependenciesCellDelegate::headerContent(const QModelIndex& index) const {
    const OutlineItem item = filesModel() ? filesModel()->itemForIndex(index) : OutlineItem();
    const bool expanded = m_outline->isExpanded(index);
    if (auto* group = std::get_if<std::shared_ptr<AppDependencyGroup>>(&item))
        return AppDependenceHeaderCellView::contentForGroup(**group, expanded);
    return AppDependenceHeaderCellView::contentForFileTypesHeader(expanded);
}

// A row that holds no found item gets default Content, with tickerHidden true, so placePathTicker
// hides the label for it.
AppDependenceCellView::Content AppDependenciesCellDelegate::itemContent(const QModelIndex& index) const {
    const OutlineItem item = filesModel() ? filesModel()->itemForIndex(index) : OutlineItem();
    auto* depItem = std::get_if<std::shared_ptr<AppDependencyItem>>(&item);
    if (!depItem) return {};
    return AppDependenceCellView::contentForItem(**depItem, m_outline->isExpanded(index));
}

AppDependenceExtCellView::Content AppDependenciesCellDelegate::extContent(const QModelIndex& index) const {
    const OutlineItem item = filesModel() ? filesModel()->itemForIndex(index) : OutlineItem();
    auto* type = std::get_if<AppItemSupportedFileType::Ptr>(&item);
    if (!type) return {};
    return AppDependenceExtCellView::contentForFileType(**type);
}

// The icon is looked up once per entry object and kept in m_icons until clearIcons. An entry with
// an empty URL is given a made-up file path so that iconForPath still gets a name. Nested rows
// never show an open button or a path.
TreeItemCellView::Content AppDependenciesCellDelegate::treeItemContent(const QModelIndex& index) const {
    const OutlineItem item = filesModel() ? filesModel()->itemForIndex(index) : OutlineItem();
    auto* entry = std::get_if<std::shared_ptr<const SimpleFileTreeItem>>(&item);
    if (!entry) return {};
    TreeItemCellView::Content c;
    const std::string path = (*entry)->buildURL();
    auto it = m_icons.find(entry->get());
    if (it == m_icons.end()) it = m_icons.emplace(entry->get(), iconForPath(path.empty() ? "/NonExistent.File" : path)).first;
    c.icon = it->second;
    c.name = QString::fromStdString((*entry)->name());
    c.isAlias = (*entry)->isAlias();
    // The files panel's nested rows are information only.
    c.openButtonHidden = true;
    c.tickerHidden = true;
    return c;
}

// Background first, then the cell on top of it. save/restore keeps the cells' pen, brush and font
// changes out of later rows. Kind::None draws nothing.
void AppDependenciesCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const Kind kind = filesModel() ? filesModel()->kindOf(index) : Kind::None;
    const QRect row = option.rect;
    const auto state = rowState(index);
    const bool hovered = isHovered(index);
    painter->save();
    switch (kind) {
        case Kind::Group:
            AppDependenceRowViews::drawHeaderRow(*painter, row, state);
            m_headerCell.paint(*painter, row, headerContent(index), hovered || isPopoverShownForRow(index));
            break;
        case Kind::FileTypesGroup: {
            AppDependenceRowViews::drawExtRow(*painter, row, state);
            // The document-types header has no question button of its own.
            m_headerCell.paint(*painter, row, headerContent(index), false);
            break;
        }
        // The first icon drawn for an item key is kept and reused on every later draw, even if the
        // item's content gives a new icon, until clearIcons.
        case Kind::Item: {
            AppDependenceRowViews::drawItemRow(*painter, row, state);
            auto content = itemContent(index);
            const OutlineItem item = filesModel()->itemForIndex(index);
            const void* key = outlineItemKey(item);
            auto it = m_icons.find(key);
            if (it == m_icons.end()) it = m_icons.emplace(key, content.icon).first;
            content.icon = it->second;
            // The scrolling label shows this row's path over it.
            content.tickerOverlaid =
                m_pathTicker && !m_pathTicker->isHidden() && QModelIndex(m_pathTickerRow) == index;
            m_itemCell.paint(*painter, row, content, hovered);
            break;
        }
        case Kind::FileType:
            AppDependenceRowViews::drawExtRow(*painter, row, state);
            m_extCell.paint(*painter, row, extContent(index), hovered);
            break;
        case Kind::TreeItem: {
            AppDependenceRowViews::drawItemRow(*painter, row, state);
            m_treeItemCell.paint(*painter, row, treeItemContent(index), hovered);
            break;
        }
        case Kind::None: break;
    }
    painter->restore();
}

// Rows always span the viewport's width. The height comes from the model's SizeHintRole; with no
// value there, toSize gives an invalid QSize and the height is -1.
QSize AppDependenciesCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const QSize hint = index.data(Qt::SizeHintRole).toSize();
    return QSize(m_outline->viewport()->width(), hint.height());
}

// Returns an empty rect for a part that a row kind does not have. An item's expand frame is empty
// while its expand button is hidden. The open button's frame is returned whether or not the button
// shows; act checks that separately.
QRect AppDependenciesCellDelegate::frameOfPart(const QModelIndex& index, Part part) const {
    const QRect row = rowRect(index);
    if (!row.isValid() || !filesModel()) return {};
    switch (filesModel()->kindOf(index)) {
        case Kind::Group: {
            const auto content = headerContent(index);
            const auto f = m_headerCell.frames(row, content);
            if (part == Part::Checkbox) return f.checkbox;
            if (part == Part::ExpandButton) return f.expandButton;
            if (part == Part::QuestionButton) return f.questionButton;
            return {};
        }
        case Kind::FileTypesGroup: {
            const auto f = m_headerCell.frames(row, headerContent(index));
            return part == Part::ExpandButton ? f.expandButton : QRect();
        }
        case Kind::Item: {
            const auto content = itemContent(index);
            const auto f = m_itemCell.frames(row, content);
            if (part == Part::Checkbox) return f.checkbox;
            if (part == Part::ExpandButton) return content.expandHidden ? QRect() : f.expandButton;
            if (part == Part::OpenButton) return f.openButton;
            return {};
        }
        // Only document-type rows have a question button here; the document-types header's frame
        // is never given out.
        case Kind::FileType: return part == Part::QuestionButton ? m_extCell.frames(row).questionButton : QRect();
        default: return {};
    }
}

// Tries parts in a fixed order, so where enlarged frames overlap the check box wins, then expand,
// open and question.
AppDependenciesCellDelegate::Part AppDependenciesCellDelegate::partAt(const QModelIndex& index,
                                                                      const QPoint& viewportPoint) const {
    for (Part part : {Part::Checkbox, Part::ExpandButton, Part::OpenButton, Part::QuestionButton}) {
        // Slightly larger targets than the images.
        const QRect frame = frameOfPart(index, part).adjusted(-3, -3, 3, 3);
        if (frame.isValid() && frame.contains(viewportPoint)) return part;
    }
    return Part::None;
}

// Checks again, at click time, that the part is live for the row: a check box must be enabled, and
// the open button must be showable. Passing true for the pointer leaves only the Dock-icon case to
// refuse. A missing handler quietly drops the click.
void AppDependenciesCellDelegate::act(const QModelIndex& index, Part part) {
    if (!index.isValid() || !filesModel()) return;
    const Kind kind = filesModel()->kindOf(index);
    switch (part) {
        case Part::Checkbox:
            if (kind == Kind::Group) {
                const auto content = headerContent(index);
                if (content.checkboxEnabled && m_handler) m_handler->checkboxPressedForFolderItem(index);
            } else if (kind == Kind::Item) {
                if (itemContent(index).checkboxEnabled && m_handler) m_handler->checkboxPressedForDepItem(index);
            }
            break;
        // Sent to the outline for any kind; partAt only yields it where a frame exists.
        case Part::ExpandButton: m_outline->expandButtonPressed(index); break;
        case Part::OpenButton:
            // Shown only under the pointer, and never on a Dock icon.
            if (kind == Kind::Item && AppDependenceCellView::isOpenButtonShown(itemContent(index), true) && m_handler)
                m_handler->openFolderButtonPressed(index);
            break;
        case Part::QuestionButton:
            // Only a group gets a popover; a question click on the document-types header does
            // nothing.
            if (kind == Kind::Group) showPopoverForRow(index);
            if (kind == Kind::FileType && AppDependenceExtCellView::isQuestionButtonShown(extContent(index), true) &&
                m_handler)
                m_handler->questionExtensionButtonPressed(index, frameOfPart(index, Part::QuestionButton));
            break;
        case Part::None: break;
    }
}

void AppDependenciesCellDelegate::clickPart(const QModelIndex& index, Part part) { act(index, part); }

// A group shows its tooltip over any part, a found item its open tooltip over the open button and
// its name elsewhere, and a document type only over its question button. With no tip, the base
// class answers; otherwise the tooltip is shown and the event is consumed.
bool AppDependenciesCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                            const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!event || !filesModel()) return false;
    QString tip;
    const Kind kind = filesModel()->kindOf(index);
    const Part part = partAt(index, event->pos());
    if (kind == Kind::Group) {
        tip = headerContent(index).toolTip;
    } else if (kind == Kind::Item) {
        const auto content = itemContent(index);
        tip = part == Part::OpenButton ? content.openToolTip : content.name;
    } else if (kind == Kind::FileType && part == Part::QuestionButton) {
        tip = AppDependenceExtCellView::questionButtonToolTip();
    }
    if (tip.isEmpty()) return QStyledItemDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

// --- the group's explanation ---

void AppDependenciesCellDelegate::showPopoverForRow(const QModelIndex& index) {
    // Rows of any other kind return before the current popover is touched. Each call makes a new
    // popover and drops the previous one.
    const OutlineItem item = filesModel() ? filesModel()->itemForIndex(index) : OutlineItem();
    std::string name;
    if (auto* group = std::get_if<std::shared_ptr<AppDependencyGroup>>(&item))
        name = (*group)->getName();
    else if (std::holds_alternative<std::shared_ptr<SupportedFileTypesGroup>>(item))
        name = std::string(SupportedFileTypesGroup::groupName());
    else
        return;
    m_popover = PopoverWithMessage::CreateWithMessage(name);
    // The popover remembers the item's key, not its index, so isPopoverShownForRow still finds the
    // right row after rows move.
    m_popoverKey = outlineItemKey(item);
    // The anchor is made once and reused. It ignores the mouse and takes the question button's
    // frame, so the popover points at that button.
    if (!m_popoverAnchor) m_popoverAnchor = new QWidget(m_outline->viewport());
    m_popoverAnchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_popoverAnchor->setGeometry(frameOfPart(index, Part::QuestionButton));
    m_popoverAnchor->show();
    // Its row's question button shows while it is open and goes with it.
    // (A handler, not an event filter of the delegate's: the delegate would
    // take the popover for an item editor and eat its Escape.)
    QPointer<CustomOutlineView> outline = m_outline;
    m_popover->setShownHandler([outline](bool) {
        if (outline) outline->viewport()->update();
    });
    m_popover->showRelativeToView(m_popoverAnchor);
    // Draws the question button at once, before the popover reports being shown.
    m_outline->viewport()->update();
}

// Null when no popover has been made yet.
QWidget* AppDependenciesCellDelegate::popover() const { return m_popover ? m_popover->popover() : nullptr; }

// True only while the popover widget exists and is visible, and the row holds the same object it
// was opened for.
bool AppDependenciesCellDelegate::isPopoverShownForRow(const QModelIndex& index) const {
    if (!m_popover || !m_popover->popover() || !m_popover->popover()->isVisible()) return false;
    return filesModel() && outlineItemKey(filesModel()->itemForIndex(index)) == m_popoverKey;
}
