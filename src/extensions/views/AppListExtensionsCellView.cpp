/*
 * A table cell widget that shows one extension group: its icon, name, an item count line, the
 * total size (or a spinner while that is unknown), and up to two count badges for selected and
 * newest items. A Listener held by the cell receives group notices and width updates from a shared
 * tracker. Group notices are moved to the main queue and applied only if the group is still the
 * one shown. setGroup swaps the listener's registration and calls updateContent, which refreshes
 * every part and ends in layoutSubviews. An info button appears on hover and opens a popover,
 * whose show and hide events the cell watches through its event filter.
 */
#include "extensions/views/AppListExtensionsCellView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>
#include <algorithm>
#include <tuple>

#include "extensions/GenericExtGroup.h"
#include "foundation/ValueTracker.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "foundation/Consts.h"
#include "strings/AppModelLocalizable.h"
#include "strings/ExtensionsLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/PopoverWithMessage.h"
#include "ui-kit/SpinningProgressIndicator.h"

// Hears the group and the size tracker for the cell. The cell holds it; the
// group and the tracker hold it weakly, so a cell that goes is forgotten.
struct AppListExtensionsCellView::Listener final : GenericExtGroupListener, ValueTrackerListener {
    explicit Listener(AppListExtensionsCellView* cell) : cell(cell) {}
    void onGroupDidChange(GenericExtGroup& group) override { forward(&group); }
    void onGroupMemberEnableStateChanged(GenericExtGroup& group) override { forward(&group); }
    // Tracker values go straight to the cell on the calling thread, unlike group notices, which
    // take the queued path in forward.
    void onValueTrackerDidChangeValue(ValueTracker& tracker, double value) override {
        if (cell) cell->onValueTrackerDidChangeValue(tracker, value);
    }
    // Notices may come from any thread: the cell is only touched on the main queue.
    void forward(const GenericExtGroup* group) {
        // The block captures a weak reference, so a listener destroyed before the block runs does
        // nothing. The group pointer is only compared for identity in scheduleUpdateFor and is
        // never dereferenced.
        platform::mainQueue().async([weak = weakSelf, group] {
            auto self = weak.lock();
            if (self && self->cell) self->cell->scheduleUpdateFor(group);
        });
    }
    // A QPointer goes null by itself when the cell is deleted. The destructor also clears it
    // explicitly.
    QPointer<AppListExtensionsCellView> cell;
    // This must be filled right after make_shared. Until then, every block posted by forward finds
    // it expired and drops the update.
    std::weak_ptr<Listener> weakSelf;
};

namespace {

constexpr int kIconSize = 32;
constexpr int kTextLeft = 54;
constexpr int kInfoButtonSize = 14;
constexpr int kBadgeSpacing = 4;

// Formats without a grouping separator in the current locale, so 1234 becomes "1234" rather than
// "1,234", which keeps badge text short.
QString formattedCount(int64_t count) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(qlonglong(count));
}

