/*
 * Implements the open panel for picking applications: a replaceable presenter, and a dialog that
 * lists one logical folder at a time through a file-system model and a proxy that decides which
 * rows are enabled. OpenAppPanel::open hands its settings to the installed presenter. The default
 * presenter builds an OpenAppPanelDialog, and the dialog reports its chosen paths to the
 * completion when it finishes. Inside the dialog, paths are read from the model as physical paths
 * and mapped back to logical paths inside the root. Rows whose mapping fails, or that are not
 * directories, are disabled, and bundles are chosen as one item rather than entered.
 */
#include "shell/OpenAppPanel.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <mutex>

#include "foundation/FileManagerUtils.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "strings/GeneralStringsLocalizable.h"
#include "ui-kit/PopupWindowSupport.h"
#include "ui-kit/WindowPlacement.h"

namespace {

// Guards g_presenter, which may be read and replaced from different threads.
std::mutex g_presenterMutex;
std::shared_ptr<OpenAppPanelPresenter> g_presenter;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The logical path a link stands for, or the path itself.
std::string resolvedLogical(const std::string& logical) {
    // When the path cannot be resolved, or its target falls outside the root, the input is
    // returned unchanged.
    const auto physical = platform::resolvedPhysicalPath(logical, true);
    const auto resolved = physical ? platform::logicalPathInsideRoot(*physical) : std::nullopt;
    return resolved.value_or(logical);
}

// A bundle, also through a link: chosen as one item, never entered.
bool isBundle(const std::string& logical) {
    // Checks both the path and its resolved target, so a link to a bundle is also treated as a
    // bundle.
    return platform::isPackage(logical) || platform::isPackage(resolvedLogical(logical));
}

class QtOpenAppPanelPresenter : public OpenAppPanelPresenter {
public:
    void open(const OpenAppPanelSettings& settings, OpenAppPanelCompletion completion) override {
        // A sheet of the window the user works in (the one a popup belongs
        // to), wholly on its screen and above it until answered.
        QWidget* window = windowThatStays(QApplication::activeWindow());
        auto* dialog = new OpenAppPanelDialog(settings, window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        placeSheetOverWindow(dialog, window);
        keepAboveWindowsItBlocks(dialog);
        // The dialog is the connection's context, so the lambda is dropped with it; an empty
        // completion is simply skipped, and any result but Accepted counts as a cancel.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, completion](int result) {
            if (!completion) return;
            if (result == QDialog::Accepted)
                completion(dialog->chosenPaths());
            else
                completion(std::nullopt);
        });
        dialog->open();
    }
};

}  // namespace

// Creates the default presenter lazily under the lock; if a test installs nullptr, the next call
// builds a fresh default one.
std::shared_ptr<OpenAppPanelPresenter> openAppPanelPresenter() {
    std::lock_guard lock(g_presenterMutex);
    if (!g_presenter) g_presenter = std::make_shared<QtOpenAppPanelPresenter>();
    return g_presenter;
}

void setOpenAppPanelPresenter(std::shared_ptr<OpenAppPanelPresenter> presenter) {
    std::lock_guard lock(g_presenterMutex);
    g_presenter = std::move(presenter);
}

OpenAppPanel::OpenAppPanel() {
    m_pOpenPanel.allowsMultipleSelection = true;
    m_pOpenPanel.canChooseFiles = true;
    m_pOpenPanel.canChooseDirectories = false;
}

bool OpenAppPanel::panelShouldEnableURL(std::optional<std::string_view> logicalPath) {
    // An absent or empty path is refused before the file system is asked.
    if (!logicalPath || logicalPath->empty()) return false;
    bool isDirectory = false;
    return fileExistsWithoutTraversingSymbolicLinkAtPath(logicalPath, &isDirectory) && isDirectory;
}

void OpenAppPanel::open(OpenAppPanelCompletion completion) {
    openAppPanelPresenter()->open(m_pOpenPanel, std::move(completion));
}

