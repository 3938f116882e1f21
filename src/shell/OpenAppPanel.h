#pragma once

#include <QDialog>
#include <QSortFilterProxyModel>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QFileSystemModel;
class QLabel;
class QListView;
class QPushButton;

// What the caller sets before the panel opens.
struct OpenAppPanelSettings {
    std::string title;
    std::string message;
    std::string prompt;
    std::optional<std::string> directory;  // logical folder to start in
    bool allowsMultipleSelection = true;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
};

// The chosen logical paths, or nothing when the user cancelled.
using OpenAppPanelCompletion = std::function<void(std::optional<std::vector<std::string>>)>;

// Shows the panel: the program's is a dialog of its own; tests replace it.
class OpenAppPanelPresenter {
public:
    virtual ~OpenAppPanelPresenter() = default;
    virtual void open(const OpenAppPanelSettings& settings, OpenAppPanelCompletion completion) = 0;
};

std::shared_ptr<OpenAppPanelPresenter> openAppPanelPresenter();
void setOpenAppPanelPresenter(std::shared_ptr<OpenAppPanelPresenter> presenter);

// The open panel in which the user picks applications to uninstall or reset:
// several choices, bundles chosen as one item, folders entered, plain files
// and dangling links disabled.
class OpenAppPanel {
public:
    OpenAppPanel();

    // The panel's settings, for the caller to set title, prompt and start folder.
    OpenAppPanelSettings& getOpenPanel() { return m_pOpenPanel; }

    // Whether an entry (a logical path) can be chosen: it exists and is a
    // folder, a link counting by its target.
    static bool panelShouldEnableURL(std::optional<std::string_view> logicalPath);

    // Opens the panel through the installed presenter; the completion gets
    // the chosen paths once, or nothing when cancelled.
    void open(OpenAppPanelCompletion completion);

private:
    OpenAppPanelSettings m_pOpenPanel;
};

// The dialog behind the program's presenter: the virtual Mac's folders over
// the file system, entered by double click, with bundles as single items.
class OpenAppPanelDialog : public QDialog {
    Q_OBJECT
public:
    explicit OpenAppPanelDialog(const OpenAppPanelSettings& settings, QWidget* parent = nullptr);

    // The logical folder shown.
    std::string currentFolder() const;
    // Enters a logical folder (not a bundle) inside the root; NO otherwise.
    bool enterFolder(std::string_view logicalPath);
    // The logical paths listed in the current folder, with whether each is enabled.
    std::vector<std::pair<std::string, bool>> entries() const;
    // Selects the listed entries with these logical paths.
    void selectPaths(const std::vector<std::string>& logicalPaths);
    // The enabled chosen entries, as logical paths inside the root.
    std::vector<std::string> chosenPaths() const;

    QListView* listView() const { return m_list; }

private:
    void activated(const QModelIndex& index);
    void goUp();
    std::string logicalPathOf(const QModelIndex& proxyIndex) const;

    class EnableRuleModel;
    OpenAppPanelSettings m_settings;
    QFileSystemModel* m_model = nullptr;
    EnableRuleModel* m_proxy = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_folderLabel = nullptr;
    QPushButton* m_openButton = nullptr;
    std::string m_currentFolder = "/";
};