// Plain text format keeps group names and counts from being read as rich text.
QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// QLabel draws its text with the WindowText role, so only that role is changed.
void setTextColor(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

// A function-local static is built once, on first use, and is shared by every cell. Its maximum is
// the widest size text any cell has reported.
const std::shared_ptr<ValueTracker>& AppListExtensionsCellView::sizeLabelMaxWidthTracker() {
    static const std::shared_ptr<ValueTracker> tracker = ValueTracker::createMaxValueTracker();
    return tracker;
}

AppListExtensionsCellView::AppListExtensionsCellView(QWidget* parent) : TableCellViewWithTracking(parent) {
    setObjectName(QStringLiteral("AppListExtensionsCellView"));
    m_iconView = makeLabel(this, "iconView");
    m_iconView->setAlignment(Qt::AlignCenter);

    m_nameLabel = makeLabel(this, "nameLabel");
    m_nameLabel->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::openSansSemibold, 13));
    setTextColor(m_nameLabel, commonTextColor().toQColor());

    m_detailLabel = makeLabel(this, "detailLabel");
    m_detailLabel->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::openSans, 11));
    setTextColor(m_detailLabel, QColor(140, 144, 153));

    m_sizeLabel = makeLabel(this, "sizeLabel");
    m_sizeLabel->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::openSans, 12));
    m_sizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(m_sizeLabel, commonTextColor().toQColor());

    m_busyIndicator = new SpinningProgressIndicator(this);
    m_busyIndicator->setObjectName(QStringLiteral("busyIndicator"));
    m_busyIndicator->setToolTip(plainToolTip(ExtensionsLocalizable::searchingProgressIndicatorToolTip()));
    m_busyIndicator->hide();

    // Each badge is an image label with a text label as its child, so the text is placed in the
    // image's own coordinates. The names come out as, for example, "selectedBadgeImage" and
    // "selectedBadgeLabel".
    for (auto [image, label, name] : {std::tuple{&m_selectedBadgeImage, &m_selectedBadgeLabel, "selectedBadge"},
                                      std::tuple{&m_newestBadgeImage, &m_newestBadgeLabel, "newestBadge"}}) {
        *image = makeLabel(this, (std::string(name) + "Image").c_str());
        *label = makeLabel(*image, (std::string(name) + "Label").c_str());
        (*label)->setAlignment(Qt::AlignCenter);
        QFont font = FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeueBold, 10);
        (*label)->setFont(font);
        setTextColor(*label, Qt::white);
        (*image)->hide();
    }
    m_newestBadgeImage->setCursor(Qt::PointingHandCursor);
    // Clicks on the newest badge are caught in eventFilter rather than through a signal, because a
    // QLabel has no clicked signal.
    m_newestBadgeImage->installEventFilter(this);
    // Both text labels let mouse events pass, so a click on the digits reaches the image
    // underneath.
    m_newestBadgeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_selectedBadgeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_infoButton = new QToolButton(this);
    m_infoButton->setObjectName(QStringLiteral("infoButton"));
    m_infoButton->setAutoRaise(true);
    m_infoButton->setFocusPolicy(Qt::NoFocus);
    m_infoButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    m_infoButton->setIcon(QIcon(QPixmap::fromImage(imageNamed("ext_info_button"))));
    m_infoButton->setIconSize(QSize(kInfoButtonSize, kInfoButtonSize));
    m_infoButton->hide();
    connect(m_infoButton, &QToolButton::clicked, this, [this] { infoButtonPressed(); });

    // The listener joins the width tracker once, here. It joins a group only in setGroup.
    m_listener = std::make_shared<Listener>(this);
    m_listener->weakSelf = m_listener;
    sizeLabelMaxWidthTracker()->registerListener(m_listener);
}

// hidePopover runs first so the event filter is removed from the popover window. The cell pointer
// is then cleared in case anything still holds the listener.
AppListExtensionsCellView::~AppListExtensionsCellView() {
    hidePopover();
    if (auto group = m_group.lock()) group->listeners().remove(m_listener);
    m_listener->cell = nullptr;
}

// The listener leaves the old group before the switch, so that group's notices stop. A null group
// is allowed and leaves the cell blank.
void AppListExtensionsCellView::setGroup(const std::shared_ptr<GenericExtGroup>& group) {
    if (auto old = m_group.lock()) old->listeners().remove(m_listener);
    m_group = group;
    if (group) group->listeners().add(m_listener);
    updateContent();
    // The info button belongs to the previous hover, so it is hidden when the cell gets another
    // group.
    hideInfoButton();
}

void AppListExtensionsCellView::scheduleUpdateFor(const GenericExtGroup* group) {
    // Notices about a group this cell no longer shows are ignored.
    auto current = m_group.lock();
    // Compares raw addresses only. A notice posted before a setGroup call is dropped if the cell
    // now shows a different group.
    if (current && current.get() == group) updateContent();
}

// Takes the same queued route as notices arriving through the listener.
void AppListExtensionsCellView::onGroupDidChange(GenericExtGroup& group) { m_listener->forward(&group); }

void AppListExtensionsCellView::onGroupMemberEnableStateChanged(GenericExtGroup& group) {
    m_listener->forward(&group);
}

