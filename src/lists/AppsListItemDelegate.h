#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>
#include <map>
#include <utility>

#include "catalogue/AppsContainer.h"

class AppsListOutlineView;

// Paints the rows of the applications list, without a widget per row: a
// section row shows its name; an entry row its icon, name and size (each
// only when it has one), and a bottom separator whose colour tells whether
// a section row follows.
class AppsListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSectionRowHeight = 30;
    static constexpr int kEntryRowHeight = 62;
    static constexpr int kIconSize = 32;

    explicit AppsListItemDelegate(AppsListOutlineView* outlineView);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The entry's icon at the row's size; null when it has none. Made once per icon.
    QPixmap iconPixmap(const AppIcon& icon) const;

private:
    void paintSection(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintEntry(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    AppsListOutlineView* m_outlineView;
    mutable std::map<std::pair<int, std::string>, QPixmap> m_icons;
};
