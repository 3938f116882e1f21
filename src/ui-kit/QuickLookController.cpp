#include "ui-kit/QuickLookController.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFileIconProvider>
#include <algorithm>
#include <cerrno>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QStringDecoder>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include "foundation/AppNotification.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Root.h"
#include "platform/Workspace.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/WindowPlacement.h"

namespace {
QPointer<QuickLookPreviewPanel> g_panel;
}

FileQLItem::FileQLItem(std::string filePath) : m_filePath(std::move(filePath)), m_fileURL("file://" + m_filePath) {}

std::string FileQLItem::previewItemTitle() const {
    return platform::lastPathComponent(platform::Workspace::displayNameAtPath(m_filePath));
}

QuickLookController& QuickLookController::sharedQuickLookController() {
    static QuickLookController controller;
    return controller;
}

void QuickLookController::showPreviewPanel() {
    // A press closes only the preview the user sees: one minimised, or
    // lying under another window of the program, comes forward instead
    // (the user asked to see it), with its new item and the focus.
    if (QuickLookPreviewPanel::sharedPreviewPanelExists() && isWindowUncovered(QuickLookPreviewPanel::sharedPreviewPanel())) {
        QuickLookPreviewPanel::sharedPreviewPanel()->orderOut();
        return;
    }
    QuickLookPreviewPanel::sharedPreviewPanel()->makeKeyAndOrderFront();
}

void QuickLookController::setFileItemsByPaths(const std::vector<std::string>& paths) {
    m_aFileQLItems.clear();
    for (const auto& path : paths) m_aFileQLItems.push_back(std::make_shared<FileQLItem>(path));
    if (m_previewPanel) m_previewPanel->reloadData();
}

bool QuickLookController::acceptsPreviewPanelControl(QuickLookPreviewPanel*) const { return true; }

void QuickLookController::beginPreviewPanelControl(QuickLookPreviewPanel* panel) {
    m_previewPanel = panel;
    if (panel) panel->setController(this);
}

void QuickLookController::endPreviewPanelControl(QuickLookPreviewPanel*) { m_previewPanel = nullptr; }

int64_t QuickLookController::numberOfPreviewItemsInPreviewPanel(const QuickLookPreviewPanel* panel) const {
    return panel && panel == m_previewPanel ? int64_t(m_aFileQLItems.size()) : 0;
}

std::shared_ptr<FileQLItem> QuickLookController::previewPanelPreviewItemAtIndex(const QuickLookPreviewPanel* panel,
                                                                                 int64_t index) const {
    if (!panel || panel != m_previewPanel || index < 0 || index >= int64_t(m_aFileQLItems.size())) return nullptr;
    return m_aFileQLItems[size_t(index)];
}

bool QuickLookController::previewPanelHandleEvent(QuickLookPreviewPanel*, const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress) return false;
    platform::NotificationCenter::defaultCenter().post(
        std::string(kQuickLookKeyPressedNotificationName), nullptr,
        {{std::string(kQuickLookKeyPressedEventKey), QuickLookKey{event.key(), event.modifiers(), event.text()}},
         {std::string(kQuickLookKeyPressedTypeKey), quicklookType}});
    return true;
}

QIcon QuickLookController::previewPanelTransitionImageForPreviewItem(const std::shared_ptr<FileQLItem>& item) const {
    return item ? workspaceIconForFile(item->mfilePath()) : QIcon();
}

QuickLookPreviewPanel* QuickLookPreviewPanel::sharedPreviewPanel() {
    if (!g_panel) g_panel = new QuickLookPreviewPanel();
    return g_panel;
}

bool QuickLookPreviewPanel::sharedPreviewPanelExists() { return !g_panel.isNull(); }

// A tool window: the window system keeps it above the window it is set to
// float over (a plain window it would stack as any other).
QuickLookPreviewPanel::QuickLookPreviewPanel(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("QuickLookPreviewPanel"));
    // It takes the keyboard as it opens: its keys are its own.
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral(" "));
    resize(520, 440);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    m_icon = new QLabel(this);
    m_icon->setFixedSize(32, 32);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("previewTitle"));
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_icon);
    header->addWidget(m_title, 1);
    layout->addLayout(header);
    m_image = new QLabel(this);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(1, 1);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_image, 1);
    layout->addWidget(m_text, 1);
    m_image->hide();
    m_text->hide();
}

void QuickLookPreviewPanel::setController(QuickLookController* controller) {
    // A new controller brings its own list: start at its first item.
    if (controller != m_controller) m_index = 0;
    m_controller = controller;
}

void QuickLookPreviewPanel::reloadData() {
    const int64_t count = m_controller ? m_controller->numberOfPreviewItemsInPreviewPanel(this) : 0;
    if (m_index >= count) m_index = count > 0 ? count - 1 : 0;
    showCurrentItem();
}

