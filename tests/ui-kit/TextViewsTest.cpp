/*
 * Tests QVTextViewContainer's sizing, its link handling and MultilineWordWrapTextField's width
 * rule. textWithMode builds the shared long paragraph with an optional line-break mode.
 * RecordingOpener replaces the workspace opener to capture which URLs get through, and
 * TakingDelegate claims every link it is given. The last test switches the system version through
 * UiKitBundle to show that the field behaves differently under each version.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>

#include "QtTestApp.h"
#include "UiKitFixture.h"
#include "platform/Workspace.h"
#include "ui-kit/MultilineWordWrapTextField.h"
#include "ui-kit/QVTextViewContainer.h"

namespace {

class TextViewsTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
};

const QString kLong = QStringLiteral(
    "A paragraph long enough to need several lines when it is set in a container three hundred points wide.");

AttributedString textWithMode(std::optional<LineBreakMode> mode, const QString& text = kLong) {
    // With no mode, the attributes carry no paragraph style at all, which the first test expects
    // to count as not wrapping.
    TextAttributes attributes;
    if (mode) {
        ParagraphStyle style;
        style.lineBreakMode = *mode;
        attributes.paragraphStyle = style;
    }
    return AttributedString(text, attributes);
}

class RecordingOpener final : public platform::WorkspaceOpener {
public:
    platform::Result<void> openURL(const std::string& url) override {
        urls.push_back(url);
        // The empty result reports success to the workspace.
        return {};
    }
    platform::Result<void> openFile(const std::string&) override { return {}; }
    platform::Result<void> revealFile(const std::string&) override { return {}; }
    std::vector<std::string> urls;
};

class TakingDelegate final : public QVTextViewContainerDelegate {
public:
    bool onQVTextViewContainerClickedOnLink(QVTextViewContainer&, const std::string& link) override {
        links.push_back(link);
        // Returning true tells the container that the delegate handled the link.
        return true;
    }
    std::vector<std::string> links;
};

}  // namespace

TEST_F(TextViewsTest, OnlyWrappingModesMeasureAtTheLaidOutWidth) {
    struct Case {
        std::optional<LineBreakMode> mode;
        bool wraps;
    };
    for (const Case& c : {Case{LineBreakMode::byWordWrapping, true}, Case{LineBreakMode::byCharWrapping, true},
                          Case{LineBreakMode::byClipping, false}, Case{LineBreakMode::byTruncatingTail, false},
                          Case{LineBreakMode::byTruncatingHead, false}, Case{std::nullopt, false}}) {
        // The mode is traced as its integer, with -1 for no mode.
        SCOPED_TRACE(c.mode ? int(*c.mode) : -1);
        QVTextViewContainer container;
        container.setText(textWithMode(c.mode));
        EXPECT_EQ(container.usePreferredMaxLayoutWidth(), c.wraps);
        // Before layout the text is one line wider than 300. After a layout pass at 300, only the
        // two wrapping modes adopt 300 as their preferred width and grow to at least two lines,
        // allowing one point less than two full lines. The other modes keep the one-line size.
        const QSize oneLine = container.intrinsicContentSize();
        EXPECT_GT(oneLine.width(), 300);
        container.resize(300, 40);
        container.layoutPass();
        const QSize laidOut = container.intrinsicContentSize();
        if (c.wraps) {
            EXPECT_EQ(container.preferredMaxLayoutWidth(), 300.0);
            EXPECT_LE(laidOut.width(), 300);
            EXPECT_GE(laidOut.height(), 2 * oneLine.height() - 1);
        } else {
            EXPECT_FALSE(container.preferredMaxLayoutWidth());
            EXPECT_EQ(laidOut, oneLine) << "never wraps";
        }
    }

    QVTextViewContainer empty;
    empty.setText(AttributedString());
    // Empty text never uses a preferred layout width.
    EXPECT_FALSE(empty.usePreferredMaxLayoutWidth());
}

TEST_F(TextViewsTest, ALayoutPassAtTheSameWidthChangesNothingAndANewTextForgetsTheWidth) {
    QVTextViewContainer container;
    container.setText(textWithMode(LineBreakMode::byWordWrapping));
    container.resize(300, 40);
    container.layoutPass();
    const int invalidations = container.intrinsicInvalidations();
    // A second pass at an unchanged width must not invalidate the intrinsic size again, and a new
    // text clears the width that was learned.
    container.layoutPass();
    EXPECT_EQ(container.intrinsicInvalidations(), invalidations);
    container.setText(textWithMode(LineBreakMode::byWordWrapping, "short"));
    EXPECT_FALSE(container.preferredMaxLayoutWidth());
}

TEST_F(TextViewsTest, SizesAreRoundedUpToWholePoints) {
    // Each side is rounded up separately: 120.2 becomes 121 and 16.01 becomes 17, while whole
    // values stay as they are.
    EXPECT_EQ(QVTextViewContainerSizeCalculator::roundedUp(QSizeF(120.2, 16.01)), QSize(121, 17));
    EXPECT_EQ(QVTextViewContainerSizeCalculator::roundedUp(QSizeF(120, 16)), QSize(120, 16));
    QVTextViewContainerSizeCalculator calculator;
    EXPECT_EQ(calculator.sizeOfTextForWidth(AttributedString()).width(), 0);
}

TEST_F(TextViewsTest, LinksGoToTheDelegateElseToTheWorkspaceWhichRefusesUnsafeSchemes) {
    auto opener = std::make_shared<RecordingOpener>();
    platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    QVTextViewContainer container;
    // The text view takes no focus and does not allow mouse selection.
    EXPECT_EQ(container.textView()->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(container.textView()->textInteractionFlags() & Qt::TextSelectableByMouse);

    // With no delegate, the container returns false and hands the URL to the workspace. Of the
    // three, only the https URL reaches the opener.
    EXPECT_FALSE(container.textViewClickedOnLink("https://quorvel.com/terms"));
    EXPECT_FALSE(container.textViewClickedOnLink("file:///etc/passwd"));
    EXPECT_FALSE(container.textViewClickedOnLink("javascript:alert(1)"));
    EXPECT_EQ(opener->urls, std::vector<std::string>{"https://quorvel.com/terms"});

    auto delegate = std::make_shared<TakingDelegate>();
    container.delegate = delegate;
    // A delegate that takes the link makes the container return true, and the opener is not called
    // again.
    EXPECT_TRUE(container.textViewClickedOnLink("https://quorvel.com/support"));
    EXPECT_EQ(delegate->links, std::vector<std::string>{"https://quorvel.com/support"});
    EXPECT_EQ(opener->urls.size(), 1u) << "taken by the delegate";
    // The shared opener is reset so that later tests use the real one.
    platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
}

TEST_F(TextViewsTest, TheWordWrappingFieldKeepsTheOlderMinimumWidthOnlyBefore1011) {
    UiKitBundle bundle;
    bundle.setSystemVersion("10.10.5");
    {
        MultilineWordWrapTextField field;
        // Under the older version the width starts at 100, then becomes the text's unwrapped width
        // plus 4 once text is set, and grows with a larger font.
        EXPECT_EQ(field.widthConstraint(), 100);
        field.setStringValue(kLong.toStdString());
        // The width is rounded up to a whole point, as the field's constraint is.
        const int unwrapped = int(std::ceil(QFontMetricsF(field.font()).horizontalAdvance(kLong)));
        EXPECT_EQ(field.widthConstraint(), unwrapped + 4);
        QFont larger = field.font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        field.setTextFont(larger);
        EXPECT_GT(*field.widthConstraint(), unwrapped + 4);

        field.resize(200, 20);
        field.show();
        // Once shown at 200 wide, the preferred width follows the widget, and the intrinsic height
        // comes from heightForWidth(200).
        EXPECT_EQ(field.myPreferredMaxLayoutWidth(), 200);
        EXPECT_EQ(field.intrinsicContentSize(), QSize(200, field.heightForWidth(200)));
        EXPECT_GT(field.intrinsicContentSize().height(), QFontMetrics(larger).height());
    }
    bundle.setSystemVersion("10.15");
    MultilineWordWrapTextField field;
    field.setStringValue("text");
    // Under the newer version there is no width constraint, and the field wraps words and shows
    // plain text.
    EXPECT_FALSE(field.widthConstraint());
    EXPECT_TRUE(field.wordWrap());
    EXPECT_EQ(field.textFormat(), Qt::PlainText);
}
