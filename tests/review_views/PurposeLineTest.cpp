/*
 * Tests the purpose line of the selected-files dialog as a real Qt widget: the spinner beside the
 * size, the size label, and how the title with bold tags is shortened to fit. Each test builds the
 * data through a helper and passes it with setDisplayInfo. It saves screenshots into the grab
 * directory after processing pending events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "QtTestApp.h"
#include "review/views/SelectedFilesDialogPurposeViewController.h"
#include "ui-kit/AttributedTextLayout.h"
#include "ui-kit/SpinningProgressIndicator.h"

namespace {

std::shared_ptr<PurposeViewData> data(std::string text, std::optional<uint64_t> size, bool calculated) {
    auto d = std::make_shared<CustomPurposeViewData>();
    d->setPurposeText(std::move(text));
    d->setSelectedSize(size);
    d->setIsSizeCalculated(calculated);
    return d;
}

class PurposeLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        line = std::make_unique<SelectedFilesDialogPurposeViewController>();
        // A fixed width of 520 forces the long title below to be shortened.
        line->resize(520, SelectedFilesDialogPurposeViewController::kHeight);
        line->show();
    }
    void grab(const char* name) {
        // Pending events are processed first so the grab shows the latest layout.
        QApplication::processEvents();
        line->grab().save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/" + name);
    }
    std::unique_ptr<SelectedFilesDialogPurposeViewController> line;
};

TEST_F(PurposeLineTest, TheSpinnerRunsUntilTheFirstCalculatedDataAndNoSizeShowsAnEmptyLabel) {
    auto* progress = line->selectedSizeProgressCalculation();
    // The spinner is hidden before any data arrives.
    EXPECT_TRUE(progress->isHidden());
    line->setDisplayInfo(data("<b>2 Application(s)</b> Uninstalling", std::nullopt, false));
    EXPECT_TRUE(progress->isAnimating());
    EXPECT_FALSE(progress->isHidden());
    EXPECT_TRUE(line->selectedSizeLabel()->text().isEmpty());
    // The tags are stripped from the plain string and only set the font.
    EXPECT_EQ(line->purposeTitle()->attributedStringValue().string(), QStringLiteral("2 Application(s) Uninstalling"));
    grab("PurposeLineCalculating.png");

    line->setDisplayInfo(data("<b>2 Application(s)</b> Uninstalling", 1024 * 1024, false));
    // A known size that is not yet fully calculated keeps the spinner running; only calculated
    // data stops and hides it.
    EXPECT_TRUE(progress->isAnimating());
    EXPECT_FALSE(line->selectedSizeLabel()->text().isEmpty());
    line->setDisplayInfo(data("<b>2 Application(s)</b> Uninstalling", 3 * 1024 * 1024, true));
    EXPECT_FALSE(progress->isAnimating());
    EXPECT_TRUE(progress->isHidden());
    grab("PurposeLineCalculated.png");
}

TEST_F(PurposeLineTest, ALongTitleIsCutInTheMiddleAndKeepsItsBoldParts) {
    const std::string name(60, 'N');
    line->setDisplayInfo(data("<b>" + name + "</b> Uninstalling, and a plain tail that ends here", 2048, true));
    QApplication::processEvents();
    auto* title = line->purposeTitle();
    const AttributedString shown = title->displayedText();
    const QString text = shown.string();
    // The ellipsis U+2026 marks the cut, and the start and end of the title are both kept around
    // it.
    ASSERT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("NNN")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("ends here")));
    // The shortened text must fit within the label's width.
    EXPECT_LE(measureAttributedString(shown).width(), title->width());
    // The kept start is still bold, the kept end still regular.
    ASSERT_TRUE(shown.attributesAt(0).font);
    EXPECT_TRUE(shown.attributesAt(0).font->bold());
    ASSERT_TRUE(shown.attributesAt(text.size() - 1).font);
    EXPECT_FALSE(shown.attributesAt(text.size() - 1).font->bold());
    grab("PurposeLineLong.png");

    // A title without tags is one regular run of size 16, shown whole.
    line->setDisplayInfo(data("Nothing bold", std::nullopt, true));
    const AttributedString plain = title->displayedText();
    EXPECT_EQ(plain.string(), QStringLiteral("Nothing bold"));
    ASSERT_EQ(plain.runs().size(), 1u);
    EXPECT_FALSE(plain.runs()[0].attributes.font->bold());
    const QFont& font = *plain.runs()[0].attributes.font;
    // Accepts the size 16 whether the font was set in pixels or in points.
    EXPECT_EQ(font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF(), 16.0);
}

}  // namespace
