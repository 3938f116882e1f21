/*
 * Checks the accessibility identifier catalogue and the helpers that store an identifier as a Qt
 * object's objectName.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QWidget>
#include <QWindow>
#include <set>

#include "QtTestApp.h"
#include "ui-kit/UIAccessibilityID.h"

// Uniqueness is checked by inserting into a set: insert's second member is false for a repeat.
TEST(UIAccessibilityID, EveryIdentifierIsPrefixedAndUnique) {
    std::set<std::string_view> seen;
    for (std::string_view id : UIAccessibilityID::all()) {
        SCOPED_TRACE(std::string(id));
        EXPECT_TRUE(id.starts_with("uaid:"));
        EXPECT_EQ(id.find(' '), std::string_view::npos);
        EXPECT_TRUE(seen.insert(id).second) << "repeated";
    }
    EXPECT_EQ(UIAccessibilityID::indicatorSizeCalculion, "uaid:ScanCalculationIndicator");
    EXPECT_EQ(UIAccessibilityID::menuItemAboutApp, "uaid:MenuBar-AboutAppMenuItem");
}

TEST(UIAccessibilityID, WidgetsWindowsAndActionsCarryItAsTheirObjectName) {
    qtTestApp();
    QWidget widget;
    QWindow window;
    QAction action(nullptr);
    // Widgets, windows and actions all accept an identifier; clearing with nullopt leaves an empty
    // string, not nullopt.
    for (QObject* element : std::initializer_list<QObject*>{&widget, &window, &action}) {
        SCOPED_TRACE(element->metaObject()->className());
        EXPECT_EQ(safeAccessibilityIdentifier(element), std::optional<std::string>("")) << "none yet";
        setSafeAccessibilityIdentifier(element, UIAccessibilityID::windowMain);
        EXPECT_EQ(safeAccessibilityIdentifier(element), std::optional<std::string>("uaid:MainWindow"));
        EXPECT_EQ(element->objectName(), QString("uaid:MainWindow"));
        setSafeAccessibilityIdentifier(element, std::nullopt);
        EXPECT_EQ(safeAccessibilityIdentifier(element), std::optional<std::string>(""));
    }

    // A plain QObject is not one of the supported kinds: setting is ignored, reading gives
    // nullopt, and so does a null pointer.
    QObject plain;
    setSafeAccessibilityIdentifier(&plain, UIAccessibilityID::windowMain);
    EXPECT_EQ(safeAccessibilityIdentifier(&plain), std::nullopt);
    EXPECT_TRUE(plain.objectName().isEmpty());
    EXPECT_EQ(safeAccessibilityIdentifier(nullptr), std::nullopt);
}
