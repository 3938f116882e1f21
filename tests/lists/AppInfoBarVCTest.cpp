/*
 * Tests the info bar that shows an entry's install date, last-opened date and size in three
 * labels. Each test builds an entry through the list fixture, sets its display dates and calls
 * showAppItem, then reads the label text back. The size label fills in only after the entry's
 * dependencies report their size as calculated, and a null entry leaves the labels unchanged. The
 * last test grabs the bar as an image 620 points wide and checks its separator and background
 * colours, and that each label draws dark pixels.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "ListsTestSupport.h"
#include "catalogue/BaseAppItem.h"
#include "lists/AppInfoBarVC.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ColoredView.h"

namespace {

class AppInfoBarVCTest : public ListsFixture {
protected:
    static std::string text(QLabel* label) { return label->text().toStdString(); }
    // Casts the entry to BaseAppItem and returns its display info by reference, so the tests
    // change the very dates the bar reads; every entry built in these tests is made as a
    // BaseAppItem.
    static BaseAppDisplayInfo& info(const AppsContainerPtr& entry) {
        return std::dynamic_pointer_cast<BaseAppItem>(entry)->displayInfo();
    }
};

TEST_F(AppInfoBarVCTest, ShowsDatesAndTheSizeOnlyOnceItIsCalculated) {
    auto bar = AppInfoBarVC::create();
    auto file = item("/Applications/Notes.app", APP_DEP_GROUP_EXECUTABLES);
    auto entry = apps()->addAppWithIdentifier(DomainBundleIdentifier::initWithBundleId("com.example.notes"));
    entry->getDependencies()->addDependencyItem(file);
    info(entry).lastAccessDate = localTime(2024, 3, 5, 10, 0);
    info(entry).creationDate = localTime(2023, 1, 2, 9, 0);

    bar->showAppItem(entry);
    EXPECT_EQ(text(bar->installedLabel()), "Installed: Jan 2, 2023");
    EXPECT_EQ(text(bar->lastOpenedLabel()), "Last Opened: Mar 5, 2024");
    EXPECT_EQ(text(bar->sizeLabel()), "");  // sizes still being calculated

    // Giving the one dependency a size completes the calculation, which the next line checks
    // before the bar is shown again.
    setSize(file, 2'500'000);
    ASSERT_TRUE(entry->dependenciesContainer()->isSizeCalculated());
    bar->showAppItem(entry);
    EXPECT_EQ(text(bar->sizeLabel()), "Size: " + entry->getDisplaySize());
    EXPECT_NE(entry->getDisplaySize(), "");

    // No entry leaves the labels as they are.
    bar->showAppItem(nullptr);
    EXPECT_EQ(text(bar->sizeLabel()), "Size: " + entry->getDisplaySize());
}

TEST_F(AppInfoBarVCTest, MissingAndEpochDates) {
    auto bar = AppInfoBarVC::create();
    auto entry = add(apps(), "Old", 10);
    // The epoch stands for an unknown date: the name and its colon stay.
    info(entry).creationDate = platform::TimePoint{};
    info(entry).lastAccessDate.reset();
    bar->showAppItem(entry);
    EXPECT_EQ(text(bar->installedLabel()), "Installed: ");
    // With no last-access date at all, the label is empty, name included, unlike the epoch
    // creation date above.
    EXPECT_EQ(text(bar->lastOpenedLabel()), "");
}

TEST_F(AppInfoBarVCTest, DrawsItsColoursAtTheFilesPanelsWidth) {
    auto bar = AppInfoBarVC::create();
    auto entry = add(apps(), "Notes", 1'234'567, localTime(2024, 3, 5, 10, 0));
    info(entry).creationDate = localTime(2023, 1, 2, 9, 0);
    bar->showAppItem(entry);
    bar->view()->resize(620, AppInfoBarVC::kBarHeight);
    QApplication::processEvents();
    const QImage image = bar->view()->grab().toImage();
    const double ratio = image.devicePixelRatio();
    // The grab is in device pixels, so its size is divided by the pixel ratio and the at lambda
    // multiplies point coordinates by it; on a 2x screen point (300, 0.5) is read at pixel (600,
    // 1).
    ASSERT_EQ(image.size() / ratio, QSize(620, AppInfoBarVC::kBarHeight));
    image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/AppInfoBar.png");
    auto at = [&](double x, double y) { return image.pixelColor(int(x * ratio), int(y * ratio)).rgb(); };
    // Rows 0.5 and 29.5 sample the top and bottom separator lines, and (4, 15) samples the plain
    // background left of the first label.
    EXPECT_EQ(at(300, 0.5), appInfoBarTopSeparatorColor().toQColor().rgb());
    EXPECT_EQ(at(300, 29.5), appInfoBarBottomSeparatorColor().toQColor().rgb());
    EXPECT_EQ(at(4, 15), appInfoBarBackgroundColor().toQColor().rgb());
    // Each label draws text in its own third of the bar.
    for (QLabel* label : {bar->installedLabel(), bar->lastOpenedLabel(), bar->sizeLabel()}) {
        const QImage part = label->grab().toImage();
        bool drawn = false;
        for (int y = 0; y < part.height() && !drawn; ++y)
            for (int x = 0; x < part.width() && !drawn; ++x)
                drawn = part.pixelColor(x, y).lightness() < 160;
        EXPECT_TRUE(drawn) << label->objectName().toStdString();
    }
}

}  // namespace
