#include "ui-kit/SplitViewWithDivider.h"

#include <QApplication>
#include <QPainter>
#include <QSplitterHandle>

#include "ui-kit/ColorExtra.h"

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
    if (qApp) qApp->removeEventFilter(this);
}

void SplitViewWithDivider::setUp() {
    setHandleWidth(kDividerThickness);
    if (qApp) qApp->installEventFilter(this);
}

QSplitterHandle* SplitViewWithDivider::createHandle() { return new Divider(orientation(), this); }

bool SplitViewWithDivider::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        ++m_windowResizeRedraws;
        update();
        for (int i = 0; i < count(); ++i)
            if (QSplitterHandle* h = handle(i)) h->update();
    }
    return QSplitter::eventFilter(watched, event);
}