void QuickLookPreviewPanel::setCurrentPreviewItemIndex(int64_t index) {
    const int64_t count = m_controller ? m_controller->numberOfPreviewItemsInPreviewPanel(this) : 0;
    if (index < 0 || index >= count) return;
    m_index = index;
    showCurrentItem();
}

void QuickLookPreviewPanel::makeKeyAndOrderFront() {
    if (!m_controller) {
        auto& shared = QuickLookController::sharedQuickLookController();
        if (shared.acceptsPreviewPanelControl(this)) shared.beginPreviewPanelControl(this);
    }
    reloadData();
    // It floats above the window it was asked from, as the toolkit keeps a
    // window above the one it belongs to: a click back in that window (to
    // press Space again) leaves the preview in sight, so the press closes
    // what the user sees. It opens over that window, wholly on the screen.
    QWidget* askedFrom = QApplication::activeWindow();
    if (askedFrom == this) askedFrom = nullptr;
    if (askedFrom) floatAbove(askedFrom);
    if (!isVisible()) placeNewWindowOverActiveWindow(this);
    bringWindowForward(this);
}

void QuickLookPreviewPanel::floatAbove(QWidget* window) {
    create();
    QWindow* handle = windowHandle();
    QWindow* below = window->window()->windowHandle();
    if (handle && below && handle->transientParent() != below) handle->setTransientParent(below);
}

void QuickLookPreviewPanel::orderOut() {
    // Closed while it had the keyboard: the window it floats above takes it
    // back, so that the list it was asked from answers the next key.
    const bool hadFocus = isActiveWindow();
    QWindow* below = windowHandle() ? windowHandle()->transientParent() : nullptr;
    hide();
    if (!hadFocus || !below) return;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowHandle() == below && isWindowOnScreen(window)) {
            window->activateWindow();
            break;
        }
}

QString QuickLookPreviewPanel::shownTitle() const { return m_title->text(); }
bool QuickLookPreviewPanel::showsImage() const { return !m_image->isHidden(); }
bool QuickLookPreviewPanel::showsText() const { return !m_text->isHidden(); }

void QuickLookPreviewPanel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: setCurrentPreviewItemIndex(m_index - 1); return;
    case Qt::Key_Right:
    case Qt::Key_Down: setCurrentPreviewItemIndex(m_index + 1); return;
    // As the system's preview does, it closes itself on Space and Escape
    // before any key reaches its controller.
    case Qt::Key_Space:
    case Qt::Key_Escape:
        if (event->modifiers() & ~Qt::KeypadModifier) break;
        orderOut();
        return;
    default: break;
    }
    if (m_controller && m_controller->previewPanelHandleEvent(this, *event)) return;
    QWidget::keyPressEvent(event);
}

void QuickLookPreviewPanel::showCurrentItem() {
    const auto item = m_controller ? m_controller->previewPanelPreviewItemAtIndex(this, m_index) : nullptr;
    m_image->hide();
    m_text->hide();
    m_image->clear();
    m_text->clear();
    if (!item) {
        m_title->clear();
        m_icon->clear();
        setWindowTitle(QStringLiteral(" "));
        return;
    }
    const QString title = QString::fromStdString(item->previewItemTitle());
    m_title->setText(title);
    setWindowTitle(title);
    m_icon->setPixmap(workspaceIconForFile(item->mfilePath()).pixmap(32, 32));
    const auto info = platform::fileInfo(item->mfilePath(), true);
    if (!info || !info->isRegular()) return;
    // Only a bounded start of the file is read; a larger image is not shown.
    auto file = platform::openItem(item->mfilePath(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, true);
    if (!file) return;
    QByteArray bytes(qsizetype(std::min<uint64_t>(info->size, kPreviewByteLimit)), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file->get(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    bytes.truncate(got);
    if (info->size <= kPreviewByteLimit) {
        QImage image;
        if (image.loadFromData(bytes)) {
            m_image->setPixmap(QPixmap::fromImage(image).scaled(480, 340, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            m_image->show();
            return;
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() && info->size <= kPreviewByteLimit) return;
    if (text.contains(QChar(0))) return;
    m_text->setPlainText(text);
    m_text->show();
}

QIcon workspaceIconForFile(const std::string& path) {
    const auto icon = platform::Workspace::sharedWorkspace().iconForFile(path);
    if (icon.iconFile) {
        QIcon own(QString::fromStdString(platform::toPhysical(*icon.iconFile)));
        if (!own.availableSizes().isEmpty()) return own;
    }
    QFileIconProvider provider;
    switch (icon.kind) {
    case platform::WorkspaceIcon::Kind::Application: return provider.icon(QFileIconProvider::Computer);
    case platform::WorkspaceIcon::Kind::Folder: return provider.icon(QFileIconProvider::Folder);
    case platform::WorkspaceIcon::Kind::Document: return provider.icon(QFileIconProvider::File);
    case platform::WorkspaceIcon::Kind::Missing: break;
    }
    return {};
}
