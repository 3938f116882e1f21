/*
 * One row of the dependencies outline, showing a GenericExtItem. setExtensionItemOfOutlineView
 * detaches from the previous item, subscribes ItemListener to the new one and rebuilds every
 * subview; later change and enable-state notices refresh parts of the row. The size is polled on
 * the main queue until the item's total is calculated. The size label's width is offered to a
 * tracker shared through AppDepExtensionsVC, whose value moves the reveal button in every row
 * alike. Geometry is set by hand in layoutSubviews, with some rectangles given from the bottom
 * edge and converted with qtRectFromMac.
 */
#include "extensions/views/AppDepExtensionsCellView.h"

#include <QMouseEvent>
#include <QStyle>
#include <QTreeView>
#include <cmath>

#include "extensions/EnableItemManager.h"
#include "extensions/GenericExtItem.h"
#include "extensions/GenericExtItemListener.h"
#include "extensions/LaunchAgentExtItem.h"
#include "extensions/LoginItemExtItem.h"
#include "extensions/PreferencePanesExtItem.h"
#include "extensions/BrowserPluginExtItem.h"
#include "extensions/views/AppDepExtensionsVC.h"
#include "extensions/views/ExtIconImages.h"
#include "foundation/StringUtils.h"
#include "foundation/ValueTracker.h"
#include "platform/Workspace.h"
#include "strings/ExtensionsLocalizable.h"
#include "strings/GeneralStringsLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/PopoverWithMessage.h"
#include "ui-kit/SpinningProgressIndicator.h"
#include "ui-kit/ToggleSwitch.h"
#include "ui-kit/UMTickerScrollView.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {

// One side length serves both spinners: the switch's busy spinner and the size spinner.
constexpr int kSpinnerSide = 16;
// X where the name and the path start, right of the icon, which spans 50 to 90.
constexpr int kTextLeft = 100;

// Plain text format keeps names containing markup-like characters literal. The palette's
// WindowText sets the text colour.
QLabel* makeLabel(QWidget* parent, const char* name, double pointSize, bool bold, const QColor& color) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

}  // namespace

// Hears the shown item and the size column's tracker for the cell.
class AppDepExtensionsCellView::ItemListener final : public GenericExtItemListener, public ValueTrackerListener {
public:
    // Holds the cell through a QPointer, so notices that arrive after the cell is deleted are
    // dropped.
    explicit ItemListener(AppDepExtensionsCellView* cell) : m_cell(cell) {}
    void onExtItemWasChanged(const std::shared_ptr<GenericExtItem>&) override {
        if (m_cell) m_cell->onExtItemWasChanged();
    }
    void onExtItemChangedEnableState(const std::shared_ptr<GenericExtItem>&) override {
        if (m_cell) m_cell->onExtItemChangedEnableState();
    }
    void onValueTrackerDidChangeValue(ValueTracker&, double value) override {
        if (m_cell) m_cell->onSizeTrackerValue(value);
    }

private:
    QPointer<AppDepExtensionsCellView> m_cell;
};

