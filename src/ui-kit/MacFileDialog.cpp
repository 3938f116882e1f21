/*
 * A non-native file dialog that accepts only places inside the virtual Mac's root. A choice
 * outside it shows an alert on the dialog and keeps the dialog open.
 */
#include "ui-kit/MacFileDialog.h"

#include <QFile>

#include "platform/Root.h"
#include "strings/GeneralStringsLocalizable.h"
#include "ui-kit/AlertPresenter.h"

MacFileDialog::MacFileDialog(QWidget* parent) : QFileDialog(parent) {
    // A native dialog closes itself before accept() is asked: a refused
    // choice could not keep it open.
    setOption(QFileDialog::DontUseNativeDialog);
}

std::optional<std::string> MacFileDialog::chosenLogicalPath() const {
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    // Only the first selection counts. It is turned into local file-name bytes and mapped into the
    // root, which gives nothing for a path outside it.
    return platform::logicalPathInsideRoot(QFile::encodeName(chosen.first()).toStdString());
}

void MacFileDialog::accept() {
    // An empty selection goes on to the base accept; only a selection that maps outside the root
    // is refused.
    if (!selectedFiles().isEmpty() && !chosenLogicalPath()) {
        AlertPresenter::shared().beginSheetModalForWindow(
            ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText(
                GeneralStringsLocalizable::panelPlaceOutsideVirtualMac(), std::nullopt, ""),
            this, nullptr);
        // Returning without the base accept keeps the dialog open for another choice.
        return;
    }
    QFileDialog::accept();
}
