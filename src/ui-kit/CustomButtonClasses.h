#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include "ui-kit/CustomButton.h"

// The button classes: each adds nothing to CustomButton but its look, a
// list of catalogue modifiers built once per class and shared by all its
// buttons. Kept together because each is a single declaration.

class CustomFirstButtonInSelectedFiles : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class CustomSecondButtonInSelectedFiles : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

// A check box: the box is drawn before the title and shows the state, so the
// user sees there is something to tick, not only a line of text.
class CustomCheckboxInSelectedFiles : public CustomButton {
    Q_OBJECT
public:
    static constexpr int kBoxSide = 14;
    static constexpr int kBoxGap = 6;
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();

protected:
    int leadingIndicatorWidth() const override { return kBoxSide + kBoxGap; }
    void paintLeadingIndicator(QPainter& painter, const QRect& area) override;
};

class CustomRemoveButtonInBottomBar : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class ShowApplicationBottomBarButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class CustomFirstButtonInHelperMessage : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class CustomSecondButtonInHelperMessage : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class SupportDialogCustomButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

// The same check box, box and all, with the support dialog's look.
class SupportDialogCheckbox : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();

protected:
    int leadingIndicatorWidth() const override {
        return CustomCheckboxInSelectedFiles::kBoxSide + CustomCheckboxInSelectedFiles::kBoxGap;
    }
    void paintLeadingIndicator(QPainter& painter, const QRect& area) override;
};

class ConfirmAccessToHomeFolderButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

// The one-click uninstall button of an application row. The title's colours
// come from the catalogue (dark blue, white while pressed); the rounded
// bezel under the title (white, lit under the pointer, the title's blue
// while pressed) is drawn here. The list paints its rows without a widget
// per row, so it draws the button through paint() as the widget does.
class OneClickUninstallButton : public CustomButton {
    Q_OBJECT
public:
    enum class State { normal, hovered, pressed };

    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();

    // The natural width for a title of the given width: the title, the
    // cell's margin, the class's indents and its extra width.
    static int naturalWidth(qreal titleWidth);
    // The whole button in a frame: bezel and centred title.
    static void paint(QPainter& painter, const QRect& frame, const QFont& font, const QString& title, State state);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The badge that marks a newest item in list rows: the white title of the
// catalogue on a blue pill. Drawn through paint() by the widget and by the
// list rows that paint the badge without a widget.
class NewItemBadgeButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();

    // The pill's width for a title of the given width: the title between
    // the class's indents.
    static int pillWidth(qreal titleWidth);
    static void paint(QPainter& painter, const QRect& frame, const QFont& font, const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ShowSystemDaemonsInAppDepExtensionsCustomButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class ShowCoreExtensionsInAppListExtensionsCustomButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class AppsListFilterCustomButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
    // The font the lists lay their filter (and sort) titles out with; the
    // catalogue look sets none.
    static QFont titleFont();
};

class BackToScanResultsCustomButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class SelectSeviceFilesCustomButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class SelectAllFilesCustomButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class ExtensionsSelectAllCustomButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class ExtensionsSortTypeCustomButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class UnremovedHintButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class UnremovedHintButtonWithIcon : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class WatcherOfferNoCustomButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class WatcherOfferYesCustomButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class LinkCustomButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class PreferencesCheckboxButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};

class PreferencesToolBarButton : public CustomButton {
    Q_OBJECT
public:
    using CustomButton::CustomButton;
    std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const override;
    static std::shared_ptr<const CustomButtonStyleModifier> sharedModifier();
};