AppDepExtensionsCellView::AppDepExtensionsCellView(QWidget* parent) : GenericExtensionsCellView(parent) {
    setObjectName(QStringLiteral("AppDepExtensionsCellView"));
    setMouseTracking(true);
    resize(600, kHeight);
    const QColor text = commonTextColor().toQColor();

    m_checkBoxButton = new ClassicButton(this);
    m_checkBoxButton->setObjectName(QStringLiteral("checkBoxButton"));
    // State 0 is the unchecked image; updateCheckBoxAndInfoButton sets the real state once an item
    // is shown.
    setCustomCheckboxImageBasedOnState(*m_checkBoxButton, 0);
    m_infoButton = new ClassicButton(this);
    m_infoButton->setObjectName(QStringLiteral("infoButton"));
    m_infoButton->setImage(imageNamed("question_button"));
    m_expandButton = new QToolButton(this);
    m_expandButton->setObjectName(QStringLiteral("expandButton"));
    m_expandButton->setAutoRaise(true);
    m_expandButton->setArrowType(Qt::RightArrow);
    m_expandButton->setFocusPolicy(Qt::NoFocus);
    m_iconImageView = new QLabel(this);
    m_iconImageView->setObjectName(QStringLiteral("iconImageView"));
    m_iconImageView->setAlignment(Qt::AlignCenter);
    m_iconLeftBottomBadge = new QLabel(this);
    m_iconLeftBottomBadge->setObjectName(QStringLiteral("iconLeftBottomBadge"));
    m_nameLabel = makeLabel(this, "nameLabel", 13, true, text);
    m_pathTickerView = new UMTickerScrollView(this);
    m_pathTickerView->setObjectName(QStringLiteral("pathTickerView"));
    m_sizeLabel = makeLabel(this, "sizeLabel", 12, false, text);
    m_sizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sizeCalculationProgressIndicator = new SpinningProgressIndicator(this);
    m_sizeCalculationProgressIndicator->setObjectName(QStringLiteral("sizeCalculationProgressIndicator"));
    // The size spinner stays hidden until updateSizeLabel finds a total not yet calculated.
    m_sizeCalculationProgressIndicator->hide();
    m_openButton = new ClassicButton(this);
    m_openButton->setObjectName(QStringLiteral("openButton"));
    m_openButton->setImage(imageNamed("show_in_finder_arrow"));
    // The reveal button appears only on hover, through tryToShowOpenButton.
    m_openButton->hide();
    m_showButton = new ShowButton(this);
    m_showButton->setObjectName(QStringLiteral("showButton"));
    m_showIconImageView = new QLabel(this);
    m_showIconImageView->setObjectName(QStringLiteral("showIconImageView"));
    m_showIconImageView->setAlignment(Qt::AlignCenter);
    // The icon sits on top of the show button; letting mouse events pass through keeps clicks
    // reaching the button beneath.
    m_showIconImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_progressIndicator = new SpinningProgressIndicator(this);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_progressIndicator->resize(kSpinnerSide, kSpinnerSide);
    m_progressIndicator->hide();
    m_newestItemBadge = new NewItemBadgeButton(this);
    m_newestItemBadge->setObjectName(QStringLiteral("newestItemBadge"));
    m_newestItemBadge->awakeFromNib();
    m_newestItemBadge->hide();

    // Checkbox and expand clicks are forwarded to the actions target; while none is set, they do
    // nothing.
    connect(m_checkBoxButton, &QAbstractButton::clicked, this, [this] {
        if (m_actionsTarget) m_actionsTarget->checkBoxButtonPressed(this);
    });
    connect(m_expandButton, &QAbstractButton::clicked, this, [this] {
        if (m_actionsTarget) m_actionsTarget->expandButtonPressed(this);
    });
    connect(m_infoButton, &QAbstractButton::clicked, this, &AppDepExtensionsCellView::infoButtonPressed);
    connect(m_openButton, &QAbstractButton::clicked, this, &AppDepExtensionsCellView::openButtonPresed);
    connect(m_newestItemBadge, &QAbstractButton::clicked, this, &AppDepExtensionsCellView::newImageClick);

    // Awake: the badge's title, the size column, the path cut in the middle,
    // the reveal button's tool tip.
    m_newestItemBadge->setTitle(ExtensionsLocalizable::newItemBadgeTitle());
    // The cell owns the listener. It is added to each shown item and stays registered with the
    // size tracker.
    m_listener = std::make_shared<ItemListener>(this);
    AppDepExtensionsVC::sizeLabelMaxWidthTracker()->registerListener(m_listener);
    m_pathTickerView->setLineBreakMode(LineBreakMode::byTruncatingMiddle);
    m_openButton->setToolTip(QString::fromStdString(GeneralStringsLocalizable::revealInFinderButtonToolTip()));
    // The default badge position; setupEnableButton resets it and moves it for the switch and the
    // show button.
    setNewestBadgePositionWithDelta({0, -2});
    layoutSubviews();
}

// Detaching on destruction removes the listener from the item and cancels any pending size poll.
AppDepExtensionsCellView::~AppDepExtensionsCellView() { detachFromItem(); }

void AppDepExtensionsCellView::detachFromItem() {
    // The poll is cancelled before being dropped so its callback cannot run later. The listener is
    // removed only if the previous item still exists.
    if (m_sizePoll) m_sizePoll->cancel();
    m_sizePoll.reset();
    if (auto previous = m_extItem.lock()) previous->listeners().remove(m_listener);
    m_extItem.reset();
}

// --- showing an item ---

