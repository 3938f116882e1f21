/*
 * Paints the rows of the application-dependencies outline without child widgets: each cell type
 * turns a model object into a Content value, computes Frames for a row rectangle, and paints from
 * the two. Group headers, found items and document types each have a cell, and the row helpers
 * paint the backgrounds and separators under them. Two process-wide trackers on AppDependenciesVC
 * tie the cells together: painting a size label publishes its width, and item cells turn that
 * width into the open buttons' distance from the right edge and publish it.
 * OpenButtonColumnFollower keeps the latest distance and asks for a repaint.
 */
#include "lists/filespanel/AppDependenceCellViews.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "catalogue/SupportedFileTypesGroup.h"
#include "lists/filespanel/AppDependenciesVC.h"
#include "lists/filespanel/PanelImages.h"
#include "foundation/FileItem.h"
#include "foundation/StringUtils.h"
#include "foundation/ValueTracker.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "platform/Root.h"
#include "lists/filespanel/AppDependenciesOutlineModel.h"
#include "strings/AppDependenciesLocalizable.h"
#include "strings/AppModelLocalizable.h"
#include "strings/GeneralStringsLocalizable.h"
#include "ui-kit/AttributedTextLayout.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/TagoraBridge.h"
#include "ui-kit/TagoraBridgePredefined.h"

namespace {

QColor grey() { return QColor(131, 138, 145); }

QString elided(const QFont& font, const QString& text, Qt::TextElideMode mode, int width) {
    return QFontMetrics(font).elidedText(text, mode, std::max(0, width));
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A tracker listener that forwards to a cell while the cell lives.
template <typename Cell>
class Forwarder : public ValueTrackerListener {
public:
    // Holds a raw cell pointer that the owning cell nulls in its destructor, so a tracker still
    // holding this listener afterwards calls nothing.
    Forwarder(Cell* cell, void (Cell::*method)(double)) : m_cell(cell), m_method(method) {}
    void onValueTrackerDidChangeValue(ValueTracker&, double value) override {
        if (m_cell) (m_cell->*m_method)(value);
    }
    Cell* m_cell;
    void (Cell::*m_method)(double);
};

}  // namespace

// --- shared parts ---

void cellpaint::checkbox(QPainter& painter, const QRect& rect, int64_t state, bool enabled) {
    // 1 picks checkbox1, -1 picks checkbox2, and every other value picks checkbox0.
    const char* name = state == 1 ? "checkbox1" : state == -1 ? "checkbox2" : "checkbox0";
    // save and restore keep the 0.5 opacity from reaching later drawing.
    painter.save();
    if (!enabled) painter.setOpacity(0.5);
    drawPanelImage(painter, rect, name);
    painter.restore();
}

void cellpaint::expandButton(QPainter& painter, const QRect& rect, bool on, bool enabled) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(120, 126, 138), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    if (!enabled) painter.setOpacity(0.5);
    const QPointF c = QRectF(rect).center();
    QPainterPath path;
    // Open: a chevron 8 wide and 4 tall pointing down around the centre; closed: the same shape
    // pointing right.
    if (on) {
        path.moveTo(c.x() - 4, c.y() - 2);
        path.lineTo(c.x(), c.y() + 2);
        path.lineTo(c.x() + 4, c.y() - 2);
    } else {
        path.moveTo(c.x() - 2, c.y() - 4);
        path.lineTo(c.x() + 2, c.y());
        path.lineTo(c.x() - 2, c.y() + 4);
    }
    painter.drawPath(path);
    painter.restore();
}

void cellpaint::progressIndicator(QPainter& painter, const QRect& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect).center();
    const double r = std::min(rect.width(), rect.height()) / 2.0 - 1;
    // Eight spokes 45° apart, each running from 45% of the radius to the edge, with opacity rising
    // from 0.25 to 0.88 around the circle. Each call draws one still frame.
    for (int i = 0; i < 8; ++i) {
        QColor colour(120, 126, 138);
        colour.setAlphaF(0.25f + 0.09f * float(i));
        painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
        const double a = i * 3.14159265 / 4;
        painter.drawLine(QPointF(c.x() + std::cos(a) * r * 0.45, c.y() + std::sin(a) * r * 0.45),
                         QPointF(c.x() + std::cos(a) * r, c.y() + std::sin(a) * r));
    }
    painter.restore();
}

