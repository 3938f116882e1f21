// The Edit menu over the main window on the sample Mac, each widget focused
// by a click as a user does: over the lists, which allow one selected row
// and delete nothing, no Edit item is on and Ctrl+A changes nothing; in the
// search field each item is on where it acts, and acts there.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "OnboardingFixture.h"
#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/views/AppDepExtensionsCellView.h"
#include "extensions/views/AppDepExtensionsOutlineView.h"
#include "extensions/views/AppDepExtensionsVC.h"
#include "extensions/views/AppListExtensionsVC.h"
#include "foundation/PathsGenerator.h"
#include "lists/AppDependenciesContainerController.h"
#include "lists/AppsListOutlineView.h"
#include "lists/filespanel/AppDependenciesCellDelegate.h"
#include "lists/filespanel/AppDependenciesVC.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/CategorySwitch.h"
#include "shell/MainMenuDelegate.h"
#include "ProgramParts.h"
#include "support/SampleMacMainWindow.h"
#include "support/WindowActivation.h"

namespace {

class EditMenuOverMainWindowTest : public OnboardingTest {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(SampleMacMainWindow::prepare(m_bundle.root(), &error)) << error;
        UserDefaultsSettings::resetForTesting();
        PathsGenerator::resetForTesting();
        ExtManager::resetForTesting();
        installProgramPanels();
        ExtManager::sharedManager();
        ASSERT_TRUE(screen.open());
        menu = std::make_unique<MainMenuDelegate>();
        menu->getMainWindowCtrl = [] { return static_cast<WindowController*>(nullptr); };
        ASSERT_TRUE(activateAndWait(screen.window.get()));
        // Something to paste, so that Paste is off only where nothing takes it.
        QGuiApplication::clipboard()->setText(QStringLiteral("Fox"));
    }
    void TearDown() override {
        menu.reset();
        screen.close();
        ExtManager::resetForTesting();
        UserDefaultsSettings::resetForTesting();
        PathsGenerator::resetForTesting();
    }

