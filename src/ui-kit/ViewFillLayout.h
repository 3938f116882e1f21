#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <vector>

// Stacks views into the free part of a container for one layout pass. Strips
// are taken from the bottom edge (the origin edge of macOS coordinates)
// upwards; the free rectangle is kept in those coordinates. apply() shows the
// placed views on top and takes every other child of the container out of
// sight; the container keeps owning those, so nothing is lost or leaked.
class ViewFillLayout {
public:
    explicit ViewFillLayout(QWidget* container);

    // A strip of the view's current height.
    void place(QWidget* view);
    void place(QWidget* view, double height);
    // The whole free rectangle; it stays free.
    void fillRest(QWidget* view);
    void apply();

    // In the container's macOS coordinates.
    QRectF freeViewRect() const { return m_freeViewRect; }

private:
    void remember(QWidget* view);

    QPointer<QWidget> m_view;
    QRectF m_freeViewRect;
    std::vector<QPointer<QWidget>> m_nextSubViews;
};
