#pragma once

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <cstdint>
#include <memory>

#include "extensions/views/GenericExtensionsCellView.h"
#include "platform/Dispatch.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/SpinningProgressIndicator.h"
#include "ui-kit/ToggleSwitch.h"
#include "ui-kit/UMTickerScrollView.h"

class AppDepExtensionsCellView;
class GenericExtItem;
class PopoverWithMessage;
class QAbstractButton;
class QTreeView;

// What an item cell's expand button and check box call.
class AppDepExtensionsCellViewActionsTarget {
public:
    virtual ~AppDepExtensionsCellViewActionsTarget() = default;
    virtual void expandButtonPressed(AppDepExtensionsCellView* cell) = 0;
    virtual void checkBoxButtonPressed(AppDepExtensionsCellView* cell) = 0;
};

// One layout rule of the cell: a distance and whether it applies.
struct CellConstraint {
    double constant = 0;
    bool active = true;
};

// The cell of one extension item in the extensions pane: icon with a corner
// badge, name with a "New" badge, the path as a scrolling text, a check box
// that selects the item for removal (an information button instead for a
// login item that belongs to an application), an expand button for items
// with service files, an enable switch for items that can be switched, a
// button that opens the item's place in the system settings, the size (a
// spinner while it is measured, asked again every 0.25 s on the process
// clock), a reveal button while the pointer is over the cell, and a busy
// spinner while a switch or a settings request runs.
//
// It follows one item at a time and hears its changes. Main thread only.
class AppDepExtensionsCellView : public GenericExtensionsCellView {
    Q_OBJECT
public:
    static constexpr int kHeight = 66;
    static constexpr double kSizePollInterval = 0.25;

    explicit AppDepExtensionsCellView(QWidget* parent = nullptr);
    ~AppDepExtensionsCellView() override;

    void setExtensionItemOfOutlineView(const std::shared_ptr<GenericExtItem>& item, QTreeView* outline);
    std::shared_ptr<GenericExtItem> extItem() const { return m_extItem.lock(); }
    void setActionsTarget(AppDepExtensionsCellViewActionsTarget* target) { m_actionsTarget = target; }

    void updateState() { updateExpandButtonState(); }
    void wasSelected() { newImageClick(); }
    // Switches the item; the pane calls it without a sender.
    void enabledButtonPressed(QAbstractButton* sender);

    void setNewestItemBadgeHidden(bool hidden);
    void setNewestBadgePositionWithDelta(QPointF delta);
    void newImageClick();
    void updateSizeLabel();
    void setSizeCalculationProgressEnabled(bool enabled);
    void setupEnableButton();
    void buildSwitchButton();
    void updateExpandButtonState();
    void startProgressIndicator();
    void stopProgressIndicator();
    void tryToShowOpenButton(bool show);
    void infoButtonPressed();
    void openButtonPresed();
    // After the settings were asked for: shows the item's file.
    void showItemFile();
    void openAccountsPrefPane();
    void openPreferencePane();
    void prepareForReuse();
    void onSizeTrackerValue(double maxWidth);

    QSize sizeHint() const override { return {400, kHeight}; }

    // The controls, for the pane and for tests.
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* iconImageView() const { return m_iconImageView; }
    QLabel* iconLeftBottomBadge() const { return m_iconLeftBottomBadge; }
    ClassicButton* checkBoxButton() const { return m_checkBoxButton; }
    ClassicButton* infoButton() const { return m_infoButton; }
    ShowButton* showButton() const { return m_showButton; }
    QLabel* showIconImageView() const { return m_showIconImageView; }
    SpinningProgressIndicator* progressIndicator() const { return m_progressIndicator; }
    // Its arrow points down while the item is expanded.
    QToolButton* expandButton() const { return m_expandButton; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    SpinningProgressIndicator* sizeCalculationProgressIndicator() const { return m_sizeCalculationProgressIndicator; }
    ClassicButton* openButton() const { return m_openButton; }
    UMTickerScrollView* pathTickerView() const { return m_pathTickerView; }
    NewItemBadgeButton* newestItemBadge() const { return m_newestItemBadge; }
    ToggleSwitch* enableButton() const { return m_enableButton; }
    PopoverWithMessage* infoButtonPopover() const { return m_infoButtonPopover.get(); }
    uint64_t updateSizeLabelIndex() const { return m_updateSizeLabelIndex; }

    const CellConstraint& nameLabelTrailingToNewestBadge() const { return m_nameLabelTrailingToNewestBadge; }
    const CellConstraint& openButtonTrailingToSuperView() const { return m_openButtonTrailingToSuperView; }
    const CellConstraint& openButtonTrailingToSizeLabel() const { return m_openButtonTrailingToSizeLabel; }
    const CellConstraint& sizeLabelTrailingToSuperView() const { return m_sizeLabelTrailingToSuperView; }
    const CellConstraint& newestItemBadgeTrailing() const { return m_newestItemBadgeTrailing; }
    const CellConstraint& newestItemBadgePosY() const { return m_newestItemBadgePosY; }

protected:
    void hoverChanged(bool hovered) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    class ItemListener;
    void onExtItemWasChanged();
    void onExtItemChangedEnableState();
    void updateCheckBoxAndInfoButton();
    void setBusy(bool busy);
    void layoutSubviews();
    void placeProgressIndicator();
    void offerColumnWidths();
    void detachFromItem();

    std::weak_ptr<GenericExtItem> m_extItem;
    QPointer<QTreeView> m_outlineView;
    AppDepExtensionsCellViewActionsTarget* m_actionsTarget = nullptr;
    std::shared_ptr<ItemListener> m_listener;
    std::shared_ptr<PopoverWithMessage> m_infoButtonPopover;
    uint64_t m_updateSizeLabelIndex = 0;
    platform::CancelToken m_sizePoll;
    bool m_progressBesideSwitch = false;
    QString m_fullName;

    QPointer<QLabel> m_nameLabel;
    QPointer<QLabel> m_iconImageView;
    QPointer<QLabel> m_iconLeftBottomBadge;
    QPointer<ClassicButton> m_checkBoxButton;
    QPointer<ShowButton> m_showButton;
    QPointer<QLabel> m_showIconImageView;
    QPointer<SpinningProgressIndicator> m_progressIndicator;
    QPointer<QToolButton> m_expandButton;
    QPointer<QLabel> m_sizeLabel;
    QPointer<SpinningProgressIndicator> m_sizeCalculationProgressIndicator;
    QPointer<ClassicButton> m_infoButton;
    QPointer<ClassicButton> m_openButton;
    QPointer<UMTickerScrollView> m_pathTickerView;
    QPointer<NewItemBadgeButton> m_newestItemBadge;
    QPointer<ToggleSwitch> m_enableButton;

    CellConstraint m_nameLabelTrailingToNewestBadge{8, false};
    CellConstraint m_openButtonTrailingToSuperView{0, true};
    CellConstraint m_openButtonTrailingToSizeLabel{8, true};
    CellConstraint m_sizeLabelTrailingToSuperView{14, true};
    CellConstraint m_newestItemBadgeTrailing{11, true};
    CellConstraint m_newestItemBadgePosY{35, true};
    std::shared_ptr<class ValueTrackerListener> m_sizeTrackerListener;
};
