#pragma once

#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "knowledge/SkipLeftoverItem.h"
#include "knowledge/SkipListItem.h"
#include "platform/NotificationCenter.h"
#include "preferences/PreferencesPane.h"
#include "settings/ExtSkipItem.h"

class ExtSkipList;
class QLabel;
class SkipListManager;
class SkipLeftoversManager;

// What the Skip List tab asks of the application model and of the
// extensions. The program's answers go to the applications list, the found
// files and (once they exist) the extension groups; tests replace them.
class PreferencesSkipListModel {
public:
    virtual ~PreferencesSkipListModel() = default;
    // An application or folder put on the skip list leaves the lists.
    virtual void removeFromModelBundleWithPathAfterAddToSkipList(const std::string& path);
    // Every found item cached at or below the folder leaves its lists.
    virtual void removeCachedItemsWithPathPrefix(const std::string& path);
    // The pending add-applications operation takes the path.
    virtual void addTaskForPath(const std::string& path);
    virtual void performAddAppsOperation();
    // Remains put back from the skip list.
    virtual void restoreFromSkipListLeftoverWithIdentifier(const std::string& uniqueIdentifier);
    // The extension skip list: the extension manager's.
    virtual ExtSkipList* extSkipList();
    // Hands a file to the installation-files group, which puts its item on
    // the skip list; NO for a file of another kind or without the group.
    virtual bool addInstallationFileToSkipList(const std::string& path);

    static std::shared_ptr<PreferencesSkipListModel> shared();
    // Tests: the model until called with nullptr.
    static void setSharedForTesting(std::shared_ptr<PreferencesSkipListModel> model);
};

// The Skip List tab: every skip list of the program in one table, in
// sections (folders, applications, remains, then the extension groups).
// Entries are added through an open panel or by dropping applications and
// installation files, and removed with the minus button or the Delete key;
// what is removed comes back to the lists of the main window.
class PreferencesSkipListView : public PreferencesPane {
    Q_OBJECT
public:
    struct GroupRow {
        std::string title;
    };
    using Row = std::variant<GroupRow, SkipListItem, SkipLeftoverItem, std::shared_ptr<ExtSkipItem>>;

    explicit PreferencesSkipListView(QWidget* parent = nullptr);

    void loadDefaultInformation() override;
    void updateData() override;
    void updateSettings();
    void updateRemoveButton();

    void onPreessAddButton();
    void addPathesArrayToSkipList(const std::vector<std::string>& paths);
    void onPressRemoveButton();
    void selectAllPressed();
    void deselectAllPressed();
    // Applications and installation files (".dmg", ".pkg", ".ipa", any case)
    // that exist.
    static bool isAllowedPathForDrag(const std::string& path);

    const std::vector<Row>& rows() const { return m_arrSkipList; }
    // The cell widget of a row (a PrefsTableCellView or a PrefsTableGroupCellView).
    QWidget* cellForRow(int row) const;
    // Selects exactly these rows (group rows cannot be selected).
    void selectRows(const std::vector<int>& rows);
    std::vector<int> selectedRows() const;

    QListView* tableViewSkipList;
    QLabel* instructionInTableFooterTextField;
    QLabel* tableTitle;
    QPushButton* m_addButton;
    QPushButton* m_removeButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* createCellForRow(const Row& row) const;
    SkipListManager* skipListManager = nullptr;
    std::vector<Row> m_arrSkipList;
    QStandardItemModel* m_model;
    platform::ObserverToken m_skipListObserver;
};
