#include "ui-kit/PopupWindowSupport.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QRegion>
#include <qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "ui-kit/ColorExtra.h"
#include "ui-kit/ProgramWindows.h"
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
    // It closes when it loses the focus: it belongs to the window the user
    // works in as it opens.
    if (!window->isVisible()) setPopupOwnerWindow(window, QApplication::activeWindow());
    window->setWindowOpacity(0.0);
    // It takes the focus as it opens: only a window that has it can lose
    // it, and a click elsewhere must close the popup rather than leave it
    // shown behind the window clicked.
    bringWindowForward(window);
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

namespace {

struct PopupOwner {
    QPointer<QWidget> owner;
};

std::map<const QWidget*, PopupOwner>& popupOwners() {
    static std::map<const QWidget*, PopupOwner> owners;
    return owners;
}

}  // namespace

void setPopupOwnerWindow(QWidget* popup, QWidget* owner) {
    if (!popup) return;
    QWidget* window = popup->window();
    auto& owners = popupOwners();
    const bool known = owners.count(window) != 0;
    owners[window].owner = owner && owner->window() != window ? owner->window() : nullptr;
    if (!known) QObject::connect(window, &QObject::destroyed, [window] { popupOwners().erase(window); });
}

QWidget* windowThatStays(QWidget* widget) {
    QWidget* window = widget ? widget->window() : nullptr;
    // A popup's owner may be a popup too; a loop of them leads nowhere.
    for (int depth = 0; window && depth < 8; ++depth) {
        const auto& owners = popupOwners();
        const auto found = owners.find(window);
        if (found != owners.end()) {
            window = found->second.owner ? found->second.owner->window() : nullptr;
        } else if (window->windowType() == Qt::Popup) {
            window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        } else {
            return window;
        }
    }
    return nullptr;
}

namespace {

std::optional<bool>& transparencyForTesting() {
    static std::optional<bool> shows;
    return shows;
}

// The screen of the X display that DISPLAY names (":0.1" is screen 1).
int defaultX11ScreenNumber() {
    const char* display = std::getenv("DISPLAY");
    const char* colon = display ? std::strrchr(display, ':') : nullptr;
    const char* dot = colon ? std::strchr(colon, '.') : nullptr;
    return dot ? std::atoi(dot + 1) : 0;
}

// A compositing manager owns the selection _NET_WM_CM_S<screen> while it
// runs (the convention window managers and compositors keep).
bool x11CompositorRuns() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(defaultX11ScreenNumber());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.c_str()), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}

}  // namespace

bool displayShowsTransparentWindows() {
    if (const auto& forced = transparencyForTesting()) return *forced;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) return true;
    if (platform == QLatin1String("xcb")) return x11CompositorRuns();
    return false;
}

void setDisplayShowsTransparentWindowsForTesting(std::optional<bool> shows) { transparencyForTesting() = shows; }

void shapeWindowForDisplay(QWidget* window, const QPainterPath& shape) {
    if (!window) return;
    if (displayShowsTransparentWindows()) {
        if (!window->mask().isEmpty()) window->clearMask();
        return;
    }
    // Whole pixels: what the shape covers at all is the window's.
    const QRegion region(shape.toFillPolygon().toPolygon(), Qt::WindingFill);
    if (window->mask() != region) window->setMask(region);
}
