/*
 * Checks the three-tab category switch on a loaded 420 by 40 view with a recording delegate. It
 * covers each tab's fixed name, tooltip, icon and colour, and the remains and extensions badges
 * driven by counters through notifications. It also covers changes with and without animation,
 * clicks routed by hit-testing, and rendered pixels. select() runs an unanimated change to its end
 * by draining the main queue, since even then the completion fires on a later turn. Animated
 * changes are stepped with a TestClock instead.
 */
#include <QLabel>
#include <map>
#include <QTest>

#include "ShellFixture.h"
#include "foundation/AppNotification.h"
#include "platform/NotificationCenter.h"
#include "shell/CategorySwitch.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/TestClock.h"
#include "ui-kit/UIAccessibilityID.h"

namespace {

using Type = CategorySwitchElementType;

// Records every type the switch reports. When events is set, it also logs the call into a shared
// list, so its order against the completion can be checked.
struct RecordingDelegate : CategorySwitchDelegate {
    std::vector<Type> types;
    std::vector<std::string>* events = nullptr;
    void onCategorySwitchSelectedType(CategorySwitchInterface*, Type type) override {
        types.push_back(type);
        if (events) events->push_back("delegate");
    }
};

class CategorySwitchTest : public ShellTest {
protected:
    CategorySwitchTest() {
        view = categorySwitch.view();
        view->resize(420, 40);
        categorySwitch.setDelegate(&delegate);
    }
    // Dereferences without a check, so it assumes the loaded switch has an element for every type
    // asked for.
    CategorySwitchElement& element(Type type) { return *categorySwitch.elementFor(type); }
    // A badge counts as shown only when both its background and its text are visible.
    bool badgeShown(Type type) {
        return !element(type).badgeBackground()->isHidden() && !element(type).badgeText()->isHidden();
    }
    void post(std::string_view name) { platform::NotificationCenter::defaultCenter().post(std::string(name)); }
    // Runs a change without animation to its end.
    bool select(Type type) {
        std::optional<bool> result;
        // The completion stays unrun until the queue is drained; if it never runs, the result
        // reads as false.
        categorySwitch.showTypeAnimatedCompletion(type, false, [&](bool done) { result = done; });
        platform::drainMainQueue();
        return result.value_or(false);
    }