void AppDepExtensionsCellView::setExtensionItemOfOutlineView(const std::shared_ptr<GenericExtItem>& item,
                                                             QTreeView* outline) {
    // Detaching first means a reused cell stops hearing its former item and the old size poll
    // cannot fire for it.
    detachFromItem();
    m_outlineView = outline;
    m_extItem = item;
    if (item) item->listeners().add(m_listener);

    // The full name is kept for eliding in layoutSubviews and as the tool tip.
    m_fullName = item ? QString::fromStdString(item->displayName()) : QString();
    m_nameLabel->setToolTip(m_fullName);
    updateExpandButtonState();
    updateCheckBoxAndInfoButton();
    QPixmap icon = item ? extIconPixmap(item->buildIcon(), 40) : QPixmap();
    // An item whose icon gives a null pixmap shows the standard file icon instead; with no item
    // the view is empty.
    if (item && icon.isNull()) icon = style()->standardIcon(QStyle::SP_FileIcon).pixmap(40, 40);
    m_iconImageView->setPixmap(icon);
    const auto badge = item ? item->buildLeftBottomIconBadge() : std::nullopt;
    m_iconLeftBottomBadge->setPixmap(badge ? extIconPixmap(*badge, 16) : QPixmap());
    m_iconLeftBottomBadge->setVisible(badge.has_value());

    setupEnableButton();

    m_openButton->hide();
    const auto* browser = dynamic_cast<const BrowserPluginExtItem*>(item.get());
    const auto* login = dynamic_cast<const LoginItemExtItem*>(item.get());
    std::optional<std::string> path = item ? item->displayPath() : std::nullopt;
    // Browser plugins and login items supply their own display path. With no path at all, the
    // broken-item text is shown.
    if (browser) path = browser->browserItemDisplayPath();
    else if (login) path = login->loginItemDisplayPath();
    m_pathTickerView->setStringValue(path ? *path : ExtensionsLocalizable::brokenItem());

    updateSizeLabel();
    // The badge shows only for an item marked newest.
    setNewestItemBadgeHidden(!item || !item->isNewest());
    layoutSubviews();
}

void AppDepExtensionsCellView::updateCheckBoxAndInfoButton() {
    auto item = m_extItem.lock();
    // A sandboxed login item gets the info button instead of the checkbox, so exactly one of the
    // two is visible, and the checkbox image stays unchecked for it.
    const bool partOfApplication = item && item->isSandboxedLoginItem();
    m_checkBoxButton->setVisible(!partOfApplication);
    m_checkBoxButton->setEnabled(!partOfApplication);
    setCustomCheckboxImageBasedOnState(*m_checkBoxButton, item && !partOfApplication && item->isSelected() ? 1 : 0);
    m_infoButton->setVisible(partOfApplication);
    m_infoButton->setEnabled(partOfApplication);
}

void AppDepExtensionsCellView::updateExpandButtonState() {
    auto item = m_extItem.lock();
    // Nothing changes until both an outline and an item are present.
    if (!m_outlineView || !item) return;
    const bool has = item->hasDependencies();
    m_expandButton->setVisible(has);
    m_expandButton->setEnabled(has);
    bool expanded = false;
    if (auto* model = m_outlineView->model()) {
        // Only top-level rows in column 0 are searched for this cell as index widget. A cell that
        // is not found shows the right arrow, as collapsed.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (m_outlineView->indexWidget(index) == this) {
                expanded = m_outlineView->isExpanded(index);
                break;
            }
        }
    }
    m_expandButton->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
}

// --- the enable switch, the busy spinner and the show button ---

void AppDepExtensionsCellView::buildSwitchButton() {
    // The switch is built lazily and stacked under the spinner, so the spinner draws above it.
    m_enableButton = new ToggleSwitch(this);
    m_enableButton->setObjectName(QStringLiteral("enableButton"));
    m_enableButton->stackUnder(m_progressIndicator);
    connect(m_enableButton, &QAbstractButton::clicked, this,
            [this] { enabledButtonPressed(m_enableButton.data()); });
}