// --- the open buttons' column ---

class OpenButtonColumnFollower::TrackerListener : public Forwarder<OpenButtonColumnFollower> {
    using Forwarder::Forwarder;
};

OpenButtonColumnFollower::OpenButtonColumnFollower() = default;

OpenButtonColumnFollower::~OpenButtonColumnFollower() {
    // Detaches the shared listener, so later tracker calls reach no freed cell.
    if (m_trackerListener) m_trackerListener->m_cell = nullptr;
}

void OpenButtonColumnFollower::awakeFromNib() {
    // Registers once per follower; repeated calls are ignored.
    if (m_trackerListener) return;
    m_trackerListener = std::make_shared<TrackerListener>(this, &OpenButtonColumnFollower::onValueTrackerDidChangeValue);
    AppDependenciesVC::openButtonTrailingToCellTracker()->registerListener(m_trackerListener);
}

void OpenButtonColumnFollower::onValueTrackerDidChangeValue(double value) {
    // An unchanged distance causes no repaint, and with no needsDisplay callback the value is only
    // stored.
    if (value == m_questionTrailing) return;
    m_questionTrailing = value;
    if (needsDisplay) needsDisplay();
}

// --- group header ---

AppDependenceHeaderCellView::Content AppDependenceHeaderCellView::contentForGroup(const AppDependencyGroup& group,
                                                                                   bool expanded) {
    Content c;
    c.name = qs(group.localizedName());
    c.toolTip = qs(AppModelLocalizable::localizedDependenciesGroupDescriptionForType(group.getType()));
    // The executables are the application itself: no count. An item whose
    // size is still being measured counts as the one file or folder it is, so
    // the count never reads 0 while the group holds files.
    if (group.getType() != 0) {
        int64_t files = group.getCountOfFiles();
        int64_t folders = group.getCountOfFolders();
        // Counts of 2 files and 0 folders, plus one folder item whose size is still pending, read
        // as 2 files and 1 folder.
        group.iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& item) {
            const auto& file = item->getFileItem();
            if (!file || !item->isNeedCalculateSize()) return;
            ++(file->isDir() ? folders : files);
        });
        c.info = qs(AppDependenciesLocalizable::groupItemsSummaryForFilesCountFoldersCount(files, folders));
    }
    // Passed on to the checkbox painter, which picks its image from this value.
    c.checkState = group.getRemoveState();
    c.checkboxEnabled = group.isCanChangeSelection();
    c.expandOn = expanded;
    return c;
}

// Header for the document-types section: it has no checkbox, and its name moves into the
// checkbox's place.
AppDependenceHeaderCellView::Content AppDependenceHeaderCellView::contentForFileTypesHeader(bool expanded) {
    Content c;
    c.name = qs(SupportedFileTypesGroup::localizedGroupName());
    c.checkboxHidden = true;
    c.nameNearExpandButton = true;
    c.expandOn = expanded;
    return c;
}

