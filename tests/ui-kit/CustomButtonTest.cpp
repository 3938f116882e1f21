/*
 * Drives CustomButton and its subclasses as real widgets in a test QApplication. Measured replaces
 * title measurement, so natural sizes can be checked against chosen title sizes and the number of
 * measurements can be counted. Each button goes through awakeFromNib before titles count, and its
 * class's style modifier shapes its CustomButtonStyle. The tests cover the size arithmetic and its
 * caching, disabled presses, plain-text titles, and the colour changer acting on one button. They
 * also cover each class's look and pictures grabbed from widgets or painted by the static routines
 * that list rows use.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "QtTestApp.h"
#include "UiKitFixture.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/CustomButtonColorChanger.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/ImageLibrary.h"

namespace {

// A button whose title measures as the test says, counting measurements.
template <class Button>
class Measured : public Button {
public:
    // The title size every measurement returns. The fractional width 57.3 makes the rounding up of
    // natural sizes show in the expected values.
    QSizeF titleSize{57.3, 17};
    // Mutable because measureTitle is const; it counts calls so that caching can be checked.
    mutable int measurements = 0;

protected:
    // Overrides the button's title measurement and ignores the string, so every natural size is
    // computed from titleSize.
    QSizeF measureTitle(const AttributedString&) const override {
        ++measurements;
        return titleSize;
    }
};

// An opaque red square of the given side, used as a button image of known size.
QImage square(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

// The fixture makes sure the test QApplication exists before each test builds its widgets.
class CustomButtonTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
    UiKitBundle bundle;
};

}  // namespace

TEST_F(CustomButtonTest, NaturalSizes) {
    struct Case {
        const char* what;
        std::function<void(Measured<CustomButton>&)> setUp;
        QSizeF title;
        QSize expected;
    };
    // Width is the title width plus 4, plus the head and tail indents, plus
    // horizontalContentSizeIncrease, rounded up. For example, 57.3 + 4 + 20 + 20 = 101.3 gives
    // 102, and 50 + 4 + 4 = 58 gives 58.
    const Case cases[] = {
        {"indents of 20", [](auto& b) { b.style().headIndent = b.style().tailIndent = 20; }, {57.3, 17}, {102, 17}},
        {"minimum width",
         [](auto& b) {
             b.style().headIndent = b.style().tailIndent = 20;
             // minContentWidth only raises the width: the 102 from the indents is below 165, so
             // 165 is used, and the height still comes from the title.
             b.style().minContentWidth = 165;
         },
         {57.3, 17}, {165, 17}},
        {"increase of 4", [](auto& b) { b.style().horizontalContentSizeIncrease = 4; }, {50, 17}, {58, 17}},
        {"image at left",
         [](auto& b) {
             b.setImage(square(16));
             // An image to the left adds its width to the title's: 50 + 4 + 16 = 70, while the
             // height stays at the title's 17.
             b.setImagePosition(CustomButton::ImagePosition::imageLeft);
         },
         {50, 17}, {70, 17}},
        {"image above",
         [](auto& b) {
             b.setImage(square(16));
             // An image above stacks the heights, 17 + 16 = 33, while the width is the larger of
             // 50 + 4 = 54 and 16.
             b.setImagePosition(CustomButton::ImagePosition::imageAbove);
         },
         {50, 17}, {54, 33}},
        {"image only",
         [](auto& b) {
             b.setImage(square(16));
             // The expected 20 by 16 follows the 16 px square alone. The head indent of 20 and the
             // title's 50 by 17 are left out.
             b.setImagePosition(CustomButton::ImagePosition::imageOnly);
             b.style().headIndent = 20;
             b.style().horizontalContentSizeIncrease = 4;
         },
         {50, 17}, {20, 16}},
        {"image overlapping, wider than the title",
         [](auto& b) {
             b.setImage(square(80));
             // Overlapping takes the larger of image and title on each axis: max(54, 80) by
             // max(17, 80) gives 80 by 80.
             b.setImagePosition(CustomButton::ImagePosition::imageOverlaps);
         },
         {50, 17}, {80, 80}},
    };
    for (const Case& c : cases) {
        Measured<CustomButton> button;
        button.titleSize = c.title;
        c.setUp(button);
        // The case's style changes are made before awakeFromNib. The title is set only after it,
        // because a title set earlier is dropped.
        button.awakeFromNib();
        button.setTitle("Remove");
        EXPECT_EQ(button.intrinsicContentSize(), c.expected) << c.what;
    }
}

TEST_F(CustomButtonTest, ClassesWidenTheirTitles) {
    Measured<ConfirmAccessToHomeFolderButton> confirm;
    confirm.titleSize = {90, 20};
    confirm.awakeFromNib();
    // 90 + 4 + 20 + 20 = 134 is raised to this class's minimum of 165.
    EXPECT_EQ(confirm.intrinsicContentSize().width(), 165);

    Measured<PreferencesToolBarButton> tab;
    tab.titleSize = {40, 15};
    tab.awakeFromNib();
    // 40 + 4 plus the increase of 4 gives 48, which is raised to this class's minimum of 80.
    EXPECT_EQ(tab.intrinsicContentSize().width(), 80);

    Measured<OneClickUninstallButton> oneClick;
    oneClick.titleSize = {60, 15};
    oneClick.awakeFromNib();
    oneClick.setTitle("Uninstall");
    EXPECT_EQ(oneClick.intrinsicContentSize().width(), 60 + 4 + 10 + 10 + 14);
    // The class colour is on the title's first character as soon as a title is set after
    // awakeFromNib.
    EXPECT_EQ(oneClick.attributedTitle().attributesAt(0).foregroundColor, hexColor("214f80"));
}

TEST_F(CustomButtonTest, NaturalSizeIsMeasuredOncePerRefresh) {
    Measured<CustomButton> button;
    button.awakeFromNib();
    button.intrinsicContentSize();
    button.sizeHint();
    button.intrinsicContentSize();
    // intrinsicContentSize and sizeHint share one cached measurement, so three queries measure
    // only once.
    EXPECT_EQ(button.measurements, 1);
    // A new title, a change of enabled state and a recolouring each drop the cached size. The
    // three later queries therefore measure again, making four measurements in all.
    button.setTitle("Other");
    button.intrinsicContentSize();
    button.setEnabled(false);
    button.intrinsicContentSize();
    CustomButtonColorChanger().changeButton(&button);
    button.intrinsicContentSize();
    EXPECT_EQ(button.measurements, 4);
}

TEST_F(CustomButtonTest, DisabledButtonTakesNoPressOfAnyKindButKeepsItsColours) {
    CustomFirstButtonInSelectedFiles button;
    button.awakeFromNib();
    button.setTitle("Remove");
    button.resize(button.sizeHint());
    button.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);

    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Space);
    // A press that does not go through the mouse or the keyboard either
    // (automation and accessibility click the button directly).
    button.click();
    // animateClick releases after a delay. The wait lets that release happen before the clicks are
    // counted.
    button.animateClick();
    QTest::qWait(200);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(button.isEnabled());
    // Both the button's own isEnabled and QWidget's must report disabled.
    EXPECT_FALSE(button.QWidget::isEnabled());
    // The disabled look is alphaValueForDisabledState, 0.5, over unchanged colours: the title
    // stays white instead of turning grey.
    EXPECT_EQ(button.alphaValue(), 0.5);
    EXPECT_EQ(button.attributedTitle().attributesAt(0).foregroundColor, Color::white());

    button.setEnabled(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Enabling the button again brings back presses and full opacity.
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(button.alphaValue(), 1.0);
}

TEST_F(CustomButtonTest, TitlesShowAsTypedAndOnlyOnceLoaded) {
    CustomButton button;
    button.setTitle("<b>x</b> & y");
    // A title set before awakeFromNib is dropped, which leaves an empty string.
    EXPECT_TRUE(button.attributedTitle().string().isEmpty());
    button.awakeFromNib();
    button.setTitle("<b>x</b> & y");
    // Tags and the ampersand are kept as typed, in a single run, rather than read as markup or a
    // mnemonic. The accessible name is the same text.
    EXPECT_EQ(button.attributedTitle().string(), "<b>x</b> & y");
    EXPECT_EQ(button.attributedTitle().runs().size(), 1u);
    EXPECT_EQ(button.accessibleName(), "<b>x</b> & y");
}

TEST_F(CustomButtonTest, ColourChangerRecoloursOneButtonOnly) {
    OneClickUninstallButton first, second;
    first.awakeFromNib();
    second.awakeFromNib();
    // Both buttons of one class report the same modifier. Because second keeps its class colour
    // below, the changer recolours only first's style.
    EXPECT_EQ(first.styleModifier(), second.styleModifier());
    CustomButtonColorChanger changer;
    changer.color = commonTextColor();
    changer.changeButton(&first);
    // With no title there is no character 0 to read a colour from; the new colour shows once a
    // title is set.
    EXPECT_EQ(first.attributedTitle().attributesAt(0).foregroundColor, std::nullopt);  // empty title
    first.setTitle("Uninstall");
    second.setTitle("Uninstall");
    EXPECT_EQ(first.attributedTitle().attributesAt(0).foregroundColor, commonTextColor());
    // The alternate title keeps the class's white, because the changer writes textColor only.
    EXPECT_EQ(first.attributedAlternateTitle().attributesAt(0).foregroundColor, Color::white());
    EXPECT_EQ(second.attributedTitle().attributesAt(0).foregroundColor, hexColor("214f80"));
    // The class's other fields survive the recolouring.
    EXPECT_EQ(first.style().headIndent, 10);
}

TEST_F(CustomButtonTest, EachClassHasItsLook) {
    struct Expect {
        const char* name;
        std::function<std::unique_ptr<CustomButton>()> make;
        Color text;
        std::optional<Color> alternate;
        double head, tail;
        float baseline;
        std::optional<double> minWidth;
        double increase;
        const char* image;
        const char* alternateImage;
        int64_t underline = 0;
        int64_t background = 0;
    };
// Expands to two initialisers: the class name as a string, and a factory returning a new instance
// as a CustomButton.
#define MAKE(Class) #Class, [] { return std::unique_ptr<CustomButton>(new Class); }
    const Color black = Color::black(), white = Color::white(), common = commonTextColor();
    const Color text4F6BB3 = hexColor("4F6BB3");
    const Color hintGrey = properColorWithRedGreenBlueAlpha(106 / 255.0f, 112 / 255.0f, 133 / 255.0f, 1);
    // Columns follow Expect: text colour, alternate colour, head and tail indent, baseline offset,
    // minimum width, size increase, image and alternate image names, then underline and background
    // style where they are not 0.
    const Expect table[] = {
        {MAKE(CustomButton), black, {}, 0, 0, 0, {}, 0, "", ""},
        {MAKE(CustomFirstButtonInSelectedFiles), white, {}, 20, 20, 2, {}, 0, "CustomButtonBlueBG1", "CustomButtonBlueBG1_click"},
        {MAKE(CustomSecondButtonInSelectedFiles), hexColor("2c5889"), {}, 20, 20, 2, {}, 0, "CustomButtonWhiteBG1", "CustomButtonWhiteBG1_click"},
        {MAKE(CustomCheckboxInSelectedFiles), black, {}, 3, 0, 0, {}, 0, "", ""},
        {MAKE(CustomRemoveButtonInBottomBar), white, {}, 20, 20, 2, {}, 0, "CustomButtonBlueBG1", "CustomButtonBlueBG1_click"},
        {MAKE(ShowApplicationBottomBarButton), hexColor("386393"), {}, 20, 20, 2, {}, 0, "", ""},
        {MAKE(CustomFirstButtonInHelperMessage), white, {}, 20, 20, 2, {}, 0, "CustomButtonBlueBG1", "CustomButtonBlueBG1_click"},
        {MAKE(CustomSecondButtonInHelperMessage), hexColor("2c5889"), {}, 20, 20, 2, {}, 0, "CustomButtonWhiteBG1", "CustomButtonWhiteBG1_click"},
        {MAKE(SupportDialogCustomButton), common, {}, 20, 20, 2, {}, 0, "", ""},
        {MAKE(SupportDialogCheckbox), black, {}, 3, 0, 2, {}, 0, "", ""},
        {MAKE(ConfirmAccessToHomeFolderButton), white, {}, 20, 20, 2, 165, 0, "CustomButtonBlueBG2", "CustomButtonBlueBG2_click"},
        {MAKE(OneClickUninstallButton), hexColor("214f80"), white, 10, 10, 3, {}, 14, "", ""},
        {MAKE(NewItemBadgeButton), white, {}, 7, 7, 0, {}, 0, "", ""},
        {MAKE(ShowSystemDaemonsInAppDepExtensionsCustomButton), text4F6BB3, {}, 20, 20, 2, {}, 0, "", ""},
        {MAKE(ShowCoreExtensionsInAppListExtensionsCustomButton), text4F6BB3, {}, 20, 20, 2, 220, 0, "", ""},
        {MAKE(AppsListFilterCustomButton), common, {}, 0, 0, 2, {}, 0, "", ""},
        {MAKE(BackToScanResultsCustomButton), common, {}, 0, 0, 2, {}, 0, "", ""},
        {MAKE(SelectSeviceFilesCustomButton), common, {}, 0, 0, 2, {}, 0, "", ""},
        {MAKE(SelectAllFilesCustomButton), common, {}, 0, 0, 2, {}, 0, "", ""},
        {MAKE(ExtensionsSelectAllCustomButton), common, {}, 0, 0, 2, {}, 0, "", ""},
        {MAKE(ExtensionsSortTypeCustomButton), common, {}, 0, 0, 2, {}, 0, "", ""},
        {MAKE(UnremovedHintButton), hintGrey, {}, 13, 13, 0, {}, 0, "", ""},
        {MAKE(UnremovedHintButtonWithIcon), hintGrey, {}, 13, 32, 0, {}, 0, "", ""},
        {MAKE(WatcherOfferNoCustomButton), hexColor("6B7086"), {}, 15, 15, 2, {}, 0, "CustomButtonBG103", "CustomButtonBG103_click"},
        {MAKE(WatcherOfferYesCustomButton), text4F6BB3, {}, 15, 15, 2, {}, 0, "CustomButtonBG104", "CustomButtonBG104_click"},
        {MAKE(LinkCustomButton), Color::systemBlue(), {}, 0, 0, 2, {}, 0, "", "", 1},
        {MAKE(PreferencesCheckboxButton), common, {}, 5, 0, 0, {}, 0, "", ""},
        {MAKE(PreferencesToolBarButton), common, {}, 0, 0, 0, 80, 4, "", ""},
    };
#undef MAKE
    for (const Expect& e : table) {
        auto button = e.make();
        // A font set on the widget before awakeFromNib must end up unchanged in style.font for
        // every class.
        QFont font("Layout Font");
        font.setPixelSize(14);
        button->setFont(font);
        button->awakeFromNib();
        const CustomButtonStyle& s = button->style();
        EXPECT_EQ(s.textColor, e.text) << e.name;
        EXPECT_EQ(s.alternateTextColor, e.alternate) << e.name;
        EXPECT_EQ(s.headIndent, e.head) << e.name;
        EXPECT_EQ(s.tailIndent, e.tail) << e.name;
        EXPECT_EQ(s.fontBaselineOffset, e.baseline) << e.name;
        EXPECT_EQ(s.minContentWidth, e.minWidth) << e.name;
        EXPECT_EQ(s.horizontalContentSizeIncrease, e.increase) << e.name;
        EXPECT_EQ(s.image, imageNamed(e.image)) << e.name;
        EXPECT_EQ(s.alternateImage, imageNamed(e.alternateImage)) << e.name;
        EXPECT_EQ(s.underlineStyle, e.underline) << e.name;
        EXPECT_EQ(s.backgroundStyle, e.background) << e.name;
        EXPECT_EQ(s.font, font) << e.name;
        // The reported class name must match the string MAKE took, so each class needs its own
        // meta-object; without one, a base class's name would be reported.
        EXPECT_STREQ(button->metaObject()->className(), e.name);
    }
}

// Lays out two real buttons in a white window, grabs a picture of it and counts pixels near the
// expected colours, with a tolerance for small differences in how fonts render.
TEST_F(CustomButtonTest, DrawsTitleColoursOnTheirBackgrounds) {
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    auto* layout = new QHBoxLayout(&window);

    auto* remove = new CustomFirstButtonInSelectedFiles;
    remove->setImagePosition(CustomButton::ImagePosition::imageOverlaps);
    remove->setAlignment(TextAlignment::center);
    remove->setFont(openSansWithSize(14));
    auto* tab = new PreferencesToolBarButton;
    tab->setAlignment(TextAlignment::center);
    tab->setFont(openSansSemiboldWithSize(16));
    for (CustomButton* b : {static_cast<CustomButton*>(remove), static_cast<CustomButton*>(tab)}) {
        b->awakeFromNib();
        layout->addWidget(b);
    }
    remove->setTitle("Remove");
    tab->setTitle("General & Scan");
    for (CustomButton* b : {static_cast<CustomButton*>(remove), static_cast<CustomButton*>(tab)}) {
        QSize natural = b->intrinsicContentSize();
        // Each button gets its natural width and at least 28 px of height, whatever the title
        // measures.
        b->setFixedSize(natural.width(), std::max(natural.height(), 28));
    }
    window.show();
    QApplication::processEvents();

    const QImage shot = window.grab().toImage();
    // The picture is saved for inspection; no check depends on the file.
    shot.save(QString::fromUtf8(BRISQO_GRAB_DIR) + "/custom-buttons.png");
    // Counts pixels whose red, green and blue each lie within tolerance of want; alpha is ignored.
    auto count = [](const QImage& image, QColor want, int tolerance) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
                    std::abs(c.blue() - want.blue()) <= tolerance)
                    ++n;
            }
        return n;
    };
    // The geometry of each button is relative to window, its parent, so it cuts that button's own
    // region out of the window picture.
    const QImage removeShot = shot.copy(remove->geometry());
    const QImage tabShot = shot.copy(tab->geometry());
    EXPECT_EQ(remove->width(), remove->intrinsicContentSize().width());
    // More matching pixels than four times the width means the blue fills at least four rows'
    // worth, not just an edge.
    EXPECT_GT(count(removeShot, QColor(0x2f, 0x6f, 0xb4), 6), removeShot.width() * 4);  // blue background
    EXPECT_GT(count(removeShot, Qt::white, 30), 10);                                     // white title
    EXPECT_GT(count(tabShot, commonTextColor().toQColor(), 30), 10);                     // grey title
    EXPECT_GE(tab->width(), 80);
}

// The one-click button and the "New" badge are also painted by list rows
// without a widget: the widget and a row painting through the class's
// routine give the same picture, in every state the row shows.
TEST_F(CustomButtonTest, ButtonsThatRowsPaintLookTheSameAsTheirWidgets) {
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    const QString title = QStringLiteral("Uninstall");
    // naturalWidth adds to a title advance what the widget adds to a measured title: 4, the
    // indents of 10 and 10, and the increase of 14. Rows can therefore size the button without a
    // widget.
    const int width = OneClickUninstallButton::naturalWidth(QFontMetrics(font).horizontalAdvance(title));
    EXPECT_EQ(width, QFontMetrics(font).horizontalAdvance(title) + 4 + 10 + 10 + 14);

    // Paints through a class's static routine onto a white picture of the given size, as a row
    // does.
    auto painted = [&](const QSize& size, const std::function<void(QPainter&, const QRect&)>& paint) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        paint(painter, QRect(QPoint(), size));
        return image;
    };
    // Renders the widget onto the same white ground in the same format, so the two pictures can be
    // compared pixel for pixel.
    auto grabbed = [](QWidget& widget) {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };

    using State = OneClickUninstallButton::State;
    OneClickUninstallButton button;
    button.setFont(font);
    button.awakeFromNib();
    button.setTitle(title.toStdString());
    button.resize(width, 20);
    const QColor blue(0x21, 0x4f, 0x80);
    // The resting and the pressed state must each match the row painting for that state.
    for (bool down : {false, true}) {
        SCOPED_TRACE(down ? "pressed" : "normal");
        button.setDown(down);
        const QImage shot = grabbed(button);
        const State state = down ? State::pressed : State::normal;
        const QImage row = painted(button.size(), [&](QPainter& p, const QRect& frame) {
            OneClickUninstallButton::paint(p, frame, font, title, state);
        });
        EXPECT_EQ(shot, row);
        // Pixel (3, 10) lies before the title's indent. It shows the white ground at rest and the
        // class colour when pressed.
        EXPECT_EQ(shot.pixelColor(3, 10), down ? blue : QColor(Qt::white));
    }

    QFont badgeFont = QApplication::font();
    badgeFont.setPointSizeF(9);
    badgeFont.setBold(true);
    const QString badgeTitle = QStringLiteral("New");
    NewItemBadgeButton badge;
    badge.setFont(badgeFont);
    badge.awakeFromNib();
    badge.setTitle(badgeTitle.toStdString());
    // The badge is sized from its title advance by pillWidth, as a row sizes it, so widget and row
    // paint the same frame.
    badge.resize(NewItemBadgeButton::pillWidth(QFontMetrics(badgeFont).horizontalAdvance(badgeTitle)), 16);
    const QImage shot = grabbed(badge);
    EXPECT_EQ(shot, painted(badge.size(), [&](QPainter& p, const QRect& frame) {
                  NewItemBadgeButton::paint(p, frame, badgeFont, badgeTitle);
              }));
    EXPECT_EQ(shot.pixelColor(2, 8), QColor(0, 122, 255));  // the pill before the title
}