void AppDepExtensionsCellView::setupEnableButton() {
    auto item = m_extItem.lock();
    // The badge delta is reset and then moved to make room: (-40,3) for the switch and (-40,-1)
    // for the show button. When both are shown, the later call wins; for (-40,-1) the trailing is
    // 11+40=51 and the y is 37-1=36.
    setNewestBadgePositionWithDelta({0, -2});
    if (item && item->canBeDisabled()) {
        if (!m_enableButton) buildSwitchButton();
        m_enableButton->setOn(item->isEnabled());
        m_enableButton->show();
        m_enableButton->setEnabled(true);
        setNewestBadgePositionWithDelta({-40, 3});
        m_enableButton->setToolTip(QString::fromStdString(item->isEnabled()
                                                              ? ExtensionsLocalizable::disableElementSwitcherToolTip()
                                                              : ExtensionsLocalizable::enableElementSwitcherToolTip()));
        m_progressBesideSwitch = true;
    } else {
        if (m_enableButton) {
            m_enableButton->hide();
            m_enableButton->setEnabled(false);
        }
        m_progressBesideSwitch = false;
    }
    placeProgressIndicator();
    // Each setup stops the spinner, so showing a new item drops any earlier busy state.
    stopProgressIndicator();

    // User login items that are not sandboxed open the login-items settings; preference panes
    // reveal their bundle.
    const bool userLoginItem = item && dynamic_cast<LoginItemExtItem*>(item.get()) && !item->isSandboxedLoginItem();
    const bool pane = item && dynamic_cast<PreferencePanesExtItem*>(item.get());
    // Dropping the previous click connection keeps a reused cell from calling both slots.
    m_showButton->disconnect(this);
    if (userLoginItem || pane) {
        m_showButton->show();
        m_showButton->setEnabled(true);
        m_showButton->setTitle("");
        m_showButton->setToolTip(
            QString::fromStdString(ExtensionsLocalizable::extensionCellShowButtonTooltipForItemInSystemPreferences()));
        connect(m_showButton, &QAbstractButton::clicked, this,
                userLoginItem ? &AppDepExtensionsCellView::openAccountsPrefPane
                              : &AppDepExtensionsCellView::openPreferencePane);
        m_showIconImageView->setPixmap(extIconPixmap({AppIcon::Kind::ImageResource, "ext-show-system-prefs"}, 16));
        m_showIconImageView->show();
        setNewestBadgePositionWithDelta({-40, -1});
    } else {
        m_showButton->hide();
        m_showButton->setEnabled(false);
        m_showIconImageView->hide();
    }
    layoutSubviews();
}

void AppDepExtensionsCellView::placeProgressIndicator() {
    // Rectangles here are measured from the bottom edge and converted with the height. Without a
    // switch, for width 600 and spinner side 16, the spinner's x is 600-16-13=571, and it sits 14
    // above the bottom.
    const double w = width(), h = height();
    const double sw = m_progressIndicator->width(), sh = m_progressIndicator->height();
    QRectF mac;
    if (m_progressBesideSwitch && m_enableButton) {
        // The switch keeps to the top right corner (margins 10).
        const QRectF switchMac(w - ToggleSwitch::kWidth - 10, h - ToggleSwitch::kHeight - 10, ToggleSwitch::kWidth,
                               ToggleSwitch::kHeight);
        m_enableButton->setGeometry(pixelRectFromQt(qtRectFromMac(switchMac, h)));
        // The spinner sits 10 left of the switch, centred on it vertically and rounded up.
        mac = QRectF(switchMac.x() - sw - 10, std::ceil(switchMac.center().y() - sh / 2), sw, sh);
    } else {
        mac = QRectF(w - sw - 13, h - sh - 14, sw, sh);
    }
    m_progressIndicator->setGeometry(pixelRectFromQt(qtRectFromMac(mac, h)));
}

void AppDepExtensionsCellView::setBusy(bool busy) {
    // When the show button is in use, its icon hides while busy and returns afterwards.
    if (m_showButton->isVisible() || !m_showButton->isHidden()) m_showIconImageView->setVisible(!busy);
    if (busy) {
        m_progressIndicator->show();
        m_progressIndicator->startAnimation();
    } else {
        m_progressIndicator->stopAnimation();
        m_progressIndicator->hide();
    }
}

void AppDepExtensionsCellView::startProgressIndicator() { setBusy(true); }
void AppDepExtensionsCellView::stopProgressIndicator() { setBusy(false); }

