/*
 * Tests the filter and sort menus behind the list controller's two buttons. Each open clicks the
 * button, reads the menu's visible items with their check marks through items(), then closes it.
 * Triggering an action changes the controller's filter state or sort type and the button's title.
 * The tests show that Selected is offered only while something is ticked, and Newest only on the
 * remains screen while it has newest items, without ever being stored in user defaults.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "ListsTestSupport.h"
#include "catalogue/AppsList.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "lists/AppsListFilterController.h"
#include "lists/AppsListSortController.h"
#include "ui-kit/CustomButtonClasses.h"
#include "platform/UserDefaults.h"

namespace {

class AppsListMenusTest : public ListControllerFixture {
protected:
    void show(int64_t screen) {
        bool done = false;
        vc->showScreenState(screen, [&](bool finished) { done = finished; });
        advance(0.4);
        ASSERT_TRUE(done);
    }
    // A button's or action's text as it is drawn: "&&" shows one "&", a
    // single "&" marks the next letter and is not drawn.
    static std::string shown(const QString& text) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // An ampersand followed by another character is dropped and that character kept, so
            // "&&" gives "&" and "&L" gives "L"; a trailing ampersand is kept.
            if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
            out += text[i];
        }
        return out.toStdString();
    }
    // The visible items of a menu, "*" before the marked one.
    static std::vector<std::string> items(QMenu* menu) {
        std::vector<std::string> out;
        for (QAction* action : menu->actions()) {
            if (!action->isVisible()) continue;
            if (action->isSeparator()) {
                out.push_back("-");
                continue;
            }
            out.push_back((action->isChecked() ? "*" : "") + shown(action->text()));
        }
        return out;
    }
    static QAction* action(QMenu* menu, const std::string& title) {
        for (QAction* a : menu->actions())
            if (shown(a->text()) == title) return a;
        return nullptr;
    }
    std::vector<std::string> openFilterMenu() {
        vc->filterButton->click();
        QMenu* menu = vc->filterController()->filterMenu();
        auto out = items(menu);
        menu->close();
        return out;
    }
    std::vector<std::string> openSortMenu() {
        vc->sortButton->click();
        QMenu* menu = vc->sortController()->sortMenu();
        auto out = items(menu);
        menu->close();
        return out;
    }
    static std::string storedSort() {
        // Only the key for sort type storage is read; a missing value reads as "none".
        auto value = platform::UserDefaults::standard().integerForKey("KEY_appsSortType_1");
        return value ? std::to_string(*value) : "none";
    }
};

TEST_F(AppsListMenusTest, TheFilterMenuOffersSelectedOnlyWhileSomethingIsTicked) {
    auto app = add(apps(), "Alpha", 1);
    add(remains(), "Gone", 1);
    load();
    using V = std::vector<std::string>;
    EXPECT_EQ(openFilterMenu(), (V{"*All Applications", "Large & Old"}));

    app->dependenciesContainer()->setSelection(true);
    // Setting filter 2 while an entry is selected marks Selected in the menu and retitles the
    // button.
    vc->filterController()->setFilterState(2);
    EXPECT_EQ(vc->filterState(), 2);
    EXPECT_EQ(vc->filterButton->title(), "Selected");
    EXPECT_EQ(openFilterMenu(), (V{"All Applications", "Large & Old", "*Selected"}));

    app->dependenciesContainer()->setSelection(false);
    EXPECT_EQ(openFilterMenu(), (V{"All Applications", "Large & Old"}));  // nothing marked

    show(1);
    // The remains screen starts with its own filter, marked at All Remains.
    EXPECT_EQ(openFilterMenu(), (V{"*All Remains", "Large & Old"}));
    action(vc->filterController()->filterMenu(), "Large & Old")->trigger();
    EXPECT_EQ(vc->filterState(), 1);
    EXPECT_EQ(vc->filterButton->title(), "Large & Old");
}

TEST_F(AppsListMenusTest, NewestIsOfferedOnTheRemainsScreenOnlyAndIsNeverStored) {
    add(apps(), "Alpha", 1);
    add(remains(), "Old", 1);
    load();
    using V = std::vector<std::string>;
    const V orders = {"Name: A to Z", "Name: Z to A", "Size: Large to Small", "Size: Small to Large",
                      "Date: Newest to Oldest", "Date: Oldest to Newest", "-", "Selected"};
    auto marked = [&](const std::string& title) {
        V out = orders;
        for (auto& o : out)
            if (o == title) o = "*" + o;
        return out;
    };
    EXPECT_EQ(openSortMenu(), marked("Name: A to Z"));  // the first order a user sees
    EXPECT_EQ(vc->sortButton->title(), "Sort by Name\u00A0");

    action(vc->sortController()->sortMenu(), "Size: Small to Large")->trigger();
    // The chosen order is stored as its sort type, 1 for small to large, the same number the
    // presenter uses.
    EXPECT_EQ(storedSort(), "1");
    EXPECT_EQ(vc->sortButton->title(), "Sort by Size\u00A0");

    show(1);  // one order for both lists
    EXPECT_EQ(openSortMenu(), marked("Size: Small to Large"));
    // Marking an entry newest and draining the main queue makes the remains list count it, which
    // adds Newest and a separator at the top of the menu.
    add(remains(), "Fresh", 1)->setIsNewest(true);
    platform::drainMainQueue();
    ASSERT_GT(remains()->countOfNewestItems(), 0);
    V withNewest = {"Newest", "-"};
    withNewest.insert(withNewest.end(), orders.begin(), orders.end());
    // After the two added rows, index 5 is Size: Small to Large, the order still in force.
    withNewest[5] = "*" + withNewest[5];
    EXPECT_EQ(openSortMenu(), withNewest);

    action(vc->sortController()->sortMenu(), "Newest")->trigger();
    // Choosing Newest sets sort type 7 for the menu, while the stored order stays at 1.
    EXPECT_EQ(vc->currentSortTypeForSortMenu(), 7);
    EXPECT_EQ(vc->sortButton->title(), "Sort by Newest\u00A0");
    EXPECT_EQ(storedSort(), "1");  // unchanged
    EXPECT_EQ(openSortMenu()[0], "*Newest");

    show(0);  // the applications screen never offers it
    EXPECT_EQ(openSortMenu(), marked("Size: Small to Large"));
}

}  // namespace