    // Opens the Edit menu as the menu bar does and answers which of its
    // items are on; `choose`, when on, is then chosen with a click, else the
    // menu closes.
    std::set<QAction*> openEditMenu(QAction* choose = nullptr) {
        QMenu* edit = menu->editSubMenu;
        edit->popup(screen.window->mapToGlobal(QPoint(10, 10)));
        if (!QTest::qWaitForWindowExposed(edit, 10000)) return {};
        std::set<QAction*> on;
        for (QAction* item : edit->actions())
            if (!item->menu() && !item->isSeparator() && item->isEnabled()) on.insert(item);
        if (choose && on.count(choose))
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(choose).center());
        else
            edit->hide();
        platform::drainMainQueue();
        return on;
    }

    // Clicks the tab of the screen and waits for the switch to settle.
    bool clickTab(CategorySwitchElementType type, int64_t screenState) {
        auto* categorySwitch = screen.list()->activeSwitch();
        QWidget* tab = categorySwitch->switchElementContainerViewFor(type);
        if (!tab) return false;
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
        return platform::runMainQueueUntil(
            [&] { return screen.vc->screenState() == screenState && !categorySwitch->isAnimating(); }, 30);
    }

    // Clicks the first entry row of the applications (or remains) list on
    // its name, where a click selects and ticks nothing.
    AppsListOutlineView* clickEntryRow() {
        AppsListOutlineView* outline = screen.list()->viewWithAppsList();
        for (int row = 0; row < outline->model()->rowCount(); ++row) {
            const QModelIndex index = outline->model()->index(row, 0);
            const QRect checkbox = outline->checkboxFrameAtRow(index);
            if (checkbox.isEmpty()) continue;
            const QRect rect = outline->visualRect(index);
            const QPoint name(rect.left() + rect.width() / 3, rect.center().y());
            if (checkbox.contains(name) || outline->uninstallButtonFrameAtRow(index).contains(name)) continue;
            QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, name);
            platform::drainMainQueue();
            return outline;
        }
        return nullptr;
    }

    // Clicks a file's row of the files panel where no button of it lies.
    QAbstractItemView* clickFileRow() {
        auto* files = dynamic_cast<AppDependenciesVC*>(screen.vc->appDependenciesVC());
        if (!files || !platform::runMainQueueUntil([files] { return files->numberOfRows() > 1; }, 30)) return nullptr;
        QAbstractItemView* outline = files->outlineViewDependencies();
        for (int row = 0; row < files->numberOfRows(); ++row) {
            const QModelIndex index = files->indexOfRow(row);
            if (!index.parent().isValid()) continue;  // a group's header
            const QRect rect = outline->visualRect(index);
            for (int x = rect.left() + rect.width() / 3; x < rect.right(); x += 6) {
                const QPoint at(x, rect.center().y());
                if (files->cellDelegate()->partAt(index, at) != AppDependenciesCellDelegate::Part::None) continue;
                QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, at);
                platform::drainMainQueue();
                return outline;
            }
        }
        return nullptr;
    }

    // Clicks the first extension group that has items, then, given `item`,
    // the name of its first item.
    QAbstractItemView* clickExtensionRow(bool item) {
        const auto lists = screen.window->findChildren<AppListExtensionsVC*>();
        if (lists.size() != 1) return nullptr;
        AppListExtensionsVC* list = lists.front();
        QTableView* table = list->tableView();
        auto* pane = dynamic_cast<AppDepExtensionsVC*>(screen.vc->appDepExtensionsVC());
        const bool listed = platform::runMainQueueUntil(
            [list] {
                for (const auto& group : list->extGroups()->items())
                    if (!group->isScanning() && !group->items().empty()) return true;
                return false;
            },
            60);
        if (!listed || !pane) return nullptr;
        std::shared_ptr<GenericExtGroup> chosen;
        for (const auto& group : list->extGroups()->items())
            if (!group->isScanning() && !group->items().empty()) chosen = chosen ? chosen : group;
        const auto row = list->extGroups()->indexOfGroup(chosen);
        if (!row) return nullptr;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(list->model()->index(int(*row), 0)).center());
        if (!platform::runMainQueueUntil([&] { return pane->currentGroup() == chosen; }, 30)) return nullptr;
        platform::drainMainQueue();
        if (!item) return table;
        auto* cell = pane->itemCellAtRow(pane->outlineModel()->indexForItem(chosen->items().front()));
        if (!cell) return nullptr;
        QTest::mouseClick(cell->nameLabel(), Qt::LeftButton, {}, cell->nameLabel()->rect().center());
        platform::drainMainQueue();
        return pane->outlineView();
    }

    SampleMacMainWindow screen;
    std::unique_ptr<MainMenuDelegate> menu;
};

// The items' names, for messages that say which.
std::set<std::string> names(const std::set<QAction*>& items) {
    std::set<std::string> named;
    for (QAction* item : items) named.insert(item->objectName().toStdString());
    return named;
}

}  // namespace