void AppDepExtensionsCellView::enabledButtonPressed(QAbstractButton* sender) {
    auto item = m_extItem.lock();
    if (!item) return;
    QPointer<QAbstractButton> button = sender;
    // The switch stays disabled and the spinner runs until the completion arrives.
    if (button) button->setEnabled(false);
    startProgressIndicator();
    QPointer<AppDepExtensionsCellView> self = this;
    std::weak_ptr<GenericExtItem> weakItem = item;
    // The completion holds only weak references, so a late reply after reuse or deletion is
    // harmless. It re-enables the button in any case, but touches the spinner and switch only if
    // the same item is still shown.
    auto completion = [self, button, weakItem](bool) {
        if (button) button->setEnabled(true);
        auto shown = self ? self->m_extItem.lock() : nullptr;
        if (!self || !shown || shown != weakItem.lock()) return;
        self->stopProgressIndicator();
        // A refused switch goes back to the item's state.
        if (self->m_enableButton) self->m_enableButton->setOn(shown->isEnabled());
    };
    auto& manager = EnableItemManager::sharedManager();
    // Only sandboxed login items and launch agents can be switched. Any other item completes at
    // once, which stops the spinner and resets the switch.
    if (auto login = std::dynamic_pointer_cast<LoginItemExtItem>(item); login && login->isSandboxedLoginItem()) {
        if (login->isEnabled()) manager.disableSandboxedLoginItemWithCompletion(login, completion);
        else manager.enableSandboxedLoginItemWithCompletion(login, completion);
    } else if (auto agent = std::dynamic_pointer_cast<LaunchAgentExtItem>(item)) {
        if (agent->isEnabled()) manager.disableLaunchAgentItemWithCompletion(agent, completion);
        else manager.enableLaunchAgentItemWithCompletion(agent, completion);
    } else {
        completion(false);
    }
}

void AppDepExtensionsCellView::openAccountsPrefPane() {
    // The session's login items are managed in their list: show it.
    WorkspaceRequests::openLoginItemsSettings(this);
}

void AppDepExtensionsCellView::showItemFile() {
    // The settings have no window on this desktop: the item's own file in the
    // file manager is what can be shown of it, never nothing at all.
    auto item = m_extItem.lock();
    std::optional<std::string> path;
    // The login item's display path is tried first, then the executable path; a missing or empty
    // path does nothing.
    if (auto login = std::dynamic_pointer_cast<LoginItemExtItem>(item)) path = login->loginItemDisplayPath();
    if (!path && item) path = item->executablePath();
    if (path && !path->empty()) WorkspaceRequests::revealFile(*path, this);
}

void AppDepExtensionsCellView::openPreferencePane() {
    // A preference pane is managed as the bundle it is: show it selected.
    auto item = m_extItem.lock();
    // Without an item or an executable path, nothing is revealed.
    if (!item || !item->executablePath()) return;
    WorkspaceRequests::revealFile(*item->executablePath(), this);
}

// --- newest badge ---

void AppDepExtensionsCellView::setNewestItemBadgeHidden(bool hidden) {
    m_newestItemBadge->setVisible(!hidden);
    // The name's trailing limit follows the badge, so the name ends before the badge while it
    // shows.
    m_nameLabelTrailingToNewestBadge.active = !hidden;
    layoutSubviews();
}

void AppDepExtensionsCellView::setNewestBadgePositionWithDelta(QPointF delta) {
    // The delta shifts the badge: trailing = 11 - dx and y = 37 + dy, measured from the bottom.
    // (0,-2) gives trailing 11 and y 35.
    m_newestItemBadgeTrailing.constant = 11 - delta.x();
    m_newestItemBadgePosY.constant = 37 + delta.y();
}

void AppDepExtensionsCellView::newImageClick() {
    // A click on a hidden badge is ignored. Otherwise the badge hides and the item's newest flag
    // is cleared.
    if (m_newestItemBadge->isHidden()) return;
    setNewestItemBadgeHidden(true);
    if (auto item = m_extItem.lock()) item->setIsNewest(false);
}

// --- size ---

void AppDepExtensionsCellView::setSizeCalculationProgressEnabled(bool enabled) {
    auto* spinner = m_sizeCalculationProgressIndicator.data();
    // Returns early when both the animation and the visibility already match the request.
    if (enabled == spinner->isAnimating() && enabled == !spinner->isHidden()) return;
    spinner->setVisible(enabled);
    if (enabled) spinner->startAnimation();
    else spinner->stopAnimation();
}