void AppListExtensionsCellView::updateContent() {
    auto group = m_group.lock();
    // With no group, every label is cleared and both badges are hidden by passing a count of 0.
    if (!group) {
        m_nameLabel->clear();
        m_detailLabel->clear();
        m_sizeLabel->clear();
        m_iconView->clear();
        m_iconView->setToolTip(QString());
        setBusy(false);
        showSelectedCounter(0);
        showNewestCounter(0);
        return;
    }
    const uint64_t type = uint64_t(group->type());
    setPlainText(m_nameLabel, AppModelLocalizable::extensionsGroupNameForType(type));
    // The icon is optional. A missing name or an image that fails to load leaves the icon view
    // empty.
    const QImage icon = group->icon() ? imageNamed(*group->icon()) : QImage();
    if (icon.isNull()) m_iconView->clear();
    else m_iconView->setPixmap(QPixmap::fromImage(icon).scaled(kIconSize, kIconSize, Qt::KeepAspectRatio,
                                                                  Qt::SmoothTransformation));
    m_iconView->setToolTip(plainToolTip(
        AppModelLocalizable::extensionsGroupDescriptionForTypeWithAppName(type, Consts::GetInstance().getMainAppName())));
    updateDetailLabel();
    // The size is unknown while a scan runs or before the total is computed, so the spinner takes
    // the size label's place.
    setBusy(group->isScanning() || !group->totalSizeCalculated());
    updateSizeLabel();
    showSelectedCounter(group->countOfSelectedItems());
    showNewestCounter(group->countOfNewestItems());
    layoutSubviews();
}

void AppListExtensionsCellView::updateDetailLabel() {
    auto group = m_group.lock();
    if (!group) return m_detailLabel->clear();
    const auto type = group->type();
    // Only launch agents and login items add an enabled count to the detail line.
    const bool withEnabled = type == ExtGroupTypeLaunchAgents || type == ExtGroupTypeLoginItems;
    setPlainText(m_detailLabel,
                 withEnabled ? ExtensionsLocalizable::groupItemsCountEnabledCount(group->countOfItems(),
                                                                                  group->countOfEnabledItems())
                             : ExtensionsLocalizable::groupItemsCount(group->countOfItems()));
}

void AppListExtensionsCellView::updateSizeLabel() {
    auto group = m_group.lock();
    const uint64_t total = group ? group->totalSize() : 0;
    // A total of 0, including the no-group case, shows "--" instead of a zero byte count.
    setPlainText(m_sizeLabel, total < 1 ? std::string("--") : platform::formatByteCount(total));
    layoutSubviews();
}

void AppListExtensionsCellView::setBusy(bool busy) {
    // The early return keeps repeated calls from restarting the animation or toggling visibility
    // again.
    if (busy == m_isBusy) return;
    m_isBusy = busy;
    if (busy) {
        m_busyIndicator->show();
        m_busyIndicator->startAnimation();
        m_sizeLabel->hide();
    } else {
        m_busyIndicator->hide();
        m_busyIndicator->stopAnimation();
        m_sizeLabel->show();
    }
}

// The image is chosen by how wide the text is: 7 picks the one-digit image, 10 up to
// kMaxBadgeValue the two-digit one, and anything larger the three-digit one. A count of 0 or below
// gives an empty name.
std::string AppListExtensionsCellView::selectedBadgeImageNameForCount(int64_t count) {
    if (count < 1) return {};
    if (count < 10) return "ext_badge_selection_1digit";
    if (count <= kMaxBadgeValue) return "ext_badge_selection_2digits";
    return "ext_badge_selection_3digits";
}

std::string AppListExtensionsCellView::newestBadgeImageNameForCount(int64_t count) {
    if (count < 1) return {};
    if (count < 10) return "ext_badge_1digit";
    if (count <= kMaxBadgeValue) return "ext_badge_2digits";
    return "ext_badge_3digits";
}

// Above kMaxBadgeValue the text is a localized "more than" form built from kMaxBadgeValue itself,
// so the badge never shows the real large number.
std::string AppListExtensionsCellView::selectedBadgeTextForCount(int64_t count) {
    if (count > kMaxBadgeValue)
        return ExtensionsLocalizable::groupCellSelectedItemsBadgeMoreThanValue(
            formattedCount(kMaxBadgeValue).toStdString());
    return formattedCount(count).toStdString();
}

std::string AppListExtensionsCellView::newestBadgeTextForCount(int64_t count) {
    if (count > kMaxBadgeValue)
        return ExtensionsLocalizable::groupCellNewestItemsBadgeMoreThanValue(
            formattedCount(kMaxBadgeValue).toStdString());
    return formattedCount(count).toStdString();
}

QRectF AppListExtensionsCellView::labelFrameForCountInContainerSize(int64_t count, QSizeF containerSize) {
    // The x offset is 2 for the over-limit text and 1 otherwise, with y at -1, across the full
    // container size. The caller converts this frame with qtRectFromMac and pixelRectFromQt using
    // the image height.
    return QRectF(count > kMaxBadgeValue ? 2.0 : 1.0, -1.0, containerSize.width(), containerSize.height());
}

