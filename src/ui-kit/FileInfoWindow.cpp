#include "ui-kit/FileInfoWindow.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <cctype>
#include <map>
#include <unistd.h>

#include "foundation/SimpleSizeCalculation.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Text.h"
#include "platform/UserDatabase.h"
#include "platform/Workspace.h"
#include "ui-kit/QuickLookController.h"

namespace {

std::map<std::string, QPointer<FileInfoWindow>>& windows() {
    static std::map<std::string, QPointer<FileInfoWindow>> open;
    return open;
}

std::string dateText(const platform::TimePoint& when) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(qint64(seconds)), QLocale::LongFormat).toStdString();
}

std::string permissionsText(const platform::FileInfo& info) {
    std::string text = info.isDirectory() ? "d" : info.isSymlink() ? "l" : "-";
    static constexpr char kLetters[] = "rwx";
    for (int bit = 8; bit >= 0; --bit) text += (info.mode >> bit) & 1 ? kLetters[(8 - bit) % 3] : '-';
    return text;
}

std::string ownerText(uint32_t uid) {
    if (uid == ::getuid())
        if (auto user = platform::currentUserEntry()) return user->name;
    if (uid == 0) return "root";
    return "uid " + std::to_string(uid);
}

std::string kindText(const std::string& path, const platform::FileInfo& info) {
    if (info.isSymlink()) return "Alias";
    if (platform::isApplication(path)) return "Application";
    if (info.isDirectory()) return platform::isPackage(path) ? "Package" : "Folder";
    const std::string extension = platform::pathExtension(path);
    if (extension.empty()) return "Document";
    std::string upper;
    for (char c : extension) upper += char(std::toupper(static_cast<unsigned char>(c)));
    return upper + " document";
}

}  // namespace

std::optional<FileInfoWindow::Facts> FileInfoWindow::factsForPath(const std::string& logicalPath) {
    const auto info = platform::fileInfo(logicalPath, false);
    if (!info) return std::nullopt;
    Facts facts;
    facts.name = platform::Workspace::displayNameAtPath(logicalPath);
    facts.kind = kindText(logicalPath, *info);
    const uint64_t bytes = info->isDirectory() ? SimpleSizeCalculation::fastFolderSizeOfItemWithPath(logicalPath)
                                               : info->allocatedSize;
    facts.size = platform::formatByteCount(bytes);
    facts.place = platform::deletingLastPathComponent(logicalPath);
    facts.created = info->creationDate ? dateText(*info->creationDate) : std::string("--");
    facts.modified = dateText(info->modificationDate);
    facts.lastOpened = dateText(info->accessDate);
    facts.owner = ownerText(info->uid);
    facts.permissions = permissionsText(*info);
    return facts;
}

FileInfoWindow::FileInfoWindow(std::string logicalPath, const Facts& facts) : m_path(std::move(logicalPath)) {
    setObjectName(QStringLiteral("FileInfoWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Tool);
    setWindowTitle(QString::fromStdString(facts.name + " Info"));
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
    const std::pair<const char*, const std::string*> rows[] = {
        {"Kind:", &facts.kind},         {"Size:", &facts.size},           {"Where:", &facts.place},
        {"Created:", &facts.created},   {"Modified:", &facts.modified},   {"Last opened:", &facts.lastOpened},
        {"Owner:", &facts.owner},       {"Permissions:", &facts.permissions},
    };
    static const char* const kFields[] = {"kind", "size", "place", "created", "modified", "lastOpened", "owner",
                                          "permissions"};
    int row = 0;
    for (const auto& [title, value] : rows) {
        auto* key = new QLabel(QString::fromLatin1(title), this);
        key->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto* text = new QLabel(this);
        text->setObjectName(QString::fromLatin1(kFields[row]));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setText(QString::fromStdString(*value));
        grid->addWidget(key, row, 0);
        grid->addWidget(text, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    setFixedWidth(kWidth);
}

QLabel* FileInfoWindow::valueLabel(const char* field) const { return findChild<QLabel*>(QString::fromLatin1(field)); }

bool FileInfoWindow::showForPath(const std::string& logicalPath) {
    const std::string path = platform::normalizePath(logicalPath);
    auto& open = windows();
    if (auto found = open.find(path); found != open.end() && found->second) {
        found->second->show();
        found->second->raise();
        found->second->activateWindow();
        return true;
    }
    const auto facts = factsForPath(path);
    if (!facts) return false;
    auto* window = new FileInfoWindow(path, *facts);
    open[path] = window;
    window->adjustSize();
    window->show();
    window->raise();
    return true;
}

std::vector<FileInfoWindow*> FileInfoWindow::openWindows() {
    std::vector<FileInfoWindow*> shown;
    for (const auto& [path, window] : windows())
        if (window) shown.push_back(window);
    return shown;
}
