// The panels that answer a place of the virtual Mac walk the machine's
// folders. A place outside the Mac's folder is refused on the panel, with an
// alert, and the panel stays open to choose again: it is never taken for the
// Mac's place of the same path.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "platform/FileManager.h"
#include "shell/QtReportSavePanel.h"
#include "strings/GeneralStringsLocalizable.h"
#include "ui-kit/AlertPresenter.h"

namespace fs = std::filesystem;

namespace {

class PanelsOutsideTheMacTest : public ShellTest {
protected:
    void SetUp() override {
        std::string folder = (fs::temp_directory_path() / "brisqo-outside-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        outside = folder;
        // The Mac has a folder of the same path: taken for it, the choice
        // outside would name that other folder.
        m_bundle.root().mkdir(outside);
        m_bundle.root().mkdir("/Users/tester/Chosen");
        // The program's own private folder, a host folder, is no place of the Mac either.
        hostFolder = platform::temporaryDirectory() + "/chosen";
        fs::create_directories(hostFolder);
        window.resize(500, 300);
        window.show();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(outside, ec);
        fs::remove_all(hostFolder, ec);
    }

    // The shown file dialog of that name.
    static QFileDialog* shownPanel(const QString& name) {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->objectName() == name && panel->isVisible())
                return panel;
        return nullptr;
    }
    // The alert the panel shows now.
    static QDialog* shownAlert(QWidget* panel) {
        for (auto* alert : panel->findChildren<QDialog*>(QStringLiteral("ColoredAlert")))
            if (alert->isVisible()) return alert;
        return nullptr;
    }

    QWidget window;
    std::string outside, hostFolder;
};

TEST_F(PanelsOutsideTheMacTest, APlaceOutsideTheMacIsRefusedOnThePanelWhichStaysOpenAndOneInsideIsTaken) {
    using Answer = std::function<void(std::optional<std::string>)>;
    struct Panel {
        const char* kind;
        QString name;
        std::function<void(Answer)> open;
        std::string chosenIn;  // what is chosen in a folder: the folder itself, or a file's name in it
    };
    QtReportSavePanel savePanel;
    const Panel panels[] = {
        {"the folder panel", QStringLiteral("FolderOpenPanel"),
         [&](Answer answer) {
             ASSERT_TRUE(QtAlertPresenter::shared()->beginFolderOpenPanelSheet(
                 sheetWindowForWidget(&window), {"Grant access to a folder", "Grant Access", std::string("/Users/tester")},
                 std::move(answer)));
         },
         ""},
        {"the report's save panel", QStringLiteral("reportSavePanel"),
         [&](Answer answer) { savePanel.chooseReportPath("Report", "txt", std::move(answer)); }, "/report.txt"},
    };
    for (const auto& panel : panels) {
        SCOPED_TRACE(panel.kind);
        std::vector<std::optional<std::string>> answers;
        panel.open([&](std::optional<std::string> chosen) { answers.push_back(chosen); });
        QFileDialog* dialog = shownPanel(panel.name);
        ASSERT_TRUE(dialog);
        for (const std::string& place : {outside, hostFolder}) {
            SCOPED_TRACE(place);
            dialog->selectFile(QString::fromStdString(place + panel.chosenIn));
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
            EXPECT_TRUE(answers.empty()) << "answered " << answers.front().value_or("(nothing)");
            EXPECT_TRUE(dialog->isVisible()) << "the panel closed";
            QDialog* alert = shownAlert(dialog);
            ASSERT_TRUE(alert) << "refused without a word";
            EXPECT_EQ(alert->findChild<QLabel*>(QStringLiteral("messageText"))->text().toStdString(),
                      GeneralStringsLocalizable::panelPlaceOutsideVirtualMac());
            alert->grab().save(QStringLiteral(BRISQO_GRAB_DIR "/panel-place-outside-alert.png"));
            dialog->grab().save(QStringLiteral(BRISQO_GRAB_DIR "/panel-place-outside.png"));
            alert->findChild<QPushButton*>(QStringLiteral("alertButton1"))->click();
            EXPECT_FALSE(shownAlert(dialog));
            EXPECT_TRUE(dialog->isVisible()) << "answering the alert closed the panel";
        }
        dialog->selectFile(QString::fromStdString(m_bundle.root().phys("/Users/tester/Chosen") + panel.chosenIn));
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{"/Users/tester/Chosen" + panel.chosenIn}));
        EXPECT_FALSE(dialog->isVisible());
    }
}

}  // namespace