AppDependenceHeaderCellView::Frames AppDependenceHeaderCellView::frames(const QRect& row, const Content& content) const {
    Frames f;
    const int h = row.height();
    f.expandButton = QRect(row.left() + 8, row.top() + (h - 12) / 2, 12, 12);
    f.checkbox = QRect(row.left() + 28, row.top() + (h - 14) / 2, 14, 14);
    // Placed from the right by the current trailing distance; row.right()+1 is the row's exclusive
    // right edge.
    f.questionButton = QRect(row.right() + 1 - int(questionButtonTrailingToSuperView()) - kQuestionButtonSize,
                             row.top() + (h - kQuestionButtonSize) / 2, kQuestionButtonSize, kQuestionButtonSize);
    // The document-types header starts its name at the checkbox's left edge; other headers start
    // it 9 after the checkbox's last pixel.
    const int nameLeft = content.nameNearExpandButton ? f.checkbox.left() : f.checkbox.right() + 9;
    const int right = f.questionButton.left() - 8;
    const QFont nameFont = openSansSemiboldWithSize(13);
    // The name is as wide as its text plus 1, capped by the space left before the question button,
    // so the info follows the name rather than a fixed column.
    const int nameWidth = std::min(QFontMetrics(nameFont).horizontalAdvance(content.name) + 1, std::max(0, right - nameLeft));
    f.name = QRect(nameLeft, row.top(), nameWidth, h);
    // Starting 9 after the name's last pixel leaves an 8-pixel gap, and the info takes whatever
    // remains up to 8 before the question button.
    f.info = QRect(f.name.right() + 9, row.top(), std::max(0, right - f.name.right() - 9), h);
    return f;
}

void AppDependenceHeaderCellView::paint(QPainter& painter, const QRect& row, const Content& content,
                                        bool questionShown) const {
    const Frames f = frames(row, content);
    painter.save();
    cellpaint::expandButton(painter, f.expandButton, content.expandOn, true);
    // A hidden checkbox keeps its frame; only the painting is skipped.
    if (!content.checkboxHidden) cellpaint::checkbox(painter, f.checkbox, content.checkState, content.checkboxEnabled);
    const QFont nameFont = openSansSemiboldWithSize(13);
    painter.setFont(nameFont);
    painter.setPen(commonTextColor().toQColor());
    painter.drawText(f.name, Qt::AlignLeft | Qt::AlignVCenter, elided(nameFont, content.name, Qt::ElideRight, f.name.width()));
    if (!content.info.isEmpty()) {
        const QFont infoFont = openSansWithSize(12);
        painter.setFont(infoFont);
        painter.setPen(grey());
        painter.drawText(f.info, Qt::AlignLeft | Qt::AlignVCenter, elided(infoFont, content.info, Qt::ElideRight, f.info.width()));
    }
    // Whether the question button shows is decided by the caller.
    if (questionShown) drawPanelImage(painter, f.questionButton, "question_button");
    painter.restore();
}

// --- found item ---

class AppDependenceCellView::TrackerListener : public Forwarder<AppDependenceCellView> {
    using Forwarder::Forwarder;
};

AppDependenceCellView::AppDependenceCellView() = default;

AppDependenceCellView::~AppDependenceCellView() {
    if (m_trackerListener) m_trackerListener->m_cell = nullptr;
}

void AppDependenceCellView::awakeFromNib() {
    if (m_trackerListener) return;
    m_trackerListener = std::make_shared<TrackerListener>(this, &AppDependenceCellView::onSizeLabelMaxWidthDidChange);
    // Every item cell listens for the widest size label, so any cell's painting can widen the
    // open-button column.
    AppDependenciesVC::sizeLabelMaxWidthTracker()->registerListener(m_trackerListener);
    // The layout publishes where the open buttons stand.
    AppDependenciesVC::openButtonTrailingToCellTracker()->updateValue(m_openTrailing);
}

void AppDependenceCellView::onSizeLabelMaxWidthDidChange(double width) {
    // The open button's distance from the right edge is the gap to the size label, plus the widest
    // size label, plus the label's own right margin; a width of 60 gives 60 plus those two
    // constants.
    const double t = kOpenButtonTrailingToSizeLabel + width + kSizeLabelTrailingToSuperView;
    // The distance only grows: a narrower label never pulls the column back, so the buttons stay
    // lined up with the widest label seen.
    if (t <= m_openTrailing) return;
    m_openTrailing = t;
    AppDependenciesVC::openButtonTrailingToCellTracker()->updateValue(m_openTrailing);
    if (needsDisplay) needsDisplay();
}

