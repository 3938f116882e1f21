/*
 * Shows the report's save dialog in the virtual Mac's home folder and hands the chosen logical
 * path, or nothing on cancel, to the completion. It also opens a saved report through the
 * workspace.
 */
#include "shell/QtReportSavePanel.h"

#include <QApplication>
#include <QFileDialog>

#include "platform/Root.h"
#include "platform/UserDatabase.h"
#include "ui-kit/MacFileDialog.h"
#include "ui-kit/WorkspaceRequests.h"

void QtReportSavePanel::chooseReportPath(std::string_view suggestedName, std::string_view fileType,
                                         std::function<void(std::optional<std::string>)> completion) {
    // A file outside the virtual Mac is refused on the panel, which stays
    // open: the program writes only inside the Mac.
    auto* dialog = new MacFileDialog;
    dialog->setObjectName(QStringLiteral("reportSavePanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QString type = QString::fromUtf8(fileType.data(), qsizetype(fileType.size()));
    dialog->setDefaultSuffix(type);
    // Example: suggestedName "Report" and fileType "txt" give the filter "*.txt", the preselected
    // name "Report.txt" and the default suffix "txt".
    dialog->setNameFilter(QStringLiteral("*.") + type);
    dialog->setDirectory(QString::fromStdString(platform::toPhysical(platform::homeDirectory())));
    dialog->selectFile(QString::fromUtf8(suggestedName.data(), qsizetype(suggestedName.size())) + "." + type);
    // The completion is moved out and cleared before it is called, so it runs at most once even if
    // finished is emitted again.
    auto answer = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(completion));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        if (!*answer) return;
        auto reply = std::move(*answer);
        *answer = nullptr;
        reply(result == QDialog::Accepted ? dialog->chosenLogicalPath() : std::nullopt);
    });
    dialog->open();
}

void QtReportSavePanel::openWithDefaultApplication(const std::string& path) {
    // The active window, which may be null, is passed along with the path.
    WorkspaceRequests::openFile(path, QApplication::activeWindow());
}
