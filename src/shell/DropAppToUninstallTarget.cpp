/*
 * Turns Qt drag events on one widget into the model's accept-or-refuse answer, and a drop into an
 * uninstall through the shell's coordinator. DragEnter decides once per drag and stores the result
 * in m_accepting; DragMove repeats that answer; DragLeave and Drop clear it and dismiss the
 * overlay. Other objects' events and other event types go to the base filter.
 */
#include "shell/DropAppToUninstallTarget.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/Root.h"
#include "shell/DropAppToUninstallView.h"
#include "shell/ShellServices.h"

// Parented to the view, so it is destroyed with it; a null view leaves the target inert.
DropAppToUninstallTarget::DropAppToUninstallTarget(QWidget* view) : QObject(view), m_view(view) {
    if (!view) return;
    view->setAcceptDrops(true);
    view->installEventFilter(this);
}

std::optional<std::vector<std::string>> DropAppToUninstallTarget::logicalPathsOf(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return std::nullopt;
    std::vector<std::string> paths;
    for (const QUrl& url : mime->urls()) {
        // A single non-local URL, or one outside the root, refuses the whole drag rather than
        // being skipped.
        if (!url.isLocalFile()) return std::nullopt;
        // Only applications of the Mac: one dropped from outside it is refused.
        auto logical = platform::logicalPathInsideRoot(url.toLocalFile().toStdString());
        if (!logical) return std::nullopt;
        paths.push_back(std::move(*logical));
    }
    if (paths.empty()) return std::nullopt;
    return paths;
}

bool DropAppToUninstallTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // Reset first, so a missing or disabled coordinator leaves the drag refused.
        m_accepting = false;
        auto coordinator = ShellServices::shared().dragAndDrop;
        if (coordinator && coordinator->isEnabled()) {
            auto paths = logicalPathsOf(drag->mimeData());
            m_accepting = paths && m_model.setPaths(*paths) == DropAppToUninstallModel::kDragOperationCopy;
        }
        if (m_accepting) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            if (m_overlay) m_overlay->onDragAccepted();
        } else {
            drag->ignore();
        }
        // Consumed whether accepted or ignored, so the view's own drag handling never sees it.
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (m_accepting) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        m_accepting = false;
        if (m_overlay) m_overlay->disposeDragView();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (m_overlay) m_overlay->disposeDragView();
        auto coordinator = ShellServices::shared().dragAndDrop;
        // A drag refused on entry, or a coordinator that has since gone, ends in an ignored drop;
        // the overlay was already dismissed above.
        if (!m_accepting || !coordinator) {
            drop->ignore();
            return true;
        }
        m_accepting = false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        m_model.uninstallCollectedPaths(*coordinator);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
