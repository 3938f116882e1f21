#pragma once

#include <QFontMetrics>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "leftovers/AppsContainer.h"

class AppsListOutlineView;
class AppsListRowContext;
class ValueTracker;

// Paints the rows of the applications list, without a widget per row. A
// section row: its name on the section colour. An entry row: the icon (44
// points on the applications screen, 30 on the remains screen), the name
// with the "New" badge, the date of last use, the "Uninstall" button on the
// one-click entry's row, the size (a spinner while it is not known) in a
// column that only grows, and the three-state check box. The backgrounds,
// the selection and the one-point separators follow the list's palette.
class AppsListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSectionRowHeight = 30;
    static constexpr int kEntryRowHeight = 62;
    static constexpr int kApplicationIconSize = 44;
    static constexpr int kRemainsIconSize = 30;
    static constexpr int kCheckboxSide = 14;

    explicit AppsListItemDelegate(AppsListOutlineView* outlineView);
    ~AppsListItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the pieces of an entry row go, in viewport coordinates.
    struct EntryLayout {
        QRect icon, name, date, badge, uninstallButton, size, checkbox;
        QString dateText;  // the date of last use, shown when not empty
        bool hasDate = false, showsBadge = false, showsUninstallButton = false;
        bool showsCheckbox = false, checkboxEnabled = false, sizeKnown = false;
    };
    EntryLayout entryLayout(const QModelIndex& index) const;
    EntryLayout entryLayout(const QModelIndex& index, const QRect& row) const;

    // The check box as drawn: on or off, and the image it shows. A partly
    // ticked entry shows the mixed image; the box is on when the next click
    // unticks it, off when the next click ticks everything.
    struct CheckboxLook {
        bool on = false;
        const char* image = "checkbox0";
        // By the image's name: the same name may sit at different addresses.
        bool operator==(const CheckboxLook& other) const {
            return on == other.on && std::string_view(image) == std::string_view(other.image);
        }
    };
    static CheckboxLook checkboxLook(int64_t removeState, bool nextClickDeselects);
    CheckboxLook checkboxLookAtRow(const QModelIndex& index) const;

    // The entry's icon at a side; null when it has none. Made once per icon and side.
    QPixmap iconPixmap(const AppIcon& icon, int side) const;
    // The width every row gives its size text: the widest size text any
    // row has shown so far, shared by all lists and never shrinking.
    static std::shared_ptr<ValueTracker> sizeLabelMaxWidthTracker();

private:
    class WidthListener;

    void paintSection(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintEntry(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintSeparator(QPainter* painter, const QRect& row, const QColor& color) const;
    void paintUninstallButton(QPainter* painter, const QRect& frame, const QModelIndex& index) const;
    void paintSpinner(QPainter* painter, const QRect& frame) const;
    AppsContainerPtr entryAt(const QModelIndex& index) const;
    const AppsListRowContext& context() const;
    bool isNextRowSelected(const QModelIndex& index) const;
    int sizeTextWidth(const QString& text) const;
    QFontMetrics metrics(const QFont& font) const;
    const QPixmap& checkboxImage(const char* name) const;

    AppsListOutlineView* m_outlineView;
    mutable std::map<std::pair<int, std::pair<int, std::string>>, QPixmap> m_icons;
    mutable std::map<std::string, QPixmap> m_checkboxImages;
    std::shared_ptr<WidthListener> m_widthListener;
    QTimer* m_spinnerTimer;
};
