#include "ui-kit/CustomButtonClasses.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "ui-kit/CustomButtonStyleDefaultModifier.h"

namespace {

using M = CustomButtonStyleDefaultModifier;

std::shared_ptr<const CustomButtonStyleModifier> list(std::initializer_list<std::shared_ptr<const CustomButtonStyleModifier>> items) {
    return std::make_shared<const CompoundCustomButtonStyleModifier>(std::vector(items));
}

}  // namespace

std::shared_ptr<const CustomButtonStyleModifier> CustomFirstButtonInSelectedFiles::sharedModifier() {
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
    static const auto modifier = list({M::make(M::checkboxLeadingSpacing)});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> CustomCheckboxInSelectedFiles::styleModifier() const {
    return sharedModifier();
}

void CustomCheckboxInSelectedFiles::paintLeadingIndicator(QPainter& painter, const QRect& area) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = QRect(area.left(), area.top() + (area.height() - kBoxSide) / 2, kBoxSide, kBoxSide);
    option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (isDown()) option.state |= QStyle::State_Sunken;
    QWidget::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
}

std::shared_ptr<const CustomButtonStyleModifier> CustomRemoveButtonInBottomBar::sharedModifier() {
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
    static const auto modifier = list({M::make(M::openSans14), CustomCheckboxInSelectedFiles::sharedModifier()});
    return modifier;
}

std::shared_ptr<const CustomButtonStyleModifier> SupportDialogCheckbox::styleModifier() const {
    return sharedModifier();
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

std::shared_ptr<const CustomButtonStyleModifier> BackToScanResultsCustomButton::sharedModifier() {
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