// Each list, focused by a click on a row: no Edit item is on (a list of one
// selected row cannot select all, and none deletes), and Ctrl+A, going on to
// the list, changes neither the selection nor what is ticked.
TEST_F(EditMenuOverMainWindowTest, OverEachListNoEditItemIsOnAndCtrlAChangesNothing) {
    auto ticked = [this] {
        const auto* pane = dynamic_cast<AppDepExtensionsVC*>(screen.vc->appDepExtensionsVC());
        return std::pair{screen.list()->isAllDeselected(), pane ? pane->countOfSelectedItemsInCurrentGroup() : 0};
    };
    const std::pair<const char*, std::function<QAbstractItemView*()>> lists[] = {
        {"the applications list", [this] { return clickEntryRow(); }},
        {"the files list", [this] { return clickFileRow(); }},
        {"the remains list",
         [this]() -> QAbstractItemView* {
             return clickTab(CategorySwitchElementType::remains, kScreenRemains) ? clickEntryRow() : nullptr;
         }},
        {"the extensions list",
         [this]() -> QAbstractItemView* {
             return clickTab(CategorySwitchElementType::extensions, kScreenExtensions) ? clickExtensionRow(false)
                                                                                       : nullptr;
         }},
        {"an extension group's items", [this] { return clickExtensionRow(true); }},
    };
    for (const auto& [what, clickRow] : lists) {
        SCOPED_TRACE(what);
        QAbstractItemView* list = clickRow();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), list)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
        const QModelIndexList selected = list->selectionModel()->selectedIndexes();
        ASSERT_FALSE(selected.isEmpty());
        const auto tickedBefore = ticked();

        EXPECT_EQ(names(openEditMenu()), std::set<std::string>{});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        platform::drainMainQueue();
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(list->selectionModel()->selectedIndexes(), selected);
        EXPECT_EQ(ticked(), tickedBefore);
    }
}

// The search field, clicked and typed in: each Edit item is on where the
// field acts on it and, chosen from the menu, acts on the field; the field's
// own keys for the same commands still reach it.
TEST_F(EditMenuOverMainWindowTest, InTheSearchFieldEachEditItemIsOnWhereItActsAndActs) {
    QLineEdit* field = screen.list()->searchTextField;
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), field);
    auto* cut = menu->editCutMenuItem;
    auto* copy = menu->editCopyMenuItem;
    auto* paste = menu->editPasteMenuItem;
    auto* pasteAndMatchStyle = menu->editPasteAndMatchStyleMenuItem;
    auto* del = menu->editDeleteMenuItem;
    auto* selectAll = menu->editSelectAllMenuItem;
    auto* clipboard = QGuiApplication::clipboard();
    struct Case {
        const char* typed;
        bool allSelected;  // by Ctrl+A, pressed in the field
        std::set<QAction*> on;
        QAction* chosen;
        const char* text;
        const char* selectedText;
        const char* clipboard;
    };
    const Case cases[] = {
        {"", false, {paste, pasteAndMatchStyle}, selectAll, "", "", "Fox"},
        {"Edi", false, {paste, pasteAndMatchStyle, selectAll}, selectAll, "Edi", "Edi", "Fox"},
        {"Edi", true, {cut, copy, paste, pasteAndMatchStyle, del}, copy, "Edi", "Edi", "Edi"},
        {"Edi", true, {cut, copy, paste, pasteAndMatchStyle, del}, cut, "", "", "Edi"},
        {"Edi", false, {paste, pasteAndMatchStyle, selectAll}, paste, "EdiFox", "", "Fox"},
        {"Edi", false, {paste, pasteAndMatchStyle, selectAll}, pasteAndMatchStyle, "EdiFox", "", "Fox"},
        {"Edi", true, {cut, copy, paste, pasteAndMatchStyle, del}, del, "", "", "Fox"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.allSelected ? ", all selected, " : ", ") +
                     c.chosen->objectName().toStdString());
        clipboard->setText(QStringLiteral("Fox"));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        if (c.allSelected) QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        platform::drainMainQueue();
        ASSERT_EQ(QApplication::focusWidget(), field);
        ASSERT_EQ(field->text(), c.typed);
        EXPECT_EQ(field->selectedText(), c.allSelected ? c.typed : "");

        EXPECT_EQ(names(openEditMenu(c.chosen)), names(c.on));
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(field->selectedText(), c.selectedText);
        EXPECT_EQ(clipboard->text(), c.clipboard);
    }

    // The field's own shortcuts, pressed in it.
    QTest::keyClicks(field, QStringLiteral("Photo"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), "Photo");
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(clipboard->text(), "Photo");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "PhotoPhoto");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(clipboard->text(), "PhotoPhoto");
}
