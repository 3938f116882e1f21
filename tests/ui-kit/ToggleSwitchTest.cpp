// The toggle switch: its size, its look in both states, clicks.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "ui-kit/ToggleSwitch.h"

namespace {

TEST(ToggleSwitchTest, DrawsItsStateAndFlipsOnAClickWhileEnabled) {
    qtTestApp();
    ToggleSwitch toggle;
    EXPECT_EQ(toggle.size(), QSize(32, 16));
    // The track's colour shows beside the knob: on the left while on, on the right while off.
    auto trackAt = [&](int x) { return toggle.grab().toImage().pixelColor(x, 8); };
    toggle.setOn(true);
    EXPECT_EQ(trackAt(5), ToggleSwitch::onTrackColor());
    EXPECT_EQ(trackAt(26), Qt::white);
    toggle.setOn(false);
    EXPECT_EQ(trackAt(26), ToggleSwitch::offTrackColor());
    EXPECT_EQ(trackAt(5), Qt::white);

    QSignalSpy clicks(&toggle, &QAbstractButton::clicked);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(clicks.count(), 1);
    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(clicks.count(), 1);
}

}  // namespace
