#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <string>

class AppsListVC;
class QAction;
class QMenu;
class CustomButton;
class QWidget;

// The sort button's menu above the applications list. Built once; every
// time it opens it marks the current order and shows "Newest" only while
// the remains screen has newest entries. The choice goes to the list
// controller, which keeps it in the list model. Main thread only.
class AppsListSortController : public QObject {
    Q_OBJECT
public:
    AppsListSortController(AppsListVC* delegate, CustomButton* sortButton);
    ~AppsListSortController() override;

    // Nothing until the first showing.
    QMenu* sortMenu() const { return m_sortMenu; }
    void buildSortMenu();
    void showSortMenuRelativeToButton(QWidget* button);
    // Marks the current order and hides or shows "Newest" and its separator.
    void validateMenuItems();
    void tryToSetSortType(int64_t sortType);
    void updateSortButtonTitle();
    static std::string sortButtonTitleForSort(int64_t sortType);
    static std::string localizedMenuItemNameOfSort(int64_t sortType);

private:
    void addSortMenuItemWithType(int64_t sortType);

    QPointer<AppsListVC> m_delegate;
    QPointer<CustomButton> m_sortButton;
    QMenu* m_sortMenu = nullptr;
    QAction* m_newestSortMenuItem = nullptr;
    QAction* m_newestSortMenuItemSeparator = nullptr;
};

// Pops a menu up under a button: its top-left corner 2 points left of and
// 5 points below the button's bottom-left corner.
void popUpMenuUnderButton(QMenu* menu, QWidget* button);
