#include "shell/DropAppToUninstallTarget.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/Root.h"
#include "shell/DropAppToUninstallView.h"
#include "shell/ShellServices.h"

namespace {

// The logical path of a host path at or under the root's folder.
std::optional<std::string> logicalFromHost(const std::string& physical) {
    if (physical.empty() || physical.front() != '/') return std::nullopt;
    if (!platform::hasVirtualRoot()) return platform::logicalPathFromOutside(physical);
    const std::string root = platform::rootFolder();
    const bool inside = physical == root || (physical.size() > root.size() &&
                                             physical.compare(0, root.size(), root) == 0 && physical[root.size()] == '/');
    if (!inside) return std::nullopt;
    return platform::toLogical(physical);
}

}  // namespace

DropAppToUninstallTarget::DropAppToUninstallTarget(QWidget* view) : QObject(view), m_view(view) {
    if (!view) return;
    view->setAcceptDrops(true);
    view->installEventFilter(this);
}

std::optional<std::vector<std::string>> DropAppToUninstallTarget::logicalPathsOf(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return std::nullopt;
    std::vector<std::string> paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) return std::nullopt;
        // Cleaned first, so ".." cannot climb out of the root.
        const QString host = QDir::cleanPath(url.toLocalFile());
        auto logical = logicalFromHost(host.toStdString());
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
