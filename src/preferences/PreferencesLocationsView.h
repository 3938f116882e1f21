#pragma once

#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <string>
#include <vector>

#include "preferences/PreferencesControls.h"
#include "preferences/PreferencesPane.h"
#include "ui-kit/TableCellViewWithTracking.h"


// One location of the table: its folder icon, its path (the home folder
// shown as "~"), and a reveal button while the pointer is over it.
class PreferencesLocationsCellView : public TableCellViewWithTracking {
    Q_OBJECT
public:
    explicit PreferencesLocationsCellView(QWidget* parent = nullptr);

    const std::string& folderPath() const { return m_folderPath; }
    void setFolderPath(const std::string& path);
    // The row's selection never changes the cell's look.
    void setBackgroundStyle(int) {}
    // The path as shown: the home folder, or a path inside it, begins with "~".
    static std::string displayPath(const std::string& path, const std::string& home);

    QLabel* nameLabel;
    QToolButton* openButton;
    QLabel* folderImage;

protected:
    void hoverChanged(bool hovered) override;

private:
    void openButtonPressed();
    std::string m_folderPath;
};

// The Locations tab: the folders searched for applications, with plus and
// minus buttons, the rescan offered after a folder was added, and the box
// that turns the suggestion to add folders of running applications on or off.
class PreferencesLocationsView : public PreferencesPane {
    Q_OBJECT
public:
    explicit PreferencesLocationsView(QWidget* parent = nullptr);

    void loadDefaultInformation() override;
    void updateData() override;

    void addLocation();
    void removeLocation();
    void showRecomendationToAddToLocationsSelector();
    void tableViewSelectionDidChange();

    const std::vector<std::string>& paths() const { return m_paths; }
    // The cell of a row; nullptr outside the list.
    PreferencesLocationsCellView* cellForRow(int row) const;

    QListView* tableView;
    QPushButton* plusButton;
    QPushButton* minusButton;
    QLabel* tableTitle;
    QLabel* buttonsDescription;
    PreferencesCheckboxButton* showRecomendationToAddToLocationsCheckbox;
    QLabel* showRecomendationToAddToLocationsDescriptionTextField;

private:
    void selectRowAlone(int row);
    QStandardItemModel* m_model;
    std::vector<std::string> m_paths;
};