void AppDepExtensionsCellView::updateSizeLabel() {
    // Bumping the index makes every earlier poll stale, since each poll checks it before acting.
    ++m_updateSizeLabelIndex;
    auto item = m_extItem.lock();
    if (!item) {
        m_sizeLabel->hide();
        setSizeCalculationProgressEnabled(false);
        return;
    }
    if (!item->totalSizeCalculated()) {
        m_sizeLabel->hide();
        setSizeCalculationProgressEnabled(true);
        QPointer<AppDepExtensionsCellView> self = this;
        std::weak_ptr<GenericExtItem> weakItem = item;
        const uint64_t index = m_updateSizeLabelIndex;
        if (m_sizePoll) m_sizePoll->cancel();
        // Each poll re-runs this method, which schedules the next poll until the total is
        // calculated. It acts only if the cell is alive, no later call has come, and the same item
        // is still shown.
        m_sizePoll = platform::mainQueue().after(kSizePollInterval, [self, weakItem, index] {
            if (!self || self->m_updateSizeLabelIndex != index) return;
            auto shown = self->m_extItem.lock();
            if (!shown || shown != weakItem.lock()) return;
            self->updateSizeLabel();
        });
    } else {
        const uint64_t total = item->totalSize();
        // A total of 0 hides the label and empties its text.
        m_sizeLabel->setText(total >= 1 ? QString::fromStdString(convertToStringFromFileSize(total)) : QString());
        m_sizeLabel->setVisible(total >= 1);
        setSizeCalculationProgressEnabled(false);
    }
    layoutSubviews();
}

// --- buttons ---

void AppDepExtensionsCellView::infoButtonPressed() {
    // The popover is built once per cell and reused, and prepareForReuse drops it.
    if (!m_infoButtonPopover)
        m_infoButtonPopover = PopoverWithMessage::CreateWithMessage(PopoverWithMessage::itemIsPartOfApplicationMessageKey());
    m_infoButtonPopover->showRelativeToView(m_infoButton);
}

void AppDepExtensionsCellView::openButtonPresed() {
    auto item = m_extItem.lock();
    if (!item) return;
    std::optional<std::string> path;
    // Sandboxed login items reveal their main app, and browser extensions their first dependency's
    // path. Everything else reveals the executable path; a missing or empty path does nothing.
    if (item->isSandboxedLoginItem()) path = item->mainAppPath();
    else if (item->groupType() == ExtGroupTypeBrowserExtensions) {
        if (auto first = item->depItemAtIndex(0)) path = first->path();
    } else path = item->executablePath();
    if (path && !path->empty()) WorkspaceRequests::revealFile(*path, this);
}

void AppDepExtensionsCellView::tryToShowOpenButton(bool show) {
    // The button is shown only while an item is attached.
    m_openButton->setVisible(show && m_extItem.lock() != nullptr);
}

void AppDepExtensionsCellView::hoverChanged(bool hovered) {
    // Hover shows or hides the reveal button and tells the path ticker about the enter or exit.
    tryToShowOpenButton(hovered);
    if (hovered) m_pathTickerView->mouseEntered();
    else m_pathTickerView->mouseExited();
}

void AppDepExtensionsCellView::mouseMoveEvent(QMouseEvent* event) {
    // Mouse moves re-show the button while hovered, for example after setting an item has hidden
    // it.
    if (isHovered()) tryToShowOpenButton(true);
    GenericExtensionsCellView::mouseMoveEvent(event);
}

// --- item notices ---

void AppDepExtensionsCellView::onExtItemWasChanged() { updateCheckBoxAndInfoButton(); }

void AppDepExtensionsCellView::onExtItemChangedEnableState() { setupEnableButton(); }

// --- reuse ---

void AppDepExtensionsCellView::prepareForReuse() {
    GenericExtensionsCellView::prepareForReuse();
    m_pathTickerView->prepareForReuse();
    m_infoButtonPopover.reset();
    // The switch is deleted here; setupEnableButton builds a new one when the next item can be
    // disabled.
    delete m_enableButton.data();
    m_enableButton = nullptr;
    m_progressBesideSwitch = false;
}

// --- layout ---

void AppDepExtensionsCellView::onSizeTrackerValue(double maxWidth) {
    // The shared trailing only grows. If the two constants were 8 and 14 and the widest size were
    // 60, wanted would be 82, replacing any smaller value.
    const double wanted = m_openButtonTrailingToSizeLabel.constant + maxWidth + m_sizeLabelTrailingToSuperView.constant;
    if (wanted > m_openButtonTrailingToSuperView.constant) {
        m_openButtonTrailingToSuperView.constant = wanted;
        layoutSubviews();
    }
}

