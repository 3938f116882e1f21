#include "preferences/PreferencesOpenPanel.h"

#include <QFileDialog>
#include <QStringList>

#include "foundation/PathsGenerator.h"
#include "platform/Root.h"

namespace {

// A QFileDialog over the physical folders of the virtual Mac; what it
// answers goes back as logical paths, and paths outside the Mac are dropped.
class QtPreferencesOpenPanelPresenter final : public PreferencesOpenPanelPresenter {
public:
    void open(const PreferencesOpenPanel& panel, QWidget* parent, PreferencesOpenPanelCompletion completion) override {
        auto* dialog = new QFileDialog(parent, QString::fromStdString(panel.title),
                                       QString::fromStdString(platform::toPhysical(PathsGenerator::GetInstance().getHomeDirectory())));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(panel.prompt));
        if (!panel.canChooseFiles) {
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
        } else {
            dialog->setFileMode(panel.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
            if (!panel.allowedFileTypes.empty()) {
                QStringList patterns;
                for (const auto& type : panel.allowedFileTypes) patterns << QStringLiteral("*.") + QString::fromStdString(type);
                dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
            }
        }
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completion](int result) {
            if (!completion) return;
            if (result != QDialog::Accepted) return completion(std::nullopt);
            std::vector<std::string> paths;
            for (const QString& file : dialog->selectedFiles())
                if (auto path = logicalPathInsideRoot(file.toStdString())) paths.push_back(std::move(*path));
            completion(std::move(paths));
        });
        dialog->open();
    }
};

std::shared_ptr<PreferencesOpenPanelPresenter>& testPresenter() {
    static std::shared_ptr<PreferencesOpenPanelPresenter> presenter;
    return presenter;
}

}  // namespace

std::shared_ptr<PreferencesOpenPanelPresenter> PreferencesOpenPanelPresenter::shared() {
    if (testPresenter()) return testPresenter();
    static const auto qtPresenter = std::make_shared<QtPreferencesOpenPanelPresenter>();
    return qtPresenter;
}

void PreferencesOpenPanelPresenter::setSharedForTesting(std::shared_ptr<PreferencesOpenPanelPresenter> presenter) {
    testPresenter() = std::move(presenter);
}

std::optional<std::string> logicalPathInsideRoot(const std::string& physicalPath) {
    if (platform::hasVirtualRoot()) {
        const std::string& root = platform::rootFolder();
        const bool inside = physicalPath.compare(0, root.size(), root) == 0 &&
                            (physicalPath.size() == root.size() || physicalPath[root.size()] == '/');
        if (!inside) return std::nullopt;
    }
    return platform::logicalPathFromOutside(platform::toLogical(physicalPath));
}