// ---------------------------------------------------------------------------

class OpenAppPanelDialog::EnableRuleModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // The proxy keeps every row but clears Enabled and Selectable where the rule fails. The row
    // cannot be clicked or selected, and chosenPaths and activated skip it.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
        auto* model = static_cast<QFileSystemModel*>(sourceModel());
        // Only places of the Mac: its model shows the machine's folders.
        const auto logical = platform::logicalPathInsideRoot(model->filePath(mapToSource(index)).toStdString());
        // A path with no logical form inside the root is disabled, as is anything
        // panelShouldEnableURL refuses (not an existing directory), so plain files appear greyed
        // out.
        if (!logical || !OpenAppPanel::panelShouldEnableURL(*logical))
            flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return flags;
    }
};

OpenAppPanelDialog::OpenAppPanelDialog(const OpenAppPanelSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("OpenAppPanel"));
    setWindowTitle(qs(settings.title));
    // Blocks only its parent window when there is one; without a parent it blocks the whole
    // program.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    resize(640, 420);
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    m_model->setReadOnly(true);
    // The model watches the root's physical location, which lets enterFolder find an index for any
    // folder below it.
    m_model->setRootPath(qs(platform::toPhysical("/")));
    m_proxy = new EnableRuleModel(this);
    m_proxy->setSourceModel(m_model);
    auto* column = new QVBoxLayout(this);
    if (!settings.message.empty()) {
        auto* message = new QLabel(this);
        message->setTextFormat(Qt::PlainText);
        message->setText(qs(settings.message));
        column->addWidget(message);
    }
    auto* pathRow = new QHBoxLayout;
    auto* upButton = new QPushButton(QStringLiteral("↑"), this);
    upButton->setObjectName(QStringLiteral("upButton"));
    upButton->setFixedWidth(32);
    upButton->setToolTip(qs(GeneralStringsLocalizable::openPanelEnclosingFolderToolTip()));
    m_folderLabel = new QLabel(this);
    m_folderLabel->setTextFormat(Qt::PlainText);
    pathRow->addWidget(upButton);
    pathRow->addWidget(m_folderLabel, 1);
    column->addLayout(pathRow);
    m_list = new QListView(this);
    m_list->setModel(m_proxy);
    m_list->setSelectionMode(settings.allowsMultipleSelection ? QAbstractItemView::ExtendedSelection
                                                              : QAbstractItemView::SingleSelection);
    column->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancelButton = new QPushButton(qs(GeneralStringsLocalizable::openPanelCancelButtonTitle()), this);
    m_openButton = new QPushButton(settings.prompt.empty() ? qs(GeneralStringsLocalizable::openPanelOpenButtonTitle()) : qs(settings.prompt), this);
    m_openButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(m_openButton);
    column->addLayout(buttons);
    connect(upButton, &QPushButton::clicked, this, &OpenAppPanelDialog::goUp);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // With nothing choosable selected, a single selected folder is entered as if double-clicked;
    // with several, or none, the click does nothing.
    connect(m_openButton, &QPushButton::clicked, this, [this] {
        const auto chosen = chosenPaths();
        if (!chosen.empty()) {
            accept();
            return;
        }
        // A folder without bundles among the choices is entered instead.
        const auto selected = m_list->selectionModel()->selectedIndexes();
        if (selected.size() == 1) activated(selected.first());
    });
    connect(m_list, &QListView::activated, this, &OpenAppPanelDialog::activated);
    // Falls back to the logical root when no start folder is set or it cannot be entered.
    if (!settings.directory || !enterFolder(*settings.directory)) enterFolder("/");
}

std::string OpenAppPanelDialog::currentFolder() const { return m_currentFolder; }

