#pragma once

#include <QFileDialog>
#include <optional>
#include <string>

// Qt's own file dialog (never the desktop's native one) for a panel that
// answers a place of the virtual Mac. It walks the machine's folders, so the
// user can reach places outside the Mac's folder; such a choice is refused
// with an alert on the dialog, which stays open to choose again. It is never
// taken for the Mac's place of the same path, which is another folder.
class MacFileDialog : public QFileDialog {
public:
    explicit MacFileDialog(QWidget* parent = nullptr);

    // The chosen place as the Mac's path; nothing when none is chosen or it
    // lies outside the Mac.
    std::optional<std::string> chosenLogicalPath() const;

    void accept() override;
};