void AppDepExtensionsCellView::offerColumnWidths() {
    // Offers this row's size width, only while shown, plus its own trailing to the shared trackers
    // on each layout.
    if (!m_sizeLabel->isHidden()) AppDepExtensionsVC::sizeLabelMaxWidthTracker()->updateValue(m_sizeLabel->sizeHint().width());
    AppDepExtensionsVC::openButtonTrailingToCellTracker()->updateValue(m_openButtonTrailingToSuperView.constant);
}

void AppDepExtensionsCellView::resizeEvent(QResizeEvent* event) {
    GenericExtensionsCellView::resizeEvent(event);
    // The switch and spinner depend on the width and height, so they are placed again before the
    // rest.
    placeProgressIndicator();
    layoutSubviews();
}

void AppDepExtensionsCellView::layoutSubviews() {
    // Guards against layout running before the name label exists.
    if (!m_nameLabel) return;
    const int w = width(), h = height();
    m_checkBoxButton->setGeometry(12, (h - 14) / 2, 14, 14);
    m_infoButton->setGeometry(11, (h - 16) / 2, 16, 16);
    m_expandButton->setGeometry(30, (h - 16) / 2, 16, 16);
    m_iconImageView->setGeometry(50, (h - 40) / 2, 40, 40);
    m_iconLeftBottomBadge->setGeometry(46, (h + 40) / 2 - 14, 16, 16);

    const int sizeRight = w - int(m_sizeLabelTrailingToSuperView.constant);
    const int sizeWidth = m_sizeLabel->isHidden() ? 0 : m_sizeLabel->sizeHint().width();
    m_sizeLabel->setGeometry(sizeRight - sizeWidth, 36, sizeWidth, 16);
    m_sizeCalculationProgressIndicator->setGeometry(sizeRight - kSpinnerSide, 36, kSpinnerSide, kSpinnerSide);
    // The reveal button uses the larger of the shared trailing and this row's own need, so it
    // clears this row's size label even before the tracker catches up.
    const int openRight = w - int(std::max(m_openButtonTrailingToSuperView.constant,
                                           m_openButtonTrailingToSizeLabel.constant + sizeWidth +
                                               m_sizeLabelTrailingToSuperView.constant));
    m_openButton->setGeometry(openRight - 16, 36, 16, 16);
    // The path fills from kTextLeft to 8 left of the reveal button, clamped to width 0.
    m_pathTickerView->setGeometry(kTextLeft, 36, std::max(0, openRight - 16 - 8 - kTextLeft), 16);

    const QSize badge = m_newestItemBadge->intrinsicContentSize();
    // The badge rectangle is measured from the bottom and converted like the spinner's.
    const QRectF badgeMac(w - m_newestItemBadgeTrailing.constant - badge.width(), m_newestItemBadgePosY.constant,
                          badge.width(), badge.height());
    m_newestItemBadge->setGeometry(pixelRectFromQt(qtRectFromMac(badgeMac, h)));

    m_showButton->setGeometry(w - 14 - 24, 8, 24, 20);
    m_showIconImageView->setGeometry(m_showButton->geometry());

    // The name ends before the badge when shown; otherwise 8 before the switch, then the show
    // button, else 14 from the edge.
    int nameRight = w - 14;
    if (m_nameLabelTrailingToNewestBadge.active && !m_newestItemBadge->isHidden())
        nameRight = m_newestItemBadge->geometry().left() - int(m_nameLabelTrailingToNewestBadge.constant);
    else if (m_enableButton && !m_enableButton->isHidden())
        nameRight = m_enableButton->geometry().left() - 8;
    else if (!m_showButton->isHidden())
        nameRight = m_showButton->geometry().left() - 8;
    m_nameLabel->setGeometry(kTextLeft, 12, std::max(0, nameRight - kTextLeft), 20);
    // A long name is cut at its end; the whole name is the tool tip.
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(m_fullName, Qt::ElideRight, m_nameLabel->width()));
    // Any relayout through onSizeTrackerValue happens only when the width grows, so repeated
    // offers settle.
    offerColumnWidths();
}
