#pragma once

#include <QPoint>
#include <optional>

class QMouseEvent;

// A left-button press that becomes a drag only once the pointer has
// travelled the platform's drag distance with the button still held. A
// window move or resize handed to the window system on the press itself
// never ends when the release has already come (a quick tap sends both at
// once): the window would follow the pointer until the next click.
class PressDragGesture {
public:
    // A left-button press starts watching; any other press stops it.
    void press(const QMouseEvent* event);
    // True once, for the move that carries a watched press past the drag
    // distance with the left button held; a move without it ends the watch.
    bool moveStartsDrag(const QMouseEvent* event);
    void release() { m_pressedAt.reset(); }
    bool isWatching() const { return m_pressedAt.has_value(); }

private:
    std::optional<QPoint> m_pressedAt;  // global position of the press
};
