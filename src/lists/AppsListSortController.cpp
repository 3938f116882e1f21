/*
 * Builds the sort button's menu on its first showing and pops it up under the button. Each time
 * the menu opens, it marks the current order, which it asks of the list controller. A chosen item
 * sends its sort type back to that controller, which applies it; the button's title is refreshed
 * separately through updateSortButtonTitle. The delegate and the button are guarded pointers, so
 * each call that reaches them first checks that they still exist.
 */
#include "lists/AppsListSortController.h"

#include <QMenu>

#include "catalogue/AppsList.h"
#include "foundation/ConstStrings.h"
#include "lists/AppsListVC.h"
#include "strings/AppsListLocalizable.h"
#include "ui-kit/CustomButton.h"

void popUpMenuUnderButton(QMenu* menu, QWidget* button) {
    if (!menu) return;
    // Without a button, the menu opens at the origin of global coordinates.
    QPoint at = button ? button->mapToGlobal(QPoint(-2, button->height() + 5)) : QPoint();
    menu->popup(at);
}

AppsListSortController::AppsListSortController(AppsListVC* delegate, CustomButton* sortButton)
    : m_delegate(delegate), m_sortButton(sortButton) {
    updateSortButtonTitle();
}

AppsListSortController::~AppsListSortController() { delete m_sortMenu; }

void AppsListSortController::buildSortMenu() {
    // Built once: later calls keep the existing menu and its actions.
    if (m_sortMenu) return;
    m_sortMenu = new QMenu(QString::fromUtf8(ConstStrings::undisplayableSortMenuTitle().data(),
                                             qsizetype(ConstStrings::undisplayableSortMenuTitle().size())));
    connect(m_sortMenu, &QMenu::aboutToShow, this, &AppsListSortController::validateMenuItems);
    addSortMenuItemWithType(AppsList::kNewestSortType);
    // The action just added is the Newest item, kept so that validateMenuItems can hide it
    // together with its own separator.
    m_newestSortMenuItem = m_sortMenu->actions().back();
    m_newestSortMenuItemSeparator = m_sortMenu->addSeparator();
    // The fixed order of the remaining items; type 6 stands alone after a second separator.
    for (int64_t type : {2, 3, 0, 1, 4, 5}) addSortMenuItemWithType(type);
    m_sortMenu->addSeparator();
    addSortMenuItemWithType(6);
}

void AppsListSortController::addSortMenuItemWithType(int64_t sortType) {
    QAction* action = m_sortMenu->addAction(QString::fromStdString(localizedMenuItemNameOfSort(sortType)));
    action->setCheckable(true);
    action->setData(qlonglong(sortType));
    connect(action, &QAction::triggered, this, [this, sortType] { tryToSetSortType(sortType); });
}

void AppsListSortController::showSortMenuRelativeToButton(QWidget* button) {
    buildSortMenu();
    popUpMenuUnderButton(m_sortMenu, button);
}

void AppsListSortController::validateMenuItems() {
    if (!m_sortMenu || !m_delegate) return;
    // Items are matched to the current order by their localized titles, not by the sort type
    // stored in their data.
    const QString current = QString::fromStdString(localizedMenuItemNameOfSort(m_delegate->currentSortTypeForSortMenu()));
    for (QAction* action : m_sortMenu->actions()) {
        if (action->isSeparator()) continue;
        // Every item is made visible first; Newest and its separator are then hidden again below
        // when the delegate says it cannot sort by newest.
        action->setVisible(true);
        action->setChecked(action->text() == current);
    }
    const bool newest = m_delegate->canSortByNewest();
    m_newestSortMenuItem->setVisible(newest);
    m_newestSortMenuItemSeparator->setVisible(newest);
}

void AppsListSortController::tryToSetSortType(int64_t sortType) {
    if (m_delegate) m_delegate->onSortMenuControllerChangedSortType(sortType);
}

void AppsListSortController::updateSortButtonTitle() {
    if (!m_sortButton || !m_delegate) return;
    // The no-break space keeps the arrow image clear of the text.
    m_sortButton->setTitle(sortButtonTitleForSort(m_delegate->currentSortTypeForSortMenu()) + "\u00A0");
}

std::string AppsListSortController::sortButtonTitleForSort(int64_t sortType) {
    return AppsListLocalizable::sortLabelForValue(sortType);
}

std::string AppsListSortController::localizedMenuItemNameOfSort(int64_t sortType) {
    return AppsListLocalizable::sortMenuTitleForValue(sortType);
}
