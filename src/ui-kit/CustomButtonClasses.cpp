/*
 * Each button class here gets its look from a modifier that its static sharedModifier() builds on
 * the first call and keeps in a function-local static. Its styleModifier() override returns that
 * same pointer, so every button of a class shares one immutable modifier. Several classes hand
 * back another class's shared modifier instead of building their own. The two check box classes
 * draw the widget style's check box in the leading area the base class reserves.
 * OneClickUninstallButton and NewItemBadgeButton turn their modifier into a private style once, so
 * that their static width and paint helpers work without a widget, and their paintEvent goes
 * through the same paint() call.
 */
#include "ui-kit/CustomButtonClasses.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>

#include "ui-kit/CustomButtonStyleDefaultModifier.h"
#include "ui-kit/FontsFactory.h"

namespace {

using M = CustomButtonStyleDefaultModifier;

// Copies the modifiers, in the order given, into one compound modifier, so that a class can return
// a single pointer however many catalogue entries it combines.
std::shared_ptr<const CustomButtonStyleModifier> list(std::initializer_list<std::shared_ptr<const CustomButtonStyleModifier>> items) {
    return std::make_shared<const CompoundCustomButtonStyleModifier>(std::vector(items));
}

}  // namespace

std::shared_ptr<const CustomButtonStyleModifier> CustomFirstButtonInSelectedFiles::sharedModifier() {
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe. Later calls return copies of the same shared_ptr, so no button
    // can hold a look that differs from another of its class.
    static const auto modifier = list({M::make(M::openSans14), M::make(M::whiteText), M::make(M::blueBG1), M::make(M::textMargin20)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> CustomFirstButtonInSelectedFiles::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> CustomSecondButtonInSelectedFiles::sharedModifier() {
    static const auto modifier = list({M::make(M::openSans14), M::make(M::blueText), M::make(M::lightGrayWithWhiteCklickedStateAndBlueBorderBG1), M::make(M::textMargin20)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> CustomSecondButtonInSelectedFiles::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> CustomCheckboxInSelectedFiles::sharedModifier() {
    // Only the leading spacing is set here; font and colours stay at the style's defaults unless
    // an enclosing list supplies them, as SupportDialogCheckbox's list does.
    static const auto modifier = list({M::make(M::checkboxLeadingSpacing)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> CustomCheckboxInSelectedFiles::styleModifier() const {
    return sharedModifier();
}

namespace {
// The box of a check box button, centred in the height of its area.
void paintCheckBox(QPainter& painter, const QRect& area, const QAbstractButton& button) {
    // The box keeps this fixed side whatever the area's height; only its top moves.
    constexpr int side = CustomCheckboxInSelectedFiles::kBoxSide;
    QStyleOptionButton option;
    // initFrom takes the widget's state, palette and direction, so a disabled widget gets a box
    // drawn in the style's disabled state.
    option.initFrom(&button);
    // Centres the box vertically. For example, an area 30 high with side 14 puts the box at
    // area.top() + (30 - 14) / 2 = top + 8. Integer division drops a half pixel when the
    // difference is odd.
    option.rect = QRect(area.left(), area.top() + (area.height() - side) / 2, side, side);
    option.state |= button.isChecked() ? QStyle::State_On : QStyle::State_Off;
    // Sunken while the button is held down, so the box reacts to a press before the checked state
    // flips on release.
    if (button.isDown()) option.state |= QStyle::State_Sunken;
    // Drawing through the widget's QStyle makes the box look like the platform's own check box
    // rather than a custom drawing.
    button.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &button);
}
}  // namespace

void CustomCheckboxInSelectedFiles::paintLeadingIndicator(QPainter& painter, const QRect& area) {
    paintCheckBox(painter, area, *this);
}

std::shared_ptr<const CustomButtonStyleModifier> CustomRemoveButtonInBottomBar::sharedModifier() {
    // Holds the very same object as CustomFirstButtonInSelectedFiles, so any change to that list
    // changes this class too.
    static const auto modifier = CustomFirstButtonInSelectedFiles::sharedModifier();
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> CustomRemoveButtonInBottomBar::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> ShowApplicationBottomBarButton::sharedModifier() {
    static const auto modifier = list({M::make(M::openSans14), M::make(M::showAppButtonColor), M::make(M::textMargin20)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> ShowApplicationBottomBarButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> CustomFirstButtonInHelperMessage::sharedModifier() {
    static const auto modifier = CustomFirstButtonInSelectedFiles::sharedModifier();
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> CustomFirstButtonInHelperMessage::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> CustomSecondButtonInHelperMessage::sharedModifier() {
    static const auto modifier = CustomSecondButtonInSelectedFiles::sharedModifier();
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> CustomSecondButtonInHelperMessage::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> SupportDialogCustomButton::sharedModifier() {
    static const auto modifier = list({M::make(M::openSans14), M::make(M::commonText), M::make(M::textMargin20)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> SupportDialogCustomButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> SupportDialogCheckbox::sharedModifier() {
    // Nests the check box's whole compound inside this one, with the font entry ahead of it. The
    // check box list therefore stays a single shared object rather than being copied.
    static const auto modifier = list({M::make(M::openSans14), CustomCheckboxInSelectedFiles::sharedModifier()});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> SupportDialogCheckbox::styleModifier() const {
    return sharedModifier();
}

void SupportDialogCheckbox::paintLeadingIndicator(QPainter& painter, const QRect& area) {
    paintCheckBox(painter, area, *this);
}

std::shared_ptr<const CustomButtonStyleModifier> ConfirmAccessToHomeFolderButton::sharedModifier() {
    static const auto modifier = list({M::make(M::openSans16), M::make(M::whiteText), M::make(M::blueBG2), M::make(M::minWidth165), M::make(M::textMargin20)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> ConfirmAccessToHomeFolderButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> OneClickUninstallButton::sharedModifier() {
    static const auto modifier = M::make(M::oneClickUninstallButton);
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> OneClickUninstallButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> NewItemBadgeButton::sharedModifier() {
    static const auto modifier = M::make(M::newItemBadgeButton);
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> NewItemBadgeButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> ShowSystemDaemonsInAppDepExtensionsCustomButton::sharedModifier() {
    static const auto modifier = list({M::make(M::openSans13), M::make(M::textColor4F6BB3), M::make(M::textMargin20)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> ShowSystemDaemonsInAppDepExtensionsCustomButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> ShowCoreExtensionsInAppListExtensionsCustomButton::sharedModifier() {
    static const auto modifier = list({M::make(M::openSans14), M::make(M::textColor4F6BB3), M::make(M::textMargin20), M::make(M::minWidth220)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> ShowCoreExtensionsInAppListExtensionsCustomButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> AppsListFilterCustomButton::sharedModifier() {
    static const auto modifier = list({M::make(M::openSans14), M::make(M::commonText)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> AppsListFilterCustomButton::styleModifier() const {
    return sharedModifier();
}

// Built on every call, not cached. Callers that lay titles out with it get a fresh QFont each
// time.
QFont AppsListFilterCustomButton::titleFont() {
    return FontsFactory::fontWithNameSize(FontsFactory::FontName::openSans, 14);
}

std::shared_ptr<const CustomButtonStyleModifier> BackToScanResultsCustomButton::sharedModifier() {
    // This class and the four that follow all share AppsListFilterCustomButton's modifier object.
    static const auto modifier = AppsListFilterCustomButton::sharedModifier();
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> BackToScanResultsCustomButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> SelectSeviceFilesCustomButton::sharedModifier() {
    static const auto modifier = AppsListFilterCustomButton::sharedModifier();
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> SelectSeviceFilesCustomButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> SelectAllFilesCustomButton::sharedModifier() {
    static const auto modifier = AppsListFilterCustomButton::sharedModifier();
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> SelectAllFilesCustomButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> ExtensionsSelectAllCustomButton::sharedModifier() {
    static const auto modifier = AppsListFilterCustomButton::sharedModifier();
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> ExtensionsSelectAllCustomButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> ExtensionsSortTypeCustomButton::sharedModifier() {
    static const auto modifier = AppsListFilterCustomButton::sharedModifier();
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> ExtensionsSortTypeCustomButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> UnremovedHintButton::sharedModifier() {
    static const auto modifier = list({M::make(M::unremovableAlertButtonTitle)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> UnremovedHintButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> UnremovedHintButtonWithIcon::sharedModifier() {
    static const auto modifier = list({M::make(M::unremovableAlertButtonTitleWithIcon)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> UnremovedHintButtonWithIcon::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> WatcherOfferNoCustomButton::sharedModifier() {
    static const auto modifier = list({M::make(M::openSans14), M::make(M::textMargin15), M::make(M::bg103), M::make(M::textColor6B7086)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> WatcherOfferNoCustomButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> WatcherOfferYesCustomButton::sharedModifier() {
    static const auto modifier = list({M::make(M::openSans14), M::make(M::textMargin15), M::make(M::bg104), M::make(M::textColor4F6BB3)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> WatcherOfferYesCustomButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> LinkCustomButton::sharedModifier() {
    static const auto modifier = list({M::make(M::openSans13), M::make(M::NSColorBlueText), M::make(M::singleUnderline)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> LinkCustomButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> PreferencesCheckboxButton::sharedModifier() {
    static const auto modifier = list({M::make(M::commonText), M::make(M::checkboxLeadingSpacing5)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> PreferencesCheckboxButton::styleModifier() const {
    return sharedModifier();
}

std::shared_ptr<const CustomButtonStyleModifier> PreferencesToolBarButton::sharedModifier() {
    static const auto modifier = list({M::make(M::commonText), M::make(M::horizontalContentSizePlus4), M::make(M::minWidth80)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> PreferencesToolBarButton::styleModifier() const {
    return sharedModifier();
}

namespace {

// A class's catalogue look, for painting without a widget.
CustomButtonStyle styleOf(const CustomButtonStyleModifier& modifier) {
    // Starts from a default-constructed style. Unlike awakeFromNib, nothing layout-given is folded
    // in, so the result is the modifier's effect alone.
    CustomButtonStyle style;
    modifier.modifyStyle(style);
    return style;
}

const CustomButtonStyle& oneClickUninstallStyle() {
    // Computed once, on first use, and kept for the life of the program, so the static helpers
    // below never rebuild the look.
    static const CustomButtonStyle style = styleOf(*OneClickUninstallButton::sharedModifier());
    return style;
}

const CustomButtonStyle& newItemBadgeStyle() {
    static const CustomButtonStyle style = styleOf(*NewItemBadgeButton::sharedModifier());
    return style;
}

// An 8-bit colour, so that every painter blends it the same way.
QColor opaque(const Color& color) { return QColor::fromRgb(color.toQColor().rgb()); }

}  // namespace

int OneClickUninstallButton::naturalWidth(qreal titleWidth) {
    const CustomButtonStyle& style = oneClickUninstallStyle();
    // The sum is rounded up to whole points, less 1e-9 so that floating error just above an
    // integer is not rounded up a whole point. For example, a title 60.3 wide, the margin of 4 and
    // indents plus extra width of 20 give 84.3, which becomes 85, while 84.0000000001 becomes 84.
    return int(std::ceil(titleWidth + kTitleMargin + style.headIndent + style.tailIndent +
                         style.horizontalContentSizeIncrease - 1e-9));
}

void OneClickUninstallButton::paint(QPainter& painter, const QRect& frame, const QFont& font, const QString& title,
                                    State state) {
    const CustomButtonStyle& style = oneClickUninstallStyle();
    const QColor text = opaque(style.textColor);
    // Without an alternate colour in the catalogue, the pressed title keeps the normal text
    // colour.
    const QColor pressedText = style.alternateTextColor ? opaque(*style.alternateTextColor) : text;
    // Pressed has the highest precedence and fills the bezel with the title's own colour, which is
    // why the pressed title uses the alternate colour. Hover gets a light tint, and every other
    // state is white.
    const QColor fill = state == State::pressed   ? text
                        : state == State::hovered ? QColor(0xe4, 0xed, 0xf7)
                                                  : QColor(Qt::white);
    QColor border = text;
    // The outline is the title colour at alpha 110 of 255, so it reads fainter than the text.
    border.setAlpha(110);

    // The save and restore pair leaves the caller's painter as it was. This matters because list
    // rows paint through a painter that is shared across rows.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half a pixel so that the 1-pixel pen falls on pixel centres inside the frame
    // instead of being cut at its edges. The corner radius is 4.
    shape.addRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
    painter.setPen(state == State::pressed ? pressedText : text);
    painter.setFont(font);
    // The title is centred on one line over the whole frame, not inside the indents.
    painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, title);
    painter.restore();
}

bool OneClickUninstallButton::event(QEvent* event) {
    // The bezel lights under the pointer.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) update();
    // Enter and Leave only schedule a repaint, because paintEvent reads underMouse(). Every event
    // still reaches CustomButton, so its enabled and press handling is unchanged.
    return CustomButton::event(event);
}

void OneClickUninstallButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The style's opacity scales the bezel and the title together, including the disabled opacity
    // described on CustomButton.
    painter.setOpacity(alphaValue());
    // A press takes precedence over hover, so a button held down under the pointer paints as
    // pressed.
    const State state = isDown() ? State::pressed : underMouse() ? State::hovered : State::normal;
    // Uses the widget's current font, not a font from the class's style.
    paint(painter, rect(), font(), QString::fromStdString(title()), state);
}

int NewItemBadgeButton::pillWidth(qreal titleWidth) {
    const CustomButtonStyle& style = newItemBadgeStyle();
    // Unlike naturalWidth, no cell margin and no extra width are added; the pill is the title plus
    // the two indents, rounded up the same way.
    return int(std::ceil(titleWidth + style.headIndent + style.tailIndent - 1e-9));
}

void NewItemBadgeButton::paint(QPainter& painter, const QRect& frame, const QFont& font, const QString& title) {
    const CustomButtonStyle& style = newItemBadgeStyle();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    // A radius of half the height makes fully round ends. For example, a frame 18 high gets a
    // radius of 9.
    pill.addRoundedRect(QRectF(frame), frame.height() / 2.0, frame.height() / 2.0);
    // The pill's fill is fixed here; only the title colour comes from the catalogue style.
    painter.fillPath(pill, QColor(0, 122, 255));
    painter.setPen(opaque(style.textColor));
    painter.setFont(font);
    painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, title);
    painter.restore();
}

void NewItemBadgeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // As with the uninstall button, alphaValue() dims the whole badge, pill and title together.
    painter.setOpacity(alphaValue());
    paint(painter, rect(), font(), QString::fromStdString(title()));
}
