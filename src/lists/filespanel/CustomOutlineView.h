#pragma once

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeView>
#include <optional>

// The buttons an item delegate draws inside its cells: which one (0 none)
// lies at a viewport point of a row, and what a click on it does.
class CustomOutlineViewButtons {
public:
    virtual ~CustomOutlineViewButtons() = default;
    virtual int buttonAt(const QModelIndex& row, const QPoint& viewportPoint) const = 0;
    virtual void buttonClicked(const QModelIndex& row, int button) = 0;
};

// The files outline. It draws no disclosure triangles and no focus ring
// (the cells have their own expand buttons), and every expansion the user
// asks for (an expand button, Left and Right arrow) is first remembered in
// the row's object, so that reloads and other entries that list the same
// object show it the same way. It tracks the row under the pointer for the
// cells' hover buttons. A press on a button of its delegate's cells never
// selects the row; the click acts on release over the same button.
class CustomOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit CustomOutlineView(QWidget* parent = nullptr);

    // Remembers the state in the row's object, then expands or collapses it.
    void setItemExpanded(const QModelIndex& index, bool expanded);
    // An expand button of the row: the opposite of its state now.
    void expandButtonPressed(const QModelIndex& index);

    // The row under the pointer while the pointer is over the visible rows.
    QModelIndex hoveredIndex() const;
    // Takes the hover from a pointer position in viewport coordinates
    // (nothing: the pointer left); tests give it directly.
    void setMousePosition(std::optional<QPoint> viewportPosition);
    std::optional<QPoint> mousePosition() const { return m_mouse; }

    QRect rectOfRow(const QModelIndex& index) const;
    // The zero rectangle: rows have no disclosure triangles.
    QRect frameOfOutlineCellAtRow(const QModelIndex&) const { return {}; }
    // Every visible row's background drawn again (the separators next to a
    // selection follow it).
    void reloadUnselectedRowViews();
    // After a reload the row under a resting pointer is hovered again.
    void reset() override;

signals:
    // The user changed a row's expansion (after it was remembered).
    void itemExpansionChanged(const QModelIndex& index, bool expanded);
    // Another row (or none) is under the pointer now.
    void hoveredIndexChanged(const QModelIndex& index);
    // The rows moved in the viewport.
    void contentsScrolled();

protected:
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateHover();

    int buttonUnder(QMouseEvent* event, QModelIndex* row) const;
    CustomOutlineViewButtons* buttons() const { return dynamic_cast<CustomOutlineViewButtons*>(itemDelegate()); }

    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_pressedRow;
    int m_pressedButton = 0;
    std::optional<QPoint> m_mouse;
};
