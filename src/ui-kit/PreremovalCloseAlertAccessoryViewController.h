#pragma once

#include <QWidget>
#include <vector>

#include "leftovers/AppNameWithIcon.h"

class QLabel;
class QTableView;
class QVTextViewContainer;

// A line of the close alert's list: the application's icon and name.
class ApplicationToCloseCellView : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationToCloseCellView(QWidget* parent = nullptr);
    QLabel* appNameLabel() const { return m_appNameLabel; }
    QLabel* appIconView() const { return m_appIconView; }

private:
    QLabel* m_appIconView;
    QLabel* m_appNameLabel;
};

// The close alert's accessory: the running applications, 26 points a row in
// a list at most 150 points high, and the body text beneath, 450 points wide.
class PreremovalCloseAlertAccessoryViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 26;
    static constexpr double kWidth = 450.0;

    explicit PreremovalCloseAlertAccessoryViewController(QWidget* parent = nullptr);

    // Fills the list and the text and sizes the view.
    void configureWithApplicationsSuggestTermination(const std::vector<AppNameWithIcon>& apps, bool suggestTermination);

    int numberOfRowsInTableView() const { return static_cast<int>(m_apps.size()); }
    // The row's cell, or nothing for a row outside the list.
    ApplicationToCloseCellView* tableViewViewForRow(int row) const;

    QTableView* tableView() const { return m_tableView; }
    QVTextViewContainer* labelBeneath() const { return m_labelBeneath; }
    int tableViewHeight() const;
    const std::vector<AppNameWithIcon>& apps() const { return m_apps; }

private:
    class Model;
    Model* m_model;
    std::vector<AppNameWithIcon> m_apps;
    QTableView* m_tableView;
    QVTextViewContainer* m_labelBeneath;
};
