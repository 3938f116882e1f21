/*
 * Lets the user pick files and folders inside the virtual Mac, hands back the picks as the Mac's
 * logical paths, and lets tests swap in their own presenter. MacFolderModel filters a
 * QFileSystemModel: hidden entries go, bundle folders show as leaves, and files show only where
 * the panel can choose them. MacOpenPanelDialog puts that model in a tree rooted at the Mac's "/",
 * opens the home folder, and enables OK only while something choosable is selected.
 * QtPreferencesOpenPanelPresenter shows the dialog without blocking and calls the completion when
 * it finishes. shared() gives the test presenter while one is set, else the single Qt presenter.
 */
#include "preferences/PreferencesOpenPanel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTreeView>
#include <QVBoxLayout>

#include "foundation/PathsGenerator.h"
#include "platform/Root.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/PopupWindowSupport.h"
#include "ui-kit/WindowPlacement.h"

namespace {

// Folders that a Mac shows as one item: chosen whole, never opened.
bool isBundleName(const QString& name) {
    // Extensions are compared case-insensitively, so "Tool.APP" counts as a bundle.
    static const QStringList kBundles = {QStringLiteral("app"), QStringLiteral("pkg"), QStringLiteral("bundle"),
                                         QStringLiteral("prefPane"), QStringLiteral("plugin"),
                                         QStringLiteral("saver"), QStringLiteral("wdgt"), QStringLiteral("kext")};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 means a name that only starts with a dot, such as ".app", is not a bundle.
    return dot > 0 && kBundles.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

// The folders of the Mac as its user sees them: bundles are leaves, hidden
// entries stay hidden, and files show only where the panel can choose them.
class MacFolderModel final : public QSortFilterProxyModel {
public:
    // The panel is held by value, so the settings stay fixed for the model's lifetime.
    MacFolderModel(const PreferencesOpenPanel& panel, QString top, QObject* parent)
        : QSortFilterProxyModel(parent), m_panel(panel), m_top(std::move(top)) {}
    QFileSystemModel* files() const { return static_cast<QFileSystemModel*>(sourceModel()); }
    bool isBundle(const QModelIndex& index) const {
        const QModelIndex source = mapToSource(index);
        return files()->isDir(source) && isBundleName(files()->fileName(source));
    }
    // Returning false for a bundle hides its expand arrow, so it is chosen as one item.
    bool hasChildren(const QModelIndex& parent) const override {
        return parent.isValid() && isBundle(parent) ? false : QSortFilterProxyModel::hasChildren(parent);
    }
    // Also refusing to fetch means a bundle's contents are never read from disk.
    bool canFetchMore(const QModelIndex& parent) const override {
        return parent.isValid() && isBundle(parent) ? false : QSortFilterProxyModel::canFetchMore(parent);
    }
    // What the panel may answer with.
    bool isChoosable(const QModelIndex& index) const {
        const QModelIndex source = mapToSource(index);
        const QString name = files()->fileName(source);
        const bool bundle = files()->isDir(source) && isBundleName(name);
        if (files()->isDir(source) && !bundle) return m_panel.canChooseDirectories;
        if (bundle) return m_panel.canChooseFiles ? hasAllowedType(name) : m_panel.canChooseDirectories;
        return m_panel.canChooseFiles && hasAllowedType(name);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QModelIndex source = files()->index(row, 0, parent);
        const QString name = files()->fileName(source);
        // The Mac's own folder and the folders above it stay, whatever their names.
        const QString path = files()->filePath(source);
        // Keeps the root and every folder above it, even hidden ones, because the tree could not
        // reach the root otherwise. With m_top "/data/root", the path "/data" becomes "/data/" and
        // is kept; "/" already ends in a slash and is kept as it is.
        if (m_top == path || m_top.startsWith(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'))) return true;
        // Below the root, any dot-named entry is dropped, whether or not it is a folder.
        if (name.startsWith(QLatin1Char('.'))) return false;
        // Folders always stay so they can be browsed, even where folders cannot be chosen.
        if (files()->isDir(source)) return true;
        return m_panel.canChooseFiles && hasAllowedType(name);
    }

private:
    // An empty list accepts every name; otherwise the name must end in "." plus one of the types,
    // in any case, so "Setup.PKG" matches "pkg".
    bool hasAllowedType(const QString& name) const {
        if (m_panel.allowedFileTypes.empty()) return true;
        for (const auto& type : m_panel.allowedFileTypes)
            if (name.endsWith(QLatin1Char('.') + QString::fromStdString(type), Qt::CaseInsensitive)) return true;
        return false;
    }
    PreferencesOpenPanel m_panel;
    QString m_top;
};

// An open panel over the virtual Mac: the tree starts at the Mac's "/",
// shows the Mac's own paths, and picks an application as one item.
class MacOpenPanelDialog final : public QDialog {
public:
    MacOpenPanelDialog(const PreferencesOpenPanel& panel, QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("PreferencesOpenPanel"));
        // The title falls back to the prompt when no title is given.
        setWindowTitle(QString::fromStdString(panel.title.empty() ? panel.prompt : panel.title));
        resize(640, 420);
        auto* files = new QFileSystemModel(this);
        // Hidden entries are listed here so the proxy can decide on them itself, which keeps the
        // hidden folders above the root.
        files->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        files->setReadOnly(true);
        QString top = QString::fromStdString(platform::toPhysical("/"));
        while (top.size() > 1 && top.endsWith(QLatin1Char('/'))) top.chop(1);
        // Setting the root path makes the file model start loading from the Mac's top.
        files->setRootPath(top);
        m_model = new MacFolderModel(panel, top, this);
        m_model->setSourceModel(files);
        m_view = new QTreeView(this);
        m_view->setObjectName(QStringLiteral("openPanelTree"));
        m_view->setModel(m_model);
        // The tree starts at the Mac's "/" rather than at the real file system's root.
        m_view->setRootIndex(m_model->mapFromSource(files->index(top)));
        // Only the name column stays; size, type and date are hidden.
        for (int column = 1; column < files->columnCount(); ++column) m_view->hideColumn(column);
        m_view->setHeaderHidden(true);
        m_view->setSelectionMode(panel.allowsMultipleSelection ? QAbstractItemView::ExtendedSelection
                                                               : QAbstractItemView::SingleSelection);
        m_pathLabel = new QLabel(this);
        m_pathLabel->setObjectName(QStringLiteral("openPanelPath"));
        m_pathLabel->setTextFormat(Qt::PlainText);
        m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        // The custom prompt replaces the OK label and goes through mnemonicSafeText first.
        if (!panel.prompt.empty()) m_buttons->button(QDialogButtonBox::Ok)->setText(mnemonicSafeText(panel.prompt));
        auto* column = new QVBoxLayout(this);
        column->addWidget(m_view, 1);
        column->addWidget(m_pathLabel);
        column->addWidget(m_buttons);
        connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
        // Opening an application picks it, as a Mac's panel does.
        connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
            // Only a choosable bundle accepts on double-click; a plain folder just expands as
            // usual.
            if (m_model->isBundle(index) && m_model->isChoosable(index)) accept();
        });
        // The user's home folder open at the start.
        const QString home = QString::fromStdString(platform::toPhysical(PathsGenerator::GetInstance().getHomeDirectory()));
        const QModelIndex homeIndex = m_model->mapFromSource(files->index(home));
        // Walks from home up through its parents, expanding each one so that home is visible.
        for (QModelIndex at = homeIndex; at.isValid(); at = at.parent()) m_view->expand(at);
        m_view->scrollTo(homeIndex);
        // Called once here so that the label and the OK button match the empty start selection.
        selectionChanged();
    }
    // The chosen items as the Mac's paths.
    std::vector<std::string> chosenPaths() const {
        // selectedRows gives column 0 only, so each selected row is counted once.
        std::vector<std::string> paths;
        for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
            if (m_model->isChoosable(index))
                if (auto path = platform::logicalPathInsideRoot(
                        m_model->files()->filePath(m_model->mapToSource(index)).toStdString()))
                    paths.push_back(std::move(*path));
        return paths;
    }

private:
    // The label follows the current item, but OK follows the whole selection; OK is off when
    // nothing selected is choosable or inside the Mac.
    void selectionChanged() {
        const QModelIndex current = m_view->currentIndex();
        const auto path = current.isValid()
                              ? platform::logicalPathInsideRoot(
                                    m_model->files()->filePath(m_model->mapToSource(current)).toStdString())
                              : std::nullopt;
        // An item outside the Mac shows an empty label.
        m_pathLabel->setText(QString::fromStdString(path.value_or("")));
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!chosenPaths().empty());
    }