AppDependenceCellView::Content AppDependenceCellView::contentForItem(const AppDependencyItem& item, bool expanded) {
    Content c;
    c.name = qs(item.getName());
    c.icon = iconForWorkspaceIcon(item.getIcon());
    c.checkboxEnabled = item.isCanChangeSelection();
    c.checked = item.isSelectedForRemove();
    const int64_t inside = AppDependenciesOutlineModel::countOfSubItems(item);
    // Items with no sub-items hide the expand button and never show it open.
    c.expandHidden = inside < 1;
    c.expandEnabled = inside > 0;
    c.expandOn = expanded && inside > 0;
    c.openToolTip = qs(AppDependenciesLocalizable::itemCellOpenToolTip());
    c.openImage = "show_in_finder_arrow";
    c.openAlternateImage = "show_in_finder_arrow_click";
    c.depType = item.getType();
    // Only type 0 items get a path line and a size; other types return here, and type 2 swaps the
    // open arrow for a question button without a tooltip.
    if (c.depType != 0) {
        if (c.depType == 2) {
            c.openToolTip.clear();
            c.openImage = "question_button";
            c.openAlternateImage = "question_button_click";
        }
        return c;
    }
    const std::string path = item.getPath();
    const auto slash = path.rfind('/');
    // The path line is the parent folder: "/a/b" gives "/a", "/b" gives "/", and a path without a
    // slash gives an empty line.
    c.tickerText = qs(slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash));
    c.tickerHidden = false;
    // While the size is being calculated, the spinner takes the size's place and the size stays
    // hidden.
    if (item.isSizeCalculating()) {
        c.progressAnimating = true;
    } else {
        // A size not known yet (still waiting for its turn) shows no number.
        c.sizeHidden = false;
        if (!item.isNeedCalculateSize()) c.sizeText = qs(convertToStringFromFileSize(item.getSize()));
    }
    return c;
}

int AppDependenceCellView::sizeLabelWidth(const QString& sizeText) {
    // No text means no width, so the size frame collapses to zero width at the right margin.
    if (sizeText.isEmpty()) return 0;
    return QFontMetrics(openSansWithSize(12)).horizontalAdvance(sizeText) + 1;
}

AppDependenceCellView::Frames AppDependenceCellView::frames(const QRect& row, const Content& content) const {
    Frames f;
    const int h = row.height();
    f.expandButton = QRect(row.left() + 28, row.top() + (h - 12) / 2, 12, 12);
    f.checkbox = QRect(row.left() + 46, row.top() + (h - 14) / 2, 14, 14);
    f.icon = QRect(row.left() + 68, row.top() + (h - kIconSize) / 2, kIconSize, kIconSize);
    const int sizeWidth = sizeLabelWidth(content.sizeText);
    f.sizeLabel = QRect(row.right() + 1 - int(kSizeLabelTrailingToSuperView) - sizeWidth, row.top(), sizeWidth, h);
    // The 16-point spinner stands at the same right margin as the size text.
    f.progressIndicator =
        QRect(row.right() + 1 - int(kSizeLabelTrailingToSuperView) - 16, row.top() + (h - 16) / 2, 16, 16);
    // The open button follows the shared trailing distance, not this row's own size label.
    f.openButton = QRect(row.right() + 1 - int(m_openTrailing) - kOpenButtonSize, row.top() + (h - kOpenButtonSize) / 2,
                         kOpenButtonSize, kOpenButtonSize);
    const int textRight = f.openButton.left() - 8;
    const int textWidth = std::max(0, textRight - (row.left() + kNameLeading));
    if (content.tickerHidden) {
        f.name = QRect(row.left() + kNameLeading, row.top(), textWidth, h);
    } else {
        f.name = QRect(row.left() + kNameLeading, row.top() + 5, textWidth, 18);
        f.ticker = QRect(row.left() + kNameLeading, row.top() + 23, textWidth, 15);
    }
    return f;
}

