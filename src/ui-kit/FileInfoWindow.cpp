/*
 * Builds and tracks the read-only information windows for file-system items. showForPath
 * normalizes the path, reuses a live window from the shared registry when there is one, and
 * otherwise reads the item through factsForPath. factsForPath fills Facts from helpers that turn
 * the mode, owner id, kind and dates into text. The private constructor lays those texts out as
 * labelled rows whose value labels carry field names, so valueLabel can find them. Windows delete
 * themselves on close, so the registry holds guarded pointers that go null rather than dangling.
 */
#include "ui-kit/FileInfoWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cctype>
#include <map>
#include <unistd.h>

#include "foundation/DateUtils.h"
#include "foundation/SimpleSizeCalculation.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Text.h"
#include "platform/UserDatabase.h"
#include "platform/Workspace.h"
#include "strings/FileInfoWindowLocalizable.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/QuickLookController.h"

namespace {

// Registry of open windows by normalized path. A closed window is deleted (WA_DeleteOnClose), so
// its QPointer turns null while the entry stays; showForPath and openWindows treat a null entry as
// no window.
std::map<std::string, QPointer<FileInfoWindow>>& windows() {
    static std::map<std::string, QPointer<FileInfoWindow>> open;
    return open;
}

// Dates as the files panel shows them, from the same records: the panel's
// install and last-use dates are the ones the user compares these with.
std::string dateText(const std::optional<platform::TimePoint>& when) {
    // An absent date and a date that formats to an empty string both show the localized unknown
    // value.
    const std::string text = when ? localizedShortStringDate(*when) : std::string();
    return text.empty() ? FileInfoWindowLocalizable::unknownValue() : text;
}

// The type letter comes first: a directory wins over a symlink, and anything else is "-".
std::string permissionsText(const platform::FileInfo& info) {
    std::string text = info.isDirectory() ? "d" : info.isSymlink() ? "l" : "-";
    static constexpr char kLetters[] = "rwx";
    // Walks the nine permission bits from owner-read (bit 8) down to other-execute (bit 0). (8 -
    // bit) % 3 cycles r, w, x, so mode 0755 gives "rwxr-xr-x"; any bits above the low nine are not
    // shown.
    for (int bit = 8; bit >= 0; --bit) text += (info.mode >> bit) & 1 ? kLetters[(8 - bit) % 3] : '-';
    return text;
}

// The current user's own uid shows the account name. If that entry can't be read, the uid falls
// through to the checks below.
std::string ownerText(uint32_t uid) {
    if (uid == ::getuid())
        if (auto user = platform::currentUserEntry()) return user->name;
    // uid 0 is named directly, without a lookup; every other uid shows its number in the localized
    // form.
    if (uid == 0) return "root";
    return FileInfoWindowLocalizable::ownerWithUid(std::to_string(uid));
}

std::string kindText(const std::string& path, const platform::FileInfo& info) {
    using L = FileInfoWindowLocalizable;
    // The order decides overlaps: a link is an alias even when it points at an application, and an
    // application bundle is not reported as a package or folder.
    if (info.isSymlink()) return L::kindAlias();
    if (platform::isApplication(path)) return L::kindApplication();
    if (info.isDirectory()) return platform::isPackage(path) ? L::kindPackage() : L::kindFolder();
    const std::string extension = platform::pathExtension(path);
    if (extension.empty()) return L::kindDocument();
    std::string upper;
    // The extension is upper-cased byte by byte, so "tar.gz"-style paths give only the last part,
    // e.g. "pdf" -> "PDF".
    for (char c : extension) upper += char(std::toupper(static_cast<unsigned char>(c)));
    return L::kindDocumentWithExtension(upper);
}

}  // namespace