    CategorySwitch categorySwitch;
    QWidget* view = nullptr;
    RecordingDelegate delegate;
};

TEST_F(CategorySwitchTest, EachTabHasItsFixedLook) {
    struct Case {
        Type type;
        std::string name, tooltip, icon, hex;
        std::string_view identifier;
    } cases[] = {
        {Type::applications, "Applications", "Click to show installed Applications", "Icon_App", "7b8ebb",
         UIAccessibilityID::switchElementApplications},
        {Type::remains, "Remains", "Click to show broken Service Files", "Icon_Remains", "727272",
         UIAccessibilityID::switchElementRemains},
        {Type::extensions, "Extensions", "Click to show installed Extensions", "Icon_Extensions", "56b9ce",
         UIAccessibilityID::switchElementExtensions},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto settings = CategorySwitchElementDisplaySettings::settingsForType(c.type);
        EXPECT_EQ(settings.name, c.name);
        EXPECT_EQ(settings.tooltip, c.tooltip);
        EXPECT_EQ(settings.iconName, c.icon);
        // No tab has a separate selected icon, so the selected image name falls back to the normal
        // icon.
        EXPECT_FALSE(settings.selectedIconName);
        EXPECT_EQ(settings.bgColor, hexColor(c.hex));
        EXPECT_EQ(settings.imageNameForSelected(true), c.icon);
        EXPECT_FALSE(settings.imageForSelected(true).isNull());
        // The loaded tab shows them.
        auto& tab = element(c.type);
        EXPECT_EQ(safeAccessibilityIdentifier(tab.icon()), std::string(c.identifier));
        EXPECT_EQ(tab.label()->text().toStdString(), c.name);
        EXPECT_EQ(tab.contentContainer()->toolTip().toStdString(), c.tooltip);
        // Every tab's container is 70 points wide.
        EXPECT_EQ(tab.container()->widthConstraint.constant, 70);
        EXPECT_EQ(categorySwitch.switchElementContainerViewFor(c.type), tab.container()->view());
    }
}

TEST_F(CategorySwitchTest, BadgesFollowTheCountersTable) {
    // Zero hides the badge. One digit uses the 15-point badge and two digits the 22-point one.
    // From 100 up the text is capped at "99+" on the wide badge, so 4321 also shows "99+".
    struct Case {
        int64_t count;
        bool shown;
        std::string image;
        double width;
        std::string text;
    } cases[] = {
        {0, false, "", 0, ""},
        {1, true, "Remains_Badge_1digit", 15, "1"},
        {9, true, "Remains_Badge_1digit", 15, "9"},
        {10, true, "Remains_Badge_2digits", 22, "10"},
        {99, true, "Remains_Badge_2digits", 22, "99"},
        {100, true, "Remains_Badge_2digits", 22, "99+"},
        {4321, true, "Remains_Badge_2digits", 22, "99+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Both counters take the same value and both count notifications are posted, so each case
        // checks both tabs.
        leftovers->count = c.count;
        extGroups->count = c.count;
        post(kNewestRemainsCountChangedNotificationName);
        post(kNewestExtensionsCountChangedNotificationName);
        for (Type type : {Type::remains, Type::extensions}) {
            EXPECT_EQ(badgeShown(type), c.shown);
            if (!c.shown) continue;
            EXPECT_EQ(element(type).badgeImageName(), c.image);
            // The stored width is a double; the widget's width is its integer value.
            EXPECT_EQ(element(type).badgeBackgroundWidth(), c.width);
            EXPECT_EQ(element(type).badgeBackground()->width(), int(c.width));
            EXPECT_EQ(element(type).badgeText()->text().toStdString(), c.text);
        }
        // The applications tab never carries a badge.
        categorySwitch.updateBadges();
        element(Type::applications).updateBadge();
        EXPECT_FALSE(badgeShown(Type::applications));
        // Whatever the counters hold, the applications tab's newest count stays 0.
        EXPECT_EQ(element(Type::applications).newestItemsCount(), 0);
    }
}

TEST_F(CategorySwitchTest, TheEndOfAScanRefreshesBothBadges) {
    leftovers->count = 3;
    extGroups->count = 12;
    EXPECT_FALSE(badgeShown(Type::remains));
    // One scan-finished notification refreshes both badges without the per-counter notifications.
    post(AppNotification::ScanFinishedNotificationName());
    EXPECT_EQ(element(Type::remains).badgeText()->text(), "3");
    EXPECT_EQ(element(Type::extensions).badgeText()->text(), "12");
    EXPECT_TRUE(badgeShown(Type::remains));
    EXPECT_TRUE(badgeShown(Type::extensions));
}

TEST_F(CategorySwitchTest, SelectingATabWithNewestItemsMarksThemSeen) {
    leftovers->count = 5;
    extGroups->count = 2;
    categorySwitch.updateBadges();
    ASSERT_TRUE(badgeShown(Type::remains));

    // Selecting remains saves its content once and resets the leftovers counter, which clears that
    // badge.
    EXPECT_TRUE(select(Type::remains));
    EXPECT_EQ(remainsContent->saves, 1);
    EXPECT_EQ(leftovers->resets, 1);
    EXPECT_FALSE(badgeShown(Type::remains));
    // The other tab keeps its counter and badge.
    EXPECT_EQ(extensionsContent->saves, 0);
    EXPECT_TRUE(badgeShown(Type::extensions));
    EXPECT_TRUE(element(Type::remains).selected());
    EXPECT_FALSE(element(Type::remains).label()->isHidden());
    EXPECT_TRUE(element(Type::extensions).label()->isHidden());
    // Once the change has ended, the selected tab's animation icon is fully transparent.
    EXPECT_EQ(element(Type::remains).iconForAnimationOpacity(), 0);
}

TEST_F(CategorySwitchTest, AChangeWithoutAnimationEndsOnALaterTurnThenTellsTheDelegateFirst) {
    std::vector<std::string> events;
    delegate.events = &events;
    categorySwitch.showTypeAnimatedCompletion(Type::extensions, false, [&](bool done) {
        events.push_back(done ? "YES" : "NO");
    });
    // Even without animation nothing is reported at once, and the switch counts as animating until
    // the queue is drained. After that the delegate is told before the completion receives true.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(categorySwitch.isAnimating());
    platform::drainMainQueue();
    EXPECT_EQ(events, (std::vector<std::string>{"delegate", "YES"}));
    EXPECT_EQ(delegate.types, std::vector<Type>{Type::extensions});
    EXPECT_FALSE(categorySwitch.isAnimating());
}

TEST_F(CategorySwitchTest, AChangeDuringAnotherIsRefused) {
    TestClock clock;
    std::vector<bool> answers;
    categorySwitch.showTypeAnimatedCompletion(Type::remains, true, [&](bool done) { answers.push_back(done); });
    // A second request while the first is animating is refused at once with false and never
    // reaches the delegate.
    categorySwitch.showTypeAnimatedCompletion(Type::extensions, true, [&](bool done) { answers.push_back(done); });
    EXPECT_EQ(answers, std::vector<bool>{false});
    // 0.2 seconds in, the first change is still running; after another 0.2 it has ended, reported
    // true, and told the delegate.
    clock.advance(0.2);
    EXPECT_TRUE(categorySwitch.isAnimating());
    EXPECT_TRUE(delegate.types.empty());
    clock.advance(0.2);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(delegate.types, std::vector<Type>{Type::remains});
    EXPECT_TRUE(element(Type::remains).selected());
    EXPECT_FALSE(element(Type::extensions).selected());
}

TEST_F(CategorySwitchTest, ClickingTheSelectedTabTellsTheDelegateAgain) {
    TestClock clock;
    ASSERT_TRUE(select(Type::applications));
    view->show();
    // A click on the already selected tab starts a new change and reports the same type again
    // after a full animation duration.
    QTest::mouseClick(categorySwitch.switchElementContainerViewFor(Type::applications), Qt::LeftButton);
    EXPECT_TRUE(categorySwitch.isAnimating());
    clock.advance(CategorySwitch::animationDuration);
    EXPECT_EQ(delegate.types, (std::vector<Type>{Type::applications, Type::applications}));
    EXPECT_TRUE(element(Type::applications).selected());
}

TEST(CategorySwitchUnloadedTest, AnUnloadedSwitchRefusesChangesAndHasNoSlotViews) {
    // An unloaded switch refuses a change at once with false and has no slot views to return.
    qtTestApp();
    CategorySwitch categorySwitch;
    std::optional<bool> answer;
    categorySwitch.showTypeAnimatedCompletion(Type::remains, false, [&](bool done) { answer = done; });
    EXPECT_EQ(answer, false);
    EXPECT_EQ(categorySwitch.switchElementContainerViewFor(Type::remains), nullptr);
}

// The slots keep their places whichever tab is selected, so a click on a
// tab's place always selects that tab; a badge sits beside its icon, never
// over it.
TEST_F(CategorySwitchTest, TabsKeepTheirPlacesAndBadgesLeaveTheIconsClear) {
    TestClock clock;
    view->show();
    std::map<Type, QRect> places;
    for (Type type : {Type::applications, Type::extensions, Type::remains})
        places[type] = categorySwitch.switchElementContainerViewFor(type)->geometry();
    // Places come from the first layout. Applications starts at column 0 and remains ends at the
    // view's last column, so the slots span the full width.
    EXPECT_EQ(places[Type::applications].left(), 0);
    EXPECT_EQ(places[Type::remains].right(), view->width() - 1);
    // From every selection, a click in the middle of each tab's first place.
    for (Type from : {Type::applications, Type::extensions, Type::remains}) {
        for (Type target : {Type::applications, Type::extensions, Type::remains}) {
            SCOPED_TRACE(testing::Message() << int(from) << " -> " << int(target));
            ASSERT_TRUE(select(from));
            // Counts found while a tab is chosen show on the others.
            extGroups->count = 27;
            leftovers->count = 3;
            categorySwitch.updateBadges();
            // Delivers posted events, so any relayout from the new badges is done before
            // geometries are compared.
            QCoreApplication::sendPostedEvents();
            for (const auto& [type, place] : places)
                EXPECT_EQ(categorySwitch.switchElementContainerViewFor(type)->geometry(), place);
            const QPoint point = places[target].center();
            // The click goes to the topmost child under the point, as a real click would, with the
            // position mapped into that child's coordinates.
            QWidget* hit = view->childAt(point);
            ASSERT_NE(hit, nullptr);
            delegate.types.clear();
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(view, point));
            clock.advance(CategorySwitch::animationDuration);
            EXPECT_EQ(delegate.types, std::vector<Type>{target});
            for (Type type : {Type::extensions, Type::remains}) {
                if (!badgeShown(type)) continue;
                const auto& tab = element(type);
                // Icon and badge have different parents, so both are mapped into the view's
                // coordinates before they are compared.
                const QRect icon(tab.icon()->mapTo(view, QPoint(0, 0)), tab.icon()->size());
                const QRect badge(tab.badgeBackground()->mapTo(view, QPoint(0, 0)),
                                  tab.badgeBackground()->size());
                EXPECT_FALSE(badge.intersects(icon)) << "badge " << badge.x() << "," << badge.y();
                EXPECT_TRUE(places[type].contains(badge));
            }
        }
    }
}

TEST_F(CategorySwitchTest, GrabsWithEachTabSelected) {
    const std::pair<Type, const char*> tabs[] = {
        {Type::applications, "category-switch-applications"},
        {Type::remains, "category-switch-remains"},
        {Type::extensions, "category-switch-extensions"},
    };
    // Only the extensions counter is set, so each grab shows one badge.
    extGroups->count = 7;
    categorySwitch.updateBadges();
    for (const auto& [type, name] : tabs) {
        ASSERT_TRUE(select(type));
        const QImage image = grabAt(*view, QSize(420, 40), name);
        // The selected tab's name shows whole beside its icon.
        const QLabel* label = element(type).label();
        // The label is at least as wide as its text's advance, so the selected name is not cut.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_GT(label->x(), element(type).icon()->mapTo(label->parentWidget(), QPoint(0, 0)).x());
        // Each slot is filled with its tab's colour up to its edges.
        for (Type each : {Type::applications, Type::extensions, Type::remains}) {
            QWidget* slot = categorySwitch.switchElementContainerViewFor(each);
            const QColor expected = CategorySwitchElementDisplaySettings::settingsForType(each).bgColor->toQColor();
            // A pixel 2 columns in near the bottom (row 38 of 40) and one 1 column in from the
            // right edge near the top (row 2) both show the tab's colour.
            EXPECT_EQ(image.pixelColor(slot->x() + 2, 38).rgb(), expected.rgb());
            EXPECT_EQ(image.pixelColor(slot->geometry().right() - 1, 2).rgb(), expected.rgb());
        }
    }
}

}  // namespace
