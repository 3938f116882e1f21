/*
 * A splitter whose handles paint as solid bars in the separator colour. It repaints itself and
 * every handle whenever a program window is resized, using an application-wide event filter that
 * setUp installs and the destructor removes.
 */
#include "ui-kit/SplitViewWithDivider.h"

#include <QApplication>
#include <QPainter>
#include <QSplitterHandle>

#include "ui-kit/ColorExtra.h"
#include "ui-kit/ProgramWindows.h"

namespace {

class Divider : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), applicationsSeparatorColor().toQColor());
    }
};

}  // namespace

SplitViewWithDivider::SplitViewWithDivider(QWidget* parent) : QSplitter(parent) { setUp(); }

SplitViewWithDivider::SplitViewWithDivider(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setUp();
}

SplitViewWithDivider::~SplitViewWithDivider() {
    // The application may already be gone here, and the filter was installed only if one existed.
    if (qApp) qApp->removeEventFilter(this);
}

void SplitViewWithDivider::setUp() {
    setHandleWidth(kDividerThickness);
    if (qApp) qApp->installEventFilter(this);
}

QSplitterHandle* SplitViewWithDivider::createHandle() { return new Divider(orientation(), this); }

bool SplitViewWithDivider::eventFilter(QObject* watched, QEvent* event) {
    // Handed every object of the process: only the program's windows are read.
    if (event->type() == QEvent::Resize && programWindowHandedToFilter(watched)) {
        // Counted for tests each time a window resize queues a repaint.
        ++m_windowResizeRedraws;
        update();
        // Handles are separate widgets, so the splitter's own update does not repaint them.
        for (int i = 0; i < count(); ++i)
            if (QSplitterHandle* h = handle(i)) h->update();
    }
    return QSplitter::eventFilter(watched, event);
}