std::optional<FileInfoWindow::Facts> FileInfoWindow::factsForPath(const std::string& logicalPath) {
    // The false argument reads the entry itself rather than a link's target, so a dangling link
    // still has facts.
    const auto info = platform::fileInfo(logicalPath, false);
    if (!info) return std::nullopt;
    Facts facts;
    facts.name = platform::Workspace::displayNameAtPath(logicalPath);
    facts.kind = kindText(logicalPath, *info);
    // Folders are measured by walking their contents; plain files use their allocated size field.
    const uint64_t bytes = info->isDirectory() ? SimpleSizeCalculation::fastFolderSizeOfItemWithPath(logicalPath)
                                               : info->allocatedSize;
    facts.size = platform::formatByteCount(bytes);
    facts.place = platform::deletingLastPathComponent(logicalPath);
    facts.created = dateText(filesCreationDate(logicalPath));
    facts.modified = dateText(info->modificationDate);
    facts.lastOpened = dateText(filesLastAccessDate(logicalPath));
    facts.owner = ownerText(info->uid);
    facts.permissions = permissionsText(*info);
    return facts;
}

FileInfoWindow::FileInfoWindow(std::string logicalPath, const Facts& facts, QWidget* over)
    : QWidget(over, Qt::Tool), m_path(std::move(logicalPath)) {
    setObjectName(QStringLiteral("FileInfoWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(FileInfoWindowLocalizable::windowTitleWith(facts.name)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(workspaceIconForFile(m_path).pixmap(32, 32));
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("name"));
    name->setTextFormat(Qt::PlainText);
    name->setText(QString::fromStdString(facts.name));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    header->addWidget(icon);
    header->addWidget(name, 1);
    layout->addLayout(header);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    using L = FileInfoWindowLocalizable;
    // Pairs each localized title with the field it shows. kFields below must stay in the same
    // order and count, because row i's value label is named kFields[i] for valueLabel().
    const std::pair<std::string, const std::string*> rows[] = {
        {L::kindLabel(), &facts.kind},         {L::sizeLabel(), &facts.size},
        {L::whereLabel(), &facts.place},       {L::createdLabel(), &facts.created},
        {L::modifiedLabel(), &facts.modified}, {L::lastOpenedLabel(), &facts.lastOpened},
        {L::ownerLabel(), &facts.owner},       {L::permissionsLabel(), &facts.permissions},
    };
    static const char* const kFields[] = {"kind", "size", "place", "created", "modified", "lastOpened", "owner",
                                          "permissions"};
    int row = 0;
    for (const auto& [title, value] : rows) {
        auto* key = new QLabel(this);
        key->setTextFormat(Qt::PlainText);
        key->setText(QString::fromStdString(title));
        key->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto* text = new QLabel(this);
        text->setObjectName(QString::fromLatin1(kFields[row]));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        // Values can be selected for copying but not edited; plain text format keeps names with
        // markup characters from being rendered.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setText(QString::fromStdString(*value));
        grid->addWidget(key, row, 0);
        grid->addWidget(text, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    // Only the width is fixed; the height follows the wrapped rows.
    setFixedWidth(kWidth);
}

void FileInfoWindow::keyPressEvent(QKeyEvent* event) {
    // Esc closes it, as it closes the program's other panels.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QLabel* FileInfoWindow::valueLabel(const char* field) const { return findChild<QLabel*>(QString::fromLatin1(field)); }

bool FileInfoWindow::showForPath(const std::string& logicalPath) {
    // Normalizing first lets different spellings of one path share one window.
    const std::string path = platform::normalizePath(logicalPath);
    auto& open = windows();
    // A registry entry whose window was closed is null, so it falls through and a new window
    // replaces it.
    if (auto found = open.find(path); found != open.end() && found->second) {
        bringWindowForward(found->second);
        return true;
    }
    const auto facts = factsForPath(path);
    if (!facts) return false;
    // Over the window the user asked from (the main window), as its tool
    // window, so it neither opens at the screen's corner nor falls behind.
    QWidget* over = QApplication::activeWindow();
    // When the request comes from another info window, its parent is used instead, so info windows
    // never become tool windows of one another.
    if (dynamic_cast<FileInfoWindow*>(over)) over = over->parentWidget();
    auto* window = new FileInfoWindow(path, *facts, over);
    open[path] = window;
    // The size is settled before centring, so the frame centred over the parent has the window's
    // real size.
    window->adjustSize();
    if (over) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(over->frameGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

std::vector<FileInfoWindow*> FileInfoWindow::openWindows() {
    std::vector<FileInfoWindow*> shown;
    // Skips entries whose windows have been closed and deleted.
    for (const auto& [path, window] : windows())
        if (window) shown.push_back(window);
    return shown;
}
