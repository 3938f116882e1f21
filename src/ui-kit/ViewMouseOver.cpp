#include "ui-kit/ViewMouseOver.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QWidget>

#include "ui-kit/ProgramWindows.h"

namespace {

bool contains(const QWidget* view, QPoint globalMouse) { return view->rect().contains(view->mapFromGlobal(globalMouse)); }

// The viewport of the nearest scroll area that holds `view` (not the area itself).
const QWidget* enclosingViewport(const QWidget* view) {
    for (const QWidget* w = view->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<const QAbstractScrollArea*>(w);
        if (area && area != view && area->viewport()->isAncestorOf(view)) return area->viewport();
        if (w->isWindow()) break;
    }
    return nullptr;
}

}  // namespace

bool isMouseOverViewBounds(const QWidget* view, std::optional<QPoint> globalMouse) {
    // A view of a minimised window lies under no mouse, wherever the
    // window last stood.
    if (!view || !view->isVisible() || !isWindowOnScreen(view)) return false;
    return contains(view, globalMouse.value_or(QCursor::pos()));
}

bool isMouseOverView(const QWidget* view, std::optional<QPoint> globalMouse) {
    const QPoint mouse = globalMouse.value_or(QCursor::pos());
    if (!isMouseOverViewBounds(view, mouse)) return false;
    const QWidget* viewport = enclosingViewport(view);
    return !viewport || contains(viewport, mouse);
}