void AppListExtensionsCellView::showCounter(int64_t count, QLabel* image, QLabel* label, std::string& imageName,
                                            const std::string& newImageName, const std::string& text,
                                            const std::string& toolTip) {
    // A count below 1 hides both labels and clears the stored image name, so callers can pass 0 to
    // remove a badge.
    if (count < 1) {
        imageName.clear();
        image->hide();
        label->hide();
    } else {
        imageName = newImageName;
        const QImage picture = imageNamed(newImageName);
        image->setPixmap(QPixmap::fromImage(picture));
        // If the image fails to load, the badge falls back to an 18x16 box so the text label still
        // has room.
        image->resize(picture.isNull() ? QSize(18, 16) : picture.size());
        image->setToolTip(plainToolTip(toolTip));
        setPlainText(label, text);
        const QSizeF size = image->size();
        label->setGeometry(
            pixelRectFromQt(qtRectFromMac(labelFrameForCountInContainerSize(count, size), size.height())));
        image->show();
        label->show();
    }
    // Runs in both branches, since the name label's right edge depends on whether any badge is
    // visible.
    updateConstraintsDependentOnBadgesVisibility();
}

void AppListExtensionsCellView::showSelectedCounter(int64_t count) {
    auto group = m_group.lock();
    // The selected tooltip includes the selected size. With no group it reports 0 bytes.
    const std::string toolTip =
        count < 1 ? std::string()
                  : ExtensionsLocalizable::groupCellSelectedItemsBadgeTooltipForItemsCountWithTotalSize(
                        count, platform::formatByteCount(group ? group->selectedSize() : 0));
    showCounter(count, m_selectedBadgeImage, m_selectedBadgeLabel, m_selectedBadgeImageName,
                selectedBadgeImageNameForCount(count), selectedBadgeTextForCount(count), toolTip);
}

void AppListExtensionsCellView::showNewestCounter(int64_t count) {
    const std::string toolTip =
        count < 1 ? std::string() : ExtensionsLocalizable::groupCellNewestItemsBadgeTooltipForItemsCount(count);
    showCounter(count, m_newestBadgeImage, m_newestBadgeLabel, m_newestBadgeImageName,
                newestBadgeImageNameForCount(count), newestBadgeTextForCount(count), toolTip);
}

void AppListExtensionsCellView::updateConstraintsDependentOnBadgesVisibility() {
    // Reads the text labels, which showCounter hides and shows together with their images.
    m_groupNameTrailingToBadgeActive = !m_selectedBadgeLabel->isHidden() || !m_newestBadgeLabel->isHidden();
    layoutSubviews();
}

// The badge is hidden locally at once, then the group is marked as seen.
void AppListExtensionsCellView::newImageClick() {
    showNewestCounter(0);
    if (auto group = m_group.lock()) group->markAsSeen();
}

// --- The information button and its popover ---

void AppListExtensionsCellView::hoverChanged(bool hovered) {
    // While the popover is open, leaving the cell keeps the button, since the popover is shown
    // relative to it.
    if (hovered) tryToShowInfoButton();
    else if (!m_isPopoverShown) hideInfoButton();
}

void AppListExtensionsCellView::tryToShowInfoButton() {
    if (!m_group.lock()) return;
    m_infoButton->show();
    layoutSubviews();
}

void AppListExtensionsCellView::hideInfoButton() { m_infoButton->hide(); }

void AppListExtensionsCellView::infoButtonPressed() {
    m_isPopoverShown = true;
    showPopover();
}

void AppListExtensionsCellView::showPopover() {
    auto group = m_group.lock();
    if (!group) return;
    // One popover is made per cell and reused until hidePopover drops it. Its window gets the
    // cell's event filter so show and hide can be tracked.
    if (!m_popover) {
        m_popover = PopoverWithMessage::CreateWithMessage(AppModelLocalizable::extensionsGroupDescriptionForTypeWithAppName(
            uint64_t(group->type()), Consts::GetInstance().getMainAppName()));
        if (auto* window = m_popover->popover()) window->installEventFilter(this);
    }
    m_popover->showRelativeToView(m_infoButton);
}

void AppListExtensionsCellView::hidePopover() {
    if (m_popover) {
        if (auto* window = m_popover->popover()) window->removeEventFilter(this);
        m_popover.reset();
    }
    m_isPopoverShown = false;
}

QWidget* AppListExtensionsCellView::popoverWindow() const { return m_popover ? m_popover->popover() : nullptr; }

