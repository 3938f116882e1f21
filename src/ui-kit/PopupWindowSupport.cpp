#include "ui-kit/PopupWindowSupport.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include "ui-kit/ColorExtra.h"
#include "ui-kit/ScreenArea.h"
#include "ui-kit/WindowPlacement.h"

void PopupBackgroundView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(),
                     properColorWithRedGreenBlueAlpha(241.f / 255.f, 243.f / 255.f, 247.f / 255.f, 1.f).toQColor());
    painter.setPen(QColor(208, 212, 219));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void fadeInPopupWindow(QWidget* window, platform::CancelToken& fade, double seconds) {
    if (!window) return;
    if (fade) fade->cancel();
    window->setWindowOpacity(0.0);
    window->show();
    QPointer<QWidget> shown = window;
    fade = platform::mainQueue().after(seconds, [shown] {
        if (!shown) return;
        shown->setWindowOpacity(1.0);
        shown->update();
    });
}

void fadeOutPopupWindow(QWidget* window, platform::CancelToken& fade, double seconds, std::function<void()> closed) {
    if (!window) return;
    if (fade) fade->cancel();
    window->setWindowOpacity(0.0);
    QPointer<QWidget> shown = window;
    fade = platform::mainQueue().after(seconds, [shown, closed = std::move(closed)] {
        if (!shown) return;
        shown->close();
        if (closed) closed();
    });
}

void placePopupBesidePoint(QWidget* window, QPoint point, int offset) {
    if (!window) return;
    const QSize size = window->size();
    const QRect beside(QPoint(point.x() - size.width() + offset, point.y() - offset - size.height()), size);
    // Only moved: a popup keeps the size its text gave it.
    window->move(fitFrameIntoArea(beside, size, availableScreenAreaAt(point)).topLeft());
}
