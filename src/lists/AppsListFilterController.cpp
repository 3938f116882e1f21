/*
 * Drives the filter button. buildFilterMenu rebuilds checkable actions for filters 0 and 1, plus 2
 * only when the list has items ticked for removal. The action equal to the list controller's
 * current state is checked. Choosing an action, or calling setFilterState, goes through
 * setCurrentCategoryFilterState, which first retitles the button and then hands the value to the
 * list controller.
 */
#include "lists/AppsListFilterController.h"

#include <QMenu>

#include "lists/AppsListSortController.h"
#include "lists/AppsListVC.h"
#include "strings/AppsListLocalizable.h"
#include "ui-kit/CustomButton.h"
#include "ui-kit/PlainText.h"

AppsListFilterController::AppsListFilterController(AppsListVC* delegate, CustomButton* filterButton)
    : m_delegate(delegate), m_filterButton(filterButton), m_filterMenu(new QMenu) {}

// The menu is created without a Qt parent, so it is deleted here.
AppsListFilterController::~AppsListFilterController() { delete m_filterMenu; }

void AppsListFilterController::buildFilterMenu() {
    m_filterMenu->clear();
    if (!m_delegate) return;
    const int64_t state = m_delegate->filterState();
    // Each action captures its own filter value. The old actions are removed by clear() at the
    // start of every rebuild.
    auto add = [&](int64_t filter) {
        QAction* action = m_filterMenu->addAction(mnemonicSafeText(localizedNameOfFilter(filter)));
        action->setCheckable(true);
        action->setChecked(state == filter);
        connect(action, &QAction::triggered, this, [this, filter] { setCurrentCategoryFilterState(filter); });
    };
    add(0);
    add(1);
    if (m_delegate->isSomeItemsSelectedForRemove()) add(2);
}

void AppsListFilterController::showContextMenu() {
    buildFilterMenu();
    popUpMenuUnderButton(m_filterMenu, m_filterButton);
}

void AppsListFilterController::setFilterState(int64_t filterState) {
    // Any value other than 0 or 1 is folded into 2; for example, 5 becomes 2.
    setCurrentCategoryFilterState(filterState == 0 || filterState == 1 ? filterState : 2);
}

void AppsListFilterController::setCurrentCategoryFilterState(int64_t filterState) {
    if (m_filterButton) m_filterButton->setTitle(localizedNameOfFilter(filterState));
    if (m_delegate) m_delegate->setFilterState(filterState);
}

void AppsListFilterController::updateFilterButtonTitle() {
    if (m_filterButton && m_delegate)
        m_filterButton->setTitle(localizedNameOfFilter(m_delegate->filterState()));
}

std::string AppsListFilterController::localizedNameOfFilter(int64_t filterState) const {
    // Filter names depend on the screen, and without a list controller the applications names are
    // used.
    const bool applications = !m_delegate || m_delegate->isApplicationsOnScreen();
    return AppsListLocalizable::filterNameForValue(filterState, !applications);
}