void AppDependenceCellView::paint(QPainter& painter, const QRect& row, const Content& content, bool mouseOverRow) const {
    const Frames f = frames(row, content);
    painter.save();
    if (!content.expandHidden) cellpaint::expandButton(painter, f.expandButton, content.expandOn, content.expandEnabled);
    cellpaint::checkbox(painter, f.checkbox, content.checked ? 1 : 0, content.checkboxEnabled);
    if (!content.icon.isNull()) content.icon.paint(&painter, f.icon);
    const QFont nameFont = openSansWithSize(13);
    painter.setFont(nameFont);
    painter.setPen(commonTextColor().toQColor());
    // Middle elision keeps both the start and the end of long names.
    painter.drawText(f.name, Qt::AlignLeft | Qt::AlignVCenter, elided(nameFont, content.name, Qt::ElideMiddle, f.name.width()));
    // A path line marked as overlaid is not drawn here.
    if (!content.tickerHidden && !content.tickerOverlaid) {
        const QFont tickerFont = openSansWithSize(11);
        painter.setFont(tickerFont);
        painter.setPen(grey());
        // Left elision keeps the end of the path, the folders nearest the item.
        painter.drawText(f.ticker, Qt::AlignLeft | Qt::AlignVCenter,
                         elided(tickerFont, content.tickerText, Qt::ElideLeft, f.ticker.width()));
    }
    if (content.progressAnimating) {
        cellpaint::progressIndicator(painter, f.progressIndicator);
    } else if (!content.sizeHidden && !content.sizeText.isEmpty()) {
        painter.setFont(openSansWithSize(12));
        painter.setPen(commonTextColor().toQColor());
        painter.drawText(f.sizeLabel, Qt::AlignRight | Qt::AlignVCenter, content.sizeText);
        // Each painted size publishes its width to the tracker that item cells listen to, which
        // can move the open-button column for every row.
        AppDependenciesVC::sizeLabelMaxWidthTracker()->updateValue(f.sizeLabel.width());
    }
    if (isOpenButtonShown(content, mouseOverRow)) drawPanelImage(painter, f.openButton, content.openImage);
    painter.restore();
}

// --- document type ---

QString AppDependenceExtCellView::questionButtonToolTip() {
    return qs(AppDependenciesLocalizable::searchDocumentsByTypeButtonToolTip());
}

std::string AppDependenceExtCellView::taggedTextForFileType(const AppItemSupportedFileType& type) {
    std::string extensions;
    // Joins the extensions as "txt, .md"; the first dot comes from the text below, giving "
    // (<b>.txt, .md</b>)" after prepareString.
    for (const auto& extension : type.getExtensions()) {
        if (!extensions.empty()) extensions += ", .";
        extensions += extension;
    }
    return TagoraBridge::prepareString(type.getDescription()) + " (<b>." + TagoraBridge::prepareString(extensions) +
           "</b>)";
}

AppDependenceExtCellView::Content AppDependenceExtCellView::contentForFileType(const AppItemSupportedFileType& type) {
    Content c;
    c.text = TagoraBridgePredefined::supportedDocumentTypesNameStyle()->convertString(taggedTextForFileType(type));
    // The type's own icon is used only when it reports at least one available size; otherwise the
    // generic document icon is used.
    if (type.getIconPath()) {
        QIcon own(QString::fromStdString(platform::toPhysical(*type.getIconPath())));
        if (!own.availableSizes().isEmpty()) c.icon = own;
    }
    if (c.icon.isNull()) c.icon = iconForWorkspaceIcon({platform::WorkspaceIcon::Kind::Document, {}, {}});
    c.extensions = type.getExtensions();
    return c;
}

bool AppDependenceExtCellView::isQuestionButtonShown(const Content& content, bool mouseOverRow) {
    // Shown only under the mouse, and never for a type with no extensions or with "*" among them.
    if (!mouseOverRow || content.extensions.empty()) return false;
    return std::find(content.extensions.begin(), content.extensions.end(), "*") == content.extensions.end();
}