// A reused cell must not carry the previous row's popover or hover button.
void AppListExtensionsCellView::prepareForReuse() {
    hidePopover();
    hideInfoButton();
    TableCellViewWithTracking::prepareForReuse();
}

bool AppListExtensionsCellView::eventFilter(QObject* watched, QEvent* event) {
    // Hiding the popover window also hides the info button, which was kept visible while the
    // popover was open.
    if (m_popover && watched == m_popover->popover()) {
        if (event->type() == QEvent::Show) {
            popoverWillShow();
        } else if (event->type() == QEvent::Hide) {
            popoverWillClose();
            hideInfoButton();
        }
    } else if (watched == m_newestBadgeImage && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The release counts only inside the badge, so pressing and dragging off cancels the
        // click. Returning true consumes the event.
        if (mouse->button() == Qt::LeftButton && m_newestBadgeImage->rect().contains(mouse->position().toPoint())) {
            newImageClick();
            return true;
        }
    }
    return TableCellViewWithTracking::eventFilter(watched, event);
}

// --- Layout ---

void AppListExtensionsCellView::onValueTrackerDidChangeValue(ValueTracker&, double value) {
    // The offset is the badge gap plus the widest size text plus the right margin. It only grows,
    // so a wider size in any row moves every row's badges left, while narrower values are ignored.
    const double constant = kBadgeTrailingToSizeLabel + value + kSizeLabelTrailingToCell;
    if (constant <= m_badgeTrailingToCell) return;
    m_badgeTrailingToCell = constant;
    layoutSubviews();
}

void AppListExtensionsCellView::resizeEvent(QResizeEvent* event) {
    TableCellViewWithTracking::resizeEvent(event);
    layoutSubviews();
}

void AppListExtensionsCellView::layoutSubviews() {
    const int w = width();
    const int h = height();
    m_iconView->setGeometry(12, (h - kIconSize) / 2, kIconSize, kIconSize);

    // The extra 2 pixels keep the measured text from being clipped.
    const int sizeWidth = QFontMetrics(m_sizeLabel->font()).horizontalAdvance(m_sizeLabel->text()) + 2;
    const int sizeRight = w - int(kSizeLabelTrailingToCell);
    m_sizeLabel->setGeometry(sizeRight - sizeWidth, (h - 18) / 2, sizeWidth, 18);
    // The 16x16 spinner shares the size label's right edge and is centred vertically.
    m_busyIndicator->setGeometry(sizeRight - 16, (h - 16) / 2, 16, 16);

    // The badges: the selected one rightmost, the new one left of it.
    int badgeLeft = w - int(m_badgeTrailingToCell);
    for (QLabel* image : {m_selectedBadgeImage, m_newestBadgeImage}) {
        if (image->isHidden()) continue;
        badgeLeft -= image->width();
        image->move(badgeLeft, (h - image->height()) / 2);
        badgeLeft -= kBadgeSpacing;
    }
    // Text ends 4 pixels left of the leftmost visible badge, or 8 pixels left of the size label
    // when there are no badges. For example, a textRight of 300 gives a textWidth of 246.
    const int textRight = m_groupNameTrailingToBadgeActive ? badgeLeft - 4 : sizeRight - sizeWidth - 8;
    const int textWidth = std::max(0, textRight - kTextLeft);
    // The name takes its own text width plus 2, capped by the room left after reserving 18 pixels
    // for a visible info button. With a textWidth of 246, that cap is 228.
    const int nameWidth =
        std::min(textWidth - (m_infoButton->isHidden() ? 0 : kInfoButtonSize + 4),
                 QFontMetrics(m_nameLabel->font()).horizontalAdvance(m_nameLabel->text()) + 2);
    m_nameLabel->setGeometry(kTextLeft, h / 2 - 20, std::max(0, nameWidth), 20);
    // The info button follows the name 4 pixels to its right, so a short name keeps the button
    // close to it.
    m_infoButton->setGeometry(kTextLeft + std::max(0, nameWidth) + 4, h / 2 - 17, kInfoButtonSize, kInfoButtonSize);
    m_detailLabel->setGeometry(kTextLeft, h / 2 + 1, textWidth, 17);

    // Every cell offers its size text's width, so that the badges of all
    // rows line up left of the widest one.
    if (!m_sizeLabel->isHidden()) sizeLabelMaxWidthTracker()->updateValue(sizeWidth);
}
