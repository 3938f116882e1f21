#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

// The base of the list cells with a hover look. It keeps the hover state
// right where the pointer does not move: a cell that appears, scrolls or is
// reused under the pointer is hovered, one that scrolls out of its list's
// visible part or leaves its window is not. Subclasses draw the look in
// hoverChanged().
class TableCellViewWithTracking : public QWidget {
    Q_OBJECT
public:
    explicit TableCellViewWithTracking(QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    void mouseEntered();
    void mouseExited();

    // Takes the hover state from where the pointer is now.
    void createTrackingArea();
    void updateTrackingAreas() { createTrackingArea(); }
    // A cell taken up again for another row.
    void prepareForReuse() { updateTrackingAreas(); }

protected:
    virtual void hoverChanged(bool hovered);
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovered(bool hovered);
    // Scrolling moves the cell's container, not the cell: follow the scroll bars.
    void watchEnclosingScrollArea();
    QPointer<QAbstractScrollArea> m_watchedArea;
    bool m_hovered = false;
};
