#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <string>

class AppsListVC;
class QMenu;
class CustomButton;

// The filter button's menu above the applications list: all entries, the
// large and old ones, and, while something is ticked, the ticked ones. The
// menu is refilled at every showing, so it always shows the current state.
// The list controller keeps the state per screen. Main thread only.
class AppsListFilterController : public QObject {
    Q_OBJECT
public:
    AppsListFilterController(AppsListVC* delegate, CustomButton* filterButton);
    ~AppsListFilterController() override;

    QMenu* filterMenu() const { return m_filterMenu; }
    // Refills the menu from the current state.
    void buildFilterMenu();
    // Refills the menu and pops it up under the button.
    void showContextMenu();
    // 0 all, 1 large and old, anything else the ticked entries.
    void setFilterState(int64_t filterState);
    void setCurrentCategoryFilterState(int64_t filterState);
    void updateFilterButtonTitle();
    std::string localizedNameOfFilter(int64_t filterState) const;

private:
    QPointer<AppsListVC> m_delegate;
    QPointer<CustomButton> m_filterButton;
    QMenu* m_filterMenu;
};
