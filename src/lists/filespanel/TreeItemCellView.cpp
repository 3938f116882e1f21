/*
 * Draws one nested file-tree row at a time from the Content it is given. frames() splits the row
 * into icon, alias badge, name, ticker and open-button rectangles, and paint() fills them. The
 * open button's place follows m_trailingToSuperView, and a change to it asks the owner to redraw
 * through needsDisplay. The app-dependence subclass keeps that distance in step with the panel's
 * tracker through a listener object that it detaches in its destructor.
 */
#include "lists/filespanel/TreeItemCellView.h"

#include <QFontMetrics>
#include <QPainter>

#include "lists/filespanel/AppDependenciesVC.h"
#include "lists/filespanel/PanelImages.h"
#include "strings/GeneralStringsLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/FontsFactory.h"

TreeItemCellView::TreeItemCellView(int leading) : m_leading(leading) {}

QColor TreeItemCellView::textColor() { return QColor(94, 97, 103); }

QString TreeItemCellView::openButtonToolTip() {
    return QString::fromStdString(GeneralStringsLocalizable::revealInFinderButtonToolTip());
}

void TreeItemCellView::setTrailingToSuperView(double value) {
    // Equal values return early, so a tracker repeating its value causes no redraw; needsDisplay
    // may be unset, hence the check.
    if (value == m_trailingToSuperView) return;
    m_trailingToSuperView = value;
    if (needsDisplay) needsDisplay();
}

TreeItemCellView::Frames TreeItemCellView::frames(const QRect& row) const {
    Frames f;
    const int h = row.height();
    f.icon = QRect(row.left() + m_leading, row.top() + (h - kIconSize) / 2, kIconSize, kIconSize);
    // The badge is 8 by 8 at the icon's bottom-left corner: bottom() - 7 puts its last row on the
    // icon's last row.
    f.aliasBadge = QRect(f.icon.left(), f.icon.bottom() - 7, 8, 8);
    // QRect::right() is left + width - 1, so right() + 1 is the row's outer edge and the button
    // ends the truncated trailing distance inside it; for a row 300 wide from x 0 with trailing 24
    // the button's left is 300 - 24 - 16 = 260.
    f.openButton = QRect(row.right() + 1 - int(m_trailingToSuperView) - kOpenButtonSize,
                         row.top() + (h - kOpenButtonSize) / 2, kOpenButtonSize, kOpenButtonSize);
    const int nameLeft = f.icon.right() + 5;
    // The text runs from 5 past the icon to 8 before the button; with leading 108 and the row
    // above, nameLeft is 129 and textRight 252, so the width is 123, the name gets 123 * 2 / 5 =
    // 49 and the ticker 252 - 177 - 8 = 67 after an 8 pixel gap; max(0, ...) keeps narrow rows
    // from negative widths.
    const int textRight = f.openButton.left() - 8;
    const int textWidth = std::max(0, textRight - nameLeft);
    f.name = QRect(nameLeft, row.top(), textWidth * 2 / 5, h);
    f.ticker = QRect(f.name.right() + 8, row.top(), std::max(0, textRight - f.name.right() - 8), h);
    return f;
}

void TreeItemCellView::paint(QPainter& painter, const QRect& row, const Content& content, bool mouseOverRow) const {
    Frames f = frames(row);
    // Without a ticker the name takes the whole width.
    if (content.tickerHidden) f.name.setRight(f.ticker.right());
    // Saved and restored so the font, pen and clip changes do not leak into the caller's painter.
    painter.save();
    if (!content.icon.isNull()) content.icon.paint(&painter, f.icon);
    if (content.isAlias) drawPanelImage(painter, f.aliasBadge, "alias_badge");
    const QFont font = openSansWithSize(12);
    painter.setFont(font);
    painter.setPen(textColor());
    const QFontMetrics metrics(font);
    // Middle elision keeps both the start and the extension of a long name visible.
    painter.drawText(f.name, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(content.name, Qt::ElideMiddle, f.name.width()));
    if (!content.tickerHidden) {
        painter.setFont(openSansWithSize(11));
        painter.setPen(QColor(131, 138, 145));
        const QFontMetrics tickerMetrics(painter.font());
        // Left elision keeps the end of the ticker text, cutting its beginning instead.
        painter.drawText(f.ticker, Qt::AlignLeft | Qt::AlignVCenter,
                         tickerMetrics.elidedText(content.tickerText, Qt::ElideLeft, f.ticker.width()));
    }
    if (isOpenButtonShown(content, mouseOverRow)) drawPanelImage(painter, f.openButton, "show_in_finder_arrow");
    painter.restore();
}

class AppDependenceTreeItemCellView::TrackerListener : public ValueTrackerListener {
public:
    explicit TrackerListener(AppDependenceTreeItemCellView* cell) : m_cell(cell) {}
    void onValueTrackerDidChangeValue(ValueTracker&, double value) override {
        // After the cell's destructor has cleared m_cell, a late tracker callback does nothing.
        if (m_cell) m_cell->onValueTrackerDidChangeValue(value);
    }
    AppDependenceTreeItemCellView* m_cell;
};

AppDependenceTreeItemCellView::AppDependenceTreeItemCellView() : TreeItemCellView(108) {}

AppDependenceTreeItemCellView::~AppDependenceTreeItemCellView() {
    // The listener is shared with the tracker and can outlive the cell, so its back-pointer is
    // cleared here.
    if (m_trackerListener) m_trackerListener->m_cell = nullptr;
}

void AppDependenceTreeItemCellView::awakeFromNib() {
    // A second call returns here, so the cell never registers twice.
    if (m_trackerListener) return;
    m_trackerListener = std::make_shared<TrackerListener>(this);
    AppDependenciesVC::openButtonTrailingToCellTracker()->registerListener(m_trackerListener);
}