bool OpenAppPanelDialog::enterFolder(std::string_view logicalPath) {
    // Each check returns false and leaves the current folder unchanged. The path must normalize,
    // resolve to a physical path that maps back inside the root, be an existing directory, not be
    // a bundle (the root excepted), and have a model index.
    const auto normalized = platform::logicalPathFromOutside(logicalPath);
    if (!normalized) return false;
    const auto physical = platform::resolvedPhysicalPath(*normalized, true);
    const auto resolved = physical ? platform::logicalPathInsideRoot(*physical) : std::nullopt;
    if (!resolved) return false;
    bool isDirectory = false;
    if (!fileExistsWithoutTraversingSymbolicLinkAtPath(*normalized, &isDirectory) || !isDirectory) return false;
    if (*normalized != "/" && isBundle(*normalized)) return false;
    const QModelIndex source = m_model->index(qs(*physical));
    if (!source.isValid()) return false;
    // Stores the resolved path, so entering a link to a folder shows and records the target's
    // logical path.
    m_currentFolder = *resolved;
    m_list->setRootIndex(m_proxy->mapFromSource(source));
    m_folderLabel->setText(qs(m_currentFolder));
    return true;
}

std::string OpenAppPanelDialog::logicalPathOf(const QModelIndex& proxyIndex) const {
    // Yields an empty string for a row outside the root; callers treat that as "no path".
    return platform::logicalPathInsideRoot(m_model->filePath(m_proxy->mapToSource(proxyIndex)).toStdString())
        .value_or(std::string());
}

std::vector<std::pair<std::string, bool>> OpenAppPanelDialog::entries() const {
    std::vector<std::pair<std::string, bool>> result;
    const QModelIndex root = m_list->rootIndex();
    for (int row = 0; row < m_proxy->rowCount(root); ++row) {
        const QModelIndex index = m_proxy->index(row, 0, root);
        // Each pair is the row's logical path with whether the proxy enabled it.
        result.emplace_back(logicalPathOf(index), bool(m_proxy->flags(index) & Qt::ItemIsEnabled));
    }
    return result;
}

void OpenAppPanelDialog::selectPaths(const std::vector<std::string>& logicalPaths) {
    m_list->clearSelection();
    const QModelIndex root = m_list->rootIndex();
    for (int row = 0; row < m_proxy->rowCount(root); ++row) {
        const QModelIndex index = m_proxy->index(row, 0, root);
        // Matches whole logical path strings exactly, and only among the rows of the current
        // folder.
        if (std::find(logicalPaths.begin(), logicalPaths.end(), logicalPathOf(index)) != logicalPaths.end())
            m_list->selectionModel()->select(index, QItemSelectionModel::Select);
    }
}

std::vector<std::string> OpenAppPanelDialog::chosenPaths() const {
    std::vector<std::string> chosen;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes()) {
        // Disabled rows and rows with no logical path are never returned, whatever the selection
        // holds.
        if (!(m_proxy->flags(index) & Qt::ItemIsEnabled)) continue;
        const std::string logical = logicalPathOf(index);
        if (logical.empty()) continue;
        // Folders other than bundles are entered, not chosen.
        if (!m_settings.canChooseDirectories && !isBundle(logical)) continue;
        chosen.push_back(logical);
    }
    // Sorted, so the result does not depend on the order in which items were selected.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

void OpenAppPanelDialog::activated(const QModelIndex& index) {
    if (!(m_proxy->flags(index) & Qt::ItemIsEnabled)) return;
    const std::string logical = logicalPathOf(index);
    if (logical.empty()) return;
    // Activating a bundle makes it the only selection and accepts at once, so the completion
    // receives just that bundle.
    if (isBundle(logical)) {
        m_list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        accept();
        return;
    }
    enterFolder(logical);
}

void OpenAppPanelDialog::goUp() {
    // Does nothing at the root. Otherwise it enters the parent folder, e.g.
    // "/Applications/Utilities" becomes "/Applications"; if that fails the folder stays as it was.
    if (m_currentFolder != "/") enterFolder(platform::deletingLastPathComponent(m_currentFolder));
}