AppDependenceExtCellView::Frames AppDependenceExtCellView::frames(const QRect& row) const {
    Frames f;
    const int h = row.height();
    f.icon = QRect(row.left() + 72, row.top() + (h - kIconSize) / 2, kIconSize, kIconSize);
    // A 16-point question button, placed from the right by the shared trailing distance.
    f.questionButton = QRect(row.right() + 1 - int(questionButtonTrailingToSuperView()) - 16, row.top() + (h - 16) / 2, 16, 16);
    f.text = QRect(AppDependenceCellView::kNameLeading + row.left(), row.top(),
                   std::max(0, f.questionButton.left() - 8 - (row.left() + AppDependenceCellView::kNameLeading)), h);
    return f;
}

void AppDependenceExtCellView::paint(QPainter& painter, const QRect& row, const Content& content,
                                     bool mouseOverRow) const {
    const Frames f = frames(row);
    painter.save();
    if (!content.icon.isNull()) content.icon.paint(&painter, f.icon);
    // The clip keeps the laid-out text out of the question button's space; the text is centred
    // vertically by its measured height.
    painter.setClipRect(f.text);
    AttributedTextLayout layout(content.text, f.text.width());
    layout.draw(painter, QPointF(f.text.left(), f.text.top() + (f.text.height() - layout.size().height()) / 2));
    // Clipping is turned off before the question button so that the button is drawn whole.
    painter.setClipping(false);
    if (isQuestionButtonShown(content, mouseOverRow)) drawPanelImage(painter, f.questionButton, "question_button");
    painter.restore();
}

// --- rows ---

namespace {
void separator(QPainter& painter, const QRect& row, const QColor& colour) {
    // A 1-pixel line on the row's last pixel row.
    painter.fillRect(QRect(row.left(), row.bottom(), row.width(), 1), colour);
}
}  // namespace

void AppDependenceRowViews::drawHeaderRow(QPainter& painter, const QRect& row, const RowState& state) {
    painter.fillRect(row, dependenciesGroupCellColor().toQColor());
    if (state.selected) painter.fillRect(row, dependenciesSelectedCellColor().toQColor());
    // The border colour is used when this row or the next is selected, so a selection gets an edge
    // at its top and its bottom.
    separator(painter, row,
              (state.selected || state.nextRowSelected ? appsListSelectedCellBordersColor()
                                                       : appsListTableHeaderBottomSeparatorColor())
                  .toQColor());
}

void AppDependenceRowViews::drawItemRow(QPainter& painter, const QRect& row, const RowState& state) {
    painter.fillRect(row, dependenciesCellColor().toQColor());
    if (state.selected) painter.fillRect(row, dependenciesSelectedCellColor().toQColor());
    // This row or the next being selected comes first, then the row just before a group header,
    // and otherwise the normal item separator.
    const Color colour = state.selected || state.nextRowSelected ? appsListSelectedCellBordersColor()
                         : state.rowBeforeGroupRow               ? appsListTableHeaderTopSeparatorColor()
                                                                 : dependenciesCellSeparatorColor();
    separator(painter, row, colour.toQColor());
}

void AppDependenceRowViews::drawExtRow(QPainter& painter, const QRect& row, const RowState& state) {
    painter.fillRect(row, QColor(234, 235, 241));
    if (!state.selected) return;
    // The selected fill leaves the last pixel row in the base colour; emphasis adds 1-pixel
    // borders at the top and bottom.
    painter.fillRect(QRect(row.left(), row.top(), row.width(), row.height() - 1),
                     dependenciesSelectedCellColor().toQColor());
    if (state.emphasized) {
        const QColor border = appsListExtensionSelectedBordersColor().toQColor();
        painter.fillRect(QRect(row.left(), row.top(), row.width(), 1), border);
        painter.fillRect(QRect(row.left(), row.bottom(), row.width(), 1), border);
    }
}