    MacFolderModel* m_model;
    QTreeView* m_view;
    QLabel* m_pathLabel;
    QDialogButtonBox* m_buttons;
};

// The Mac's folders in the panel above; what it answers goes back as
// logical paths, and paths outside the Mac are dropped.
class QtPreferencesOpenPanelPresenter final : public PreferencesOpenPanelPresenter {
public:
    void open(const PreferencesOpenPanel& panel, QWidget* parent, PreferencesOpenPanelCompletion completion) override {
        // WA_DeleteOnClose makes the dialog delete itself when it closes, so it needs no owner
        // here.
        auto* dialog = new MacOpenPanelDialog(panel, parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::ApplicationModal);
        // Application-modal, not a sheet: centred on its window.
        placeModalPanelOverWindow(dialog, windowThatStays(parent));
        keepAboveWindowsItBlocks(dialog);
        // An empty completion means nothing is reported. A cancel reports nullopt, and an accept
        // reports the chosen logical paths, which may be empty.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, completion](int result) {
            if (!completion) return;
            if (result != QDialog::Accepted) return completion(std::nullopt);
            completion(dialog->chosenPaths());
        });
        // show(), not open(): open() would make it modal to its window alone.
        // Shown application-modal, it still returns at once.
        dialog->show();
    }
};

// A function-local static holds the test presenter; it is empty until setSharedForTesting sets
// one.
std::shared_ptr<PreferencesOpenPanelPresenter>& testPresenter() {
    static std::shared_ptr<PreferencesOpenPanelPresenter> presenter;
    return presenter;
}

}  // namespace

std::shared_ptr<PreferencesOpenPanelPresenter> PreferencesOpenPanelPresenter::shared() {
    // While a test presenter is set it wins; otherwise the Qt presenter is used.
    if (testPresenter()) return testPresenter();
    return onScreen();
}

std::shared_ptr<PreferencesOpenPanelPresenter> PreferencesOpenPanelPresenter::onScreen() {
    // One Qt presenter is made on the first call and then shared by every later call.
    static const auto qtPresenter = std::make_shared<QtPreferencesOpenPanelPresenter>();
    return qtPresenter;
}

void PreferencesOpenPanelPresenter::setSharedForTesting(std::shared_ptr<PreferencesOpenPanelPresenter> presenter) {
    testPresenter() = std::move(presenter);
}
