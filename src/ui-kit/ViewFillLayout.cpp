/*
 * Lays out a container's child views for one pass. place() takes a strip off the free rectangle
 * and fillRest() gives a view everything that is left. Each frame is converted from macOS
 * coordinates, set at once, and the view is remembered. apply() then shows and raises the
 * remembered views and hides every other child widget.
 */
#include "ui-kit/ViewFillLayout.h"

#include <algorithm>

#include "ui-kit/MacGeometry.h"

ViewFillLayout::ViewFillLayout(QWidget* container)
    : m_view(container), m_freeViewRect(container ? QRectF(QPointF(0, 0), container->size()) : QRectF()) {}

void ViewFillLayout::place(QWidget* view) {
    if (view) place(view, view->height());
}

void ViewFillLayout::place(QWidget* view, double height) {
    if (!view || !m_view) return;
    // A 300-high container placing 40 and then 20 leaves a free rectangle at y 60, 240 high.
    const QRectF frame(m_freeViewRect.x(), m_freeViewRect.y(), m_freeViewRect.width(), height);
    view->setGeometry(qtRectFromMac(frame, *m_view).toRect());
    remember(view);
    m_freeViewRect.setY(m_freeViewRect.y() + height);  // keeps the top edge: the height shrinks
}

void ViewFillLayout::fillRest(QWidget* view) {
    if (!view || !m_view) return;
    view->setGeometry(qtRectFromMac(m_freeViewRect, *m_view).toRect());
    remember(view);
}

void ViewFillLayout::remember(QWidget* view) {
    // A view placed twice is stored once, at its first position.
    if (std::find(m_nextSubViews.begin(), m_nextSubViews.end(), view) == m_nextSubViews.end())
        m_nextSubViews.emplace_back(view);
}

void ViewFillLayout::apply() {
    if (!m_view) return;
    auto placed = [&](QObject* child) {
        return std::find(m_nextSubViews.begin(), m_nextSubViews.end(), child) != m_nextSubViews.end();
    };
    for (QObject* child : m_view->children()) {
        auto* view = qobject_cast<QWidget*>(child);
        // Top-level windows among the children are never hidden.
        if (view && !view->isWindow() && !placed(view)) view->hide();
    }
    for (const auto& view : m_nextSubViews) {
        if (!view) continue;
        if (view->parentWidget() != m_view) {
            const QRect frame = view->geometry();
            // setParent hides the widget, which the show() below undoes; the frame is saved across
            // the reparent.
            view->setParent(m_view);
            view->setGeometry(frame);
        }
        view->show();
        // Views are raised in placement order, so later ones end up above earlier ones.
        view->raise();
    }
}
