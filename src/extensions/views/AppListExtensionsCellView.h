#pragma once

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <memory>
#include <string>

#include "ui-kit/TableCellViewWithTracking.h"

class GenericExtGroup;
class PopoverWithMessage;
class QLabel;
class QToolButton;
class SpinningProgressIndicator;
class ValueTracker;

// One row of the extension groups list: the group's icon, name and item
// counts, its total size (a spinner while the group is busy), a badge with
// the count of selected items and one with the count of new items, and an
// information button, shown while the pointer is over the row, that opens
// the group's description. The cell follows its group's changes, and every
// cell lines its badges up left of the widest size text of all cells.
// Main thread only.
class AppListExtensionsCellView : public TableCellViewWithTracking {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    // The horizontal constraints of the size column and the badges.
    static constexpr double kBadgeTrailingToSizeLabel = 8;
    static constexpr double kSizeLabelTrailingToCell = 12;
    static constexpr double kInitialBadgeTrailingToCell = 60;
    // Above this a badge shows the value followed by a plus sign.
    static constexpr int64_t kMaxBadgeValue = 99;

    explicit AppListExtensionsCellView(QWidget* parent = nullptr);
    ~AppListExtensionsCellView() override;

    // Leaves the old group's listeners, follows the new one (held weakly),
    // refreshes and hides the information button.
    void setGroup(const std::shared_ptr<GenericExtGroup>& group);
    std::shared_ptr<GenericExtGroup> group() const { return m_group.lock(); }

    void updateContent();
    void updateDetailLabel();
    void updateSizeLabel();
    void showSelectedCounter(int64_t count);
    void showNewestCounter(int64_t count);
    void updateConstraintsDependentOnBadgesVisibility();
    // The frame of a badge's label inside its image, in the image's
    // bottom-left-origin coordinates.
    static QRectF labelFrameForCountInContainerSize(int64_t count, QSizeF containerSize);
    // The badge images by count (nothing below 1).
    static std::string selectedBadgeImageNameForCount(int64_t count);
    static std::string newestBadgeImageNameForCount(int64_t count);
    // The badge text: the count, or "99+" above 99.
    static std::string selectedBadgeTextForCount(int64_t count);
    static std::string newestBadgeTextForCount(int64_t count);

    void showPopover();
    void hidePopover();
    void tryToShowInfoButton();
    void hideInfoButton();
    void infoButtonPressed();
    // The new-items badge was clicked: it goes and the group counts as seen.
    void newImageClick();
    void popoverWillShow() { m_isPopoverShown = true; }
    void popoverWillClose() { m_isPopoverShown = false; }
    void prepareForReuse();

    // The group's notices, turned into a refresh on the main queue.
    void onGroupDidChange(GenericExtGroup& group);
    void onGroupMemberEnableStateChanged(GenericExtGroup& group);
    // The widest size text of all cells moved to `value`.
    void onValueTrackerDidChangeValue(ValueTracker& tracker, double value);
    // The one tracker of the size texts' widths, shared by every cell.
    static const std::shared_ptr<ValueTracker>& sizeLabelMaxWidthTracker();

    // The pieces, for the list and for tests.
    QLabel* iconView() const { return m_iconView; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* detailLabel() const { return m_detailLabel; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    SpinningProgressIndicator* busyIndicator() const { return m_busyIndicator; }
    QLabel* selectedBadgeImage() const { return m_selectedBadgeImage; }
    QLabel* selectedBadgeLabel() const { return m_selectedBadgeLabel; }
    QLabel* newestBadgeImage() const { return m_newestBadgeImage; }
    QLabel* newestBadgeLabel() const { return m_newestBadgeLabel; }
    QToolButton* infoButton() const { return m_infoButton; }
    const std::string& selectedBadgeImageName() const { return m_selectedBadgeImageName; }
    const std::string& newestBadgeImageName() const { return m_newestBadgeImageName; }
    bool isBusy() const { return m_isBusy; }
    bool isPopoverShown() const { return m_isPopoverShown; }
    QWidget* popoverWindow() const;
    bool groupNameTrailingToBadgeActive() const { return m_groupNameTrailingToBadgeActive; }
    double badgeTrailingToCell() const { return m_badgeTrailingToCell; }

protected:
    void hoverChanged(bool hovered) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Listener;
    void layoutSubviews();
    void setBusy(bool busy);
    void showCounter(int64_t count, QLabel* image, QLabel* label, std::string& imageName,
                     const std::string& newImageName, const std::string& text, const std::string& toolTip);
    void scheduleUpdateFor(const GenericExtGroup* group);

    std::weak_ptr<GenericExtGroup> m_group;
    std::shared_ptr<Listener> m_listener;
    QLabel* m_iconView = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_detailLabel = nullptr;
    QLabel* m_sizeLabel = nullptr;
    SpinningProgressIndicator* m_busyIndicator = nullptr;
    QLabel* m_selectedBadgeImage = nullptr;
    QLabel* m_selectedBadgeLabel = nullptr;
    QLabel* m_newestBadgeImage = nullptr;
    QLabel* m_newestBadgeLabel = nullptr;
    QToolButton* m_infoButton = nullptr;
    std::string m_selectedBadgeImageName;
    std::string m_newestBadgeImageName;
    std::shared_ptr<PopoverWithMessage> m_popover;
    bool m_isBusy = false;
    bool m_isPopoverShown = false;
    bool m_groupNameTrailingToBadgeActive = false;
    double m_badgeTrailingToCell = kInitialBadgeTrailingToCell;
};
