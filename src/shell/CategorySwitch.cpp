/*
 * Builds the three-tab category switch above the applications list. The switch is a row of three
 * equal, clickable slots, each holding one tab whose view shows an icon, its name only while
 * selected, and a badge counting the newest items. A click on a slot calls
 * showTypeAnimatedCompletion. That call marks one tab selected, prepares each tab's cross-fade
 * overlay, runs the fades, then on a later main-queue turn completes them, clears the busy flag
 * and tells the delegate. Badges refresh on scan-finished and newest-count notifications;
 * selecting remains or extensions also saves that content and resets its counter.
 */
#include "shell/CategorySwitch.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>

#include "foundation/AppNotification.h"
#include "platform/Dispatch.h"
#include "shell/ShellServices.h"
#include "strings/AppModelLocalizable.h"
#include "strings/AppsListLocalizable.h"
#include "strings/StringTable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/UIAccessibilityID.h"
#include "ui-kit/ViewWithClickHandler.h"

namespace {

// The switch's fixed height; the slots fill it.
constexpr int kSwitchHeight = 40;
constexpr int kIconSize = 24;
constexpr int kIconTextSpacing = 5;
constexpr int kContentMargin = 2;
// Badge height; layoutBadge lifts the badge by a third of it (5 px) above the icon's top.
constexpr int kBadgeHeight = 15;
constexpr int kBadgeGap = 1;
// The width of a slot showing only the icon. It is the slot's minimum width and the constant of
// its width constraint.
constexpr double kSlotIconOnlyWidth = 70;

QString qs(const std::string& text) { return QString::fromStdString(text); }

void fillBackground(QWidget* view, const Color& color) {
    // Without auto-fill the palette's Window colour would not be painted behind the widget.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color.toQColor());
    view->setPalette(palette);
}

// A name that ends in "…" where its slot is too narrow for it, instead of
// being cut off mid-letter.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        // The text is elided to the label's current width; the label never grows to fit the text.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Display settings

CategorySwitchElementDisplaySettings CategorySwitchElementDisplaySettings::settingsForType(
    CategorySwitchElementType type) {
    CategorySwitchElementDisplaySettings settings;
    // Each type gets its own name, tooltip, icon, colour and accessibility identifier. No case
    // sets a separate selected icon, so imageNameForSelected falls back to iconName for these.
    switch (type) {
        case CategorySwitchElementType::applications:
            settings.name = AppModelLocalizable::applicationsTabName();
            settings.tooltip = AppModelLocalizable::applicationsTabToolTip();
            settings.iconName = "Icon_App";
            settings.bgColor = hexColor("7b8ebb");
            settings.accessibilityIdentifier = std::string(UIAccessibilityID::switchElementApplications);
            break;
        case CategorySwitchElementType::remains:
            settings.name = AppModelLocalizable::remainsTabName();
            settings.tooltip = AppModelLocalizable::remainsTabToolTip();
            settings.iconName = "Icon_Remains";
            settings.bgColor = hexColor("727272");
            settings.accessibilityIdentifier = std::string(UIAccessibilityID::switchElementRemains);
            break;
        case CategorySwitchElementType::extensions:
            settings.name = AppModelLocalizable::extensionsTabName();
            settings.tooltip = AppModelLocalizable::extensionsTabToolTip();
            settings.iconName = "Icon_Extensions";
            settings.bgColor = hexColor("56b9ce");
            settings.accessibilityIdentifier = std::string(UIAccessibilityID::switchElementExtensions);
            break;
    }
    return settings;
}

std::optional<std::string> CategorySwitchElementDisplaySettings::imageNameForSelected(bool selected) const {
    // The selected icon is used only when selected and one is set; otherwise the plain icon name,
    // which may itself be empty.
    if (selected && selectedIconName) return selectedIconName;
    return iconName;
}

QImage CategorySwitchElementDisplaySettings::imageForSelected(bool selected) const {
    const auto name = imageNameForSelected(selected);
    // Without a name the result is a null image, which completeSelectionAnimation skips.
    return name ? imageNamed(*name) : QImage();
}

// ---------------------------------------------------------------------------
// Slot

void CategorySwitchElementContainer::setElementController(std::unique_ptr<CategorySwitchElement> element) {
    if (m_view) {
        // Only the layout items are deleted here, not their widgets.
        if (QLayout* old = m_view->layout()) {
            while (QLayoutItem* item = old->takeAt(0)) delete item;
        }
        // The old tab's widgets are detached, not deleted: the old element, destroyed by the move
        // below, deletes its own view.
        for (QWidget* child : m_view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setParent(nullptr);
    }
    m_elementController = std::move(element);
    // A null element leaves the slot empty; the switch's destructor relies on this.
    if (!m_elementController) return;
    // The container is set before view() builds the tab, so the tab's set-up finds its slot and
    // paints the slot's colour. Calling setContainer earlier returns early while no view exists.
    m_elementController->setContainer(this);
    QWidget* tabView = m_elementController->view();
    if (m_view) {
        auto* layout = qobject_cast<QHBoxLayout*>(m_view->layout());
        // The slot's row layout is made with the first tab and reused for later ones.
        if (!layout) {
            layout = new QHBoxLayout(m_view);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        // Sized to the slot at once, before the layout has run.
        tabView->setGeometry(m_view->rect());
        layout->addWidget(tabView);
    }
}

// ---------------------------------------------------------------------------
// Tab

CategorySwitchElement::CategorySwitchElement(CategorySwitchElementType type)
    : m_type(type), m_displaySettings(CategorySwitchElementDisplaySettings::settingsForType(type)) {}

// The guarded pointer is null if the view was already deleted with a parent, and deleting null
// does nothing.
CategorySwitchElement::~CategorySwitchElement() { delete m_view.data(); }

std::unique_ptr<CategorySwitchElement> CategorySwitchElement::initWithType(CategorySwitchElementType type) {
    return std::make_unique<CategorySwitchElement>(type);
}

void CategorySwitchElement::setContainer(CategorySwitchElementContainer* container) {
    m_container = container;
    applyDisplaySettings();
}

QWidget* CategorySwitchElement::view() {
    if (m_view) return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("CategorySwitchElement"));
    auto* viewLayout = new QHBoxLayout(m_view);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    m_contentContainer = new QWidget(m_view);
    m_contentContainer->setObjectName(QStringLiteral("contentContainer"));
    viewLayout->addWidget(m_contentContainer);
    // The icon (and the name beside it while selected) sits in the middle of
    // the slot, so a slot keeps its place and width whichever tab is chosen.
    auto* row = new QHBoxLayout(m_contentContainer);
    row->setContentsMargins(kContentMargin, 0, kContentMargin, 0);
    row->setSpacing(kIconTextSpacing);
    m_iconHolder = new QWidget(m_contentContainer);
    m_iconHolder->setFixedSize(kIconSize, kIconSize);
    // The filter moves the badge with the icon.
    m_iconHolder->installEventFilter(this);
    m_icon = new QLabel(m_iconHolder);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setGeometry(0, 0, kIconSize, kIconSize);
    // An overlay over the icon: a new image fades in on it, then is copied onto the icon, and the
    // overlay goes back to transparent.
    m_iconForAnimation = new QLabel(m_iconHolder);
    m_iconForAnimation->setObjectName(QStringLiteral("iconImageViewForAnimation"));
    m_iconForAnimation->setGeometry(0, 0, kIconSize, kIconSize);
    m_iconForAnimationEffect = new QGraphicsOpacityEffect(m_iconForAnimation);
    m_iconForAnimation->setGraphicsEffect(m_iconForAnimationEffect);
    m_label = new ElidingLabel(m_contentContainer);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setTextFormat(Qt::PlainText);
    // A narrow pane cuts the name rather than widening the slot.
    m_label->setMinimumWidth(1);
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(labelPalette);
    QFont font = m_label->font();
    font.setPixelSize(12);
    font.setBold(true);
    m_label->setFont(font);
    row->addStretch(1);
    row->addWidget(m_iconHolder);
    row->addWidget(m_label);
    row->addStretch(1);
    // Parented to the tab's view outside the row layout, so layoutBadge alone places it.
    m_badgeBackground = new QLabel(m_view);
    m_badgeBackground->setObjectName(QStringLiteral("badgeBackground"));
    m_badgeBackground->setScaledContents(true);
    m_badgeText = new QLabel(m_badgeBackground);
    m_badgeText->setObjectName(QStringLiteral("badgeText"));
    m_badgeText->setTextFormat(Qt::PlainText);
    m_badgeText->setAlignment(Qt::AlignCenter);
    QFont badgeFont = m_badgeText->font();
    badgeFont.setPixelSize(9);
    badgeFont.setBold(true);
    m_badgeText->setFont(badgeFont);
    m_badgeText->setPalette(labelPalette);
    // Needs every widget above, because it hides the badge, sets the overlay opacity and applies
    // the settings.
    awakeFromNib();
    return m_view;
}

bool CategorySwitchElement::eventFilter(QObject* watched, QEvent* event) {
    // The badge follows the icon as the layout moves it.
    if (watched == m_iconHolder && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                    event->type() == QEvent::Show))
        layoutBadge();
    return QObject::eventFilter(watched, event);
}

void CategorySwitchElement::awakeFromNib() {
    m_badgeBackground->hide();
    m_badgeText->hide();
    // The icon-only width is the icon (24 px) plus the leading space on both sides.
    m_onlyIconWidthConstraint.constant = kIconSize + 2 * m_iconLeadingConstant;
    // The overlay starts invisible, so only the base icon shows.
    m_iconForAnimationEffect->setOpacity(0);
    applyDisplaySettings();
    // Tabs start icon-only; prepareSelectionAnimation widens the selected one.
    showOnlyIcon();
}

double CategorySwitchElement::iconForAnimationOpacity() const {
    return m_iconForAnimationEffect ? m_iconForAnimationEffect->opacity() : 0;
}

void CategorySwitchElement::applyDisplaySettings() {
    // Before the view exists there is nothing to fill; view() calls this again through
    // awakeFromNib.
    if (!isViewLoaded()) return;
    if (m_displaySettings.iconName) m_icon->setPixmap(QPixmap::fromImage(imageNamed(*m_displaySettings.iconName)));
    setSafeAccessibilityIdentifier(m_icon, m_displaySettings.accessibilityIdentifier);
    m_label->setText(qs(m_displaySettings.name));
    m_contentContainer->setToolTip(m_displaySettings.tooltip ? qs(*m_displaySettings.tooltip) : QString());
    if (m_container) {
        // The slot, not the tab, takes the tab's colour, so the whole slot area is tinted.
        if (m_container->view() && m_displaySettings.bgColor) fillBackground(m_container->view(), *m_displaySettings.bgColor);
        // Every tab sets the slot constant to the same 70 px; showOnlyIcon turns the constraint on
        // and showIconAndText turns it off.
        m_container->widthConstraint.constant = kSlotIconOnlyWidth;
    }
}

void CategorySwitchElement::showOnlyIcon() {
    // Without a slot the constraint flags are left as they are.
    if (!m_container) return;
    m_textTrailingConstraint.active = false;
    m_onlyIconWidthConstraint.active = true;
    m_container->widthConstraint.active = true;
}

void CategorySwitchElement::showIconAndText() {
    if (!m_container) return;
    m_onlyIconWidthConstraint.active = false;
    m_container->widthConstraint.active = false;
    m_textTrailingConstraint.active = true;
}

// Only remains and extensions have counters; applications always answers 0.
int64_t CategorySwitchElement::newestItemsCount() const {
    auto& services = ShellServices::shared();
    switch (m_type) {
        case CategorySwitchElementType::remains:
            return services.leftoversCounter->countOfNewestItems();
        case CategorySwitchElementType::extensions:
            return services.extGroupsCounter->countOfNewestItems();
        case CategorySwitchElementType::applications:
            break;
    }
    return 0;
}

void CategorySwitchElement::updateBadge() {
    if (!isViewLoaded()) return;
    auto& services = ShellServices::shared();
    // The selected remains or extensions tab saves its content and resets its counter first, so
    // the count read below is the count after the reset.
    if (m_selected && m_type == CategorySwitchElementType::remains) {
        services.remainsContentInfo->saveContent();
        services.leftoversCounter->resetCountOfNewestItems();
    } else if (m_selected && m_type == CategorySwitchElementType::extensions) {
        services.extensionsContentInfo->saveContent();
        services.extGroupsCounter->resetCountOfNewestItems();
    }
    const int64_t n = newestItemsCount();
    // Zero or a negative count hides both badge parts.
    if (n < 1) {
        m_badgeBackground->hide();
        m_badgeText->hide();
        return;
    }
    // Example: 7 gives the one-digit image, 15 px wide, text "7"; 42 gives the two-digit image, 22
    // px; 150 gives 22 px with the "more than" text built from 99.
    m_badgeImageName = n < 10 ? "Remains_Badge_1digit" : "Remains_Badge_2digits";
    m_badgeBackgroundWidth = n < 10 ? 15 : 22;
    m_badgeBackground->setPixmap(QPixmap::fromImage(imageNamed(m_badgeImageName)));
    // Placed before the text is set, using the width just chosen.
    layoutBadge();
    const std::string count = n < 100 ? StringTable::localizedCount(n)
                                      : AppsListLocalizable::badgeMoreThanValue(StringTable::localizedCount(99));
    m_badgeText->setText(qs(count));
    m_badgeBackground->show();
    m_badgeText->show();
}

void CategorySwitchElement::layoutBadge() {
    if (!isViewLoaded()) return;
    const int width = int(m_badgeBackgroundWidth);
    // Beside the icon's top right corner, never over the icon.
    const QPoint iconTopRight = m_iconHolder->mapTo(m_view, QPoint(kIconSize, 0));
    const int x = iconTopRight.x() + kBadgeGap;
    const int y = std::max(0, iconTopRight.y() - kBadgeHeight / 3);
    m_badgeBackground->setGeometry(x, y, width, kBadgeHeight);
    m_badgeText->setGeometry(0, 0, width, kBadgeHeight);
    // Raised so the slot content never paints over the badge.
    m_badgeBackground->raise();
}

void CategorySwitchElement::prepareSelectionAnimation() {
    // Requires setSelected to have run first, as selectType does. The selected tab refreshes its
    // badge and shows its name; the others go icon-only. The flag changes happen even before the
    // view exists.
    if (m_selected) {
        updateBadge();
        showIconAndText();
    } else {
        showOnlyIcon();
    }
    if (!isViewLoaded()) return;
    // The overlay gets the image for the new state at opacity 0, ready to fade in.
    m_iconForAnimation->setPixmap(QPixmap::fromImage(m_displaySettings.imageForSelected(m_selected)));
    m_iconForAnimationEffect->setOpacity(0);
}

void CategorySwitchElement::performSelectionAnimation(double duration) {
    if (!isViewLoaded()) return;
    // The name shows at once for the selected tab and hides for the others; only the icon fades.
    m_label->setVisible(m_selected);
    // A fade still running is stopped; since it deletes itself when stopped, it will not fight the
    // new one.
    if (m_fade) m_fade->stop();
    // Zero or negative duration jumps straight to full opacity, with no animation.
    if (duration <= 0) {
        m_iconForAnimationEffect->setOpacity(1);
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(m_iconForAnimationEffect->opacity());
    fade->setEndValue(1.0);
    // Seconds become milliseconds: 0.25 gives 250.
    fade->setDuration(int(duration * 1000));
    QPointer<QGraphicsOpacityEffect> effect = m_iconForAnimationEffect;
    // The effect is guarded, so a value that arrives after the overlay is gone is ignored.
    connect(fade, &QVariantAnimation::valueChanged, this, [effect](const QVariant& value) {
        if (effect) effect->setOpacity(value.toDouble());
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CategorySwitchElement::completeSelectionAnimation() {
    if (!isViewLoaded()) return;
    if (m_fade) m_fade->stop();
    const QImage image = m_displaySettings.imageForSelected(m_selected);
    // A null image leaves the current icon in place.
    if (!image.isNull()) m_icon->setPixmap(QPixmap::fromImage(image));
    // Back to transparent, so the next prepareSelectionAnimation starts from 0.
    m_iconForAnimationEffect->setOpacity(0);
}

// ---------------------------------------------------------------------------
// Switch

CategorySwitch::CategorySwitch() = default;

CategorySwitch::~CategorySwitch() {
    // Observers go first so no notification reaches a switch that is being torn down.
    m_observers.clear();
    // The tabs' views live in the slots of the switch's view.
    for (auto* container : {&m_appsContainer, &m_extensionsContainer, &m_remainsContainer})
        container->setElementController(nullptr);
    delete m_view.data();
}

QWidget* CategorySwitch::view() {
    if (m_view) return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("CategorySwitch"));
    m_view->setFixedHeight(kSwitchHeight);
    auto* row = new QHBoxLayout(m_view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Left to right: applications, extensions, remains.
    const std::pair<CategorySwitchElementContainer*, const char*> slotDefs[] = {
        {&m_appsContainer, "appsContainer"},
        {&m_extensionsContainer, "extensionsContainer"},
        {&m_remainsContainer, "remainsContainer"}};
    for (const auto& [container, name] : slotDefs) {
        auto* slotView = new ViewWithClickHandler(m_view);
        slotView->setObjectName(QString::fromLatin1(name));
        container->setView(slotView);
        // The three slots share the row equally and never move: a click on a
        // tab's place selects that tab whichever tab is selected. The
        // icon-only width is the least a slot gets.
        slotView->setMinimumWidth(int(kSlotIconOnlyWidth));
        // Stretch 1 for each slot gives each a third of the row.
        row->addWidget(slotView, 1);
    }
    awakeFromNib();
    return m_view;
}

void CategorySwitch::awakeFromNib() {
    m_appsContainer.setElementController(CategorySwitchElement::initWithType(CategorySwitchElementType::applications));
    m_extensionsContainer.setElementController(
        CategorySwitchElement::initWithType(CategorySwitchElementType::extensions));
    m_remainsContainer.setElementController(CategorySwitchElement::initWithType(CategorySwitchElementType::remains));
    const float grey = 124.0f / 255.0f;
    fillBackground(m_view, properColorWithRedGreenBlueAlpha(grey, grey, grey, 1));
    // Same order as the row. selectType and viewClicked walk this list, so it is filled only after
    // the three tabs exist.
    m_containers = {&m_appsContainer, &m_extensionsContainer, &m_remainsContainer};
    for (auto* container : m_containers)
        connect(container->view(), &ViewWithClickHandler::viewClicked, this, &CategorySwitch::viewClicked);
    auto& center = platform::NotificationCenter::defaultCenter();
    QPointer<CategorySwitch> self = this;
    m_observers.push_back(center.addObserver(std::string(AppNotification::ScanFinishedNotificationName()),
                                             [self](const platform::Notification&) {
                                                 if (self) self->onSearchCompleted();
                                             }));
    m_observers.push_back(center.addObserver(std::string(kNewestExtensionsCountChangedNotificationName),
                                             [self](const platform::Notification&) {
                                                 if (self) self->onExtensionNewestCountChanged();
                                             }));
    m_observers.push_back(center.addObserver(std::string(kNewestRemainsCountChangedNotificationName),
                                             [self](const platform::Notification&) {
                                                 if (self) self->onRemainsNewestCountChanged();
                                             }));
}

CategorySwitchElement* CategorySwitch::elementFor(CategorySwitchElementType type) {
    switch (type) {
        case CategorySwitchElementType::applications:
            return m_appsContainer.elementController();
        case CategorySwitchElementType::remains:
            return m_remainsContainer.elementController();
        case CategorySwitchElementType::extensions:
            return m_extensionsContainer.elementController();
    }
    // Only reached with a value outside the three types.
    return nullptr;
}

void CategorySwitch::updateBadges() {
    // Both counted tabs are refreshed; applications has no badge.
    onExtensionNewestCountChanged();
    onRemainsNewestCountChanged();
}

void CategorySwitch::onSearchCompleted() { updateBadges(); }

void CategorySwitch::onExtensionNewestCountChanged() {
    if (auto* element = m_extensionsContainer.elementController()) element->updateBadge();
}

void CategorySwitch::onRemainsNewestCountChanged() {
    if (auto* element = m_remainsContainer.elementController()) element->updateBadge();
}

void CategorySwitch::selectType(CategorySwitchElementType type) {
    // Exactly the tab of the given type becomes selected, and all the others are cleared.
    for (auto* container : m_containers) {
        auto* element = container->elementController();
        if (!element) continue;
        element->setSelected(element->type() == type);
        element->prepareSelectionAnimation();
    }
}

CategorySwitchDelegate* CategorySwitch::delegate() const { return m_delegate.get(); }

void CategorySwitch::setDelegate(CategorySwitchDelegate* delegate) { m_delegate.set(delegate); }

void CategorySwitch::showTypeAnimatedCompletion(CategorySwitchElementType type, bool animated,
                                                std::function<void(bool)> completion) {
    // Refused while the view is missing or a switch is under way; the completion gets false, so
    // clicks during an animation are dropped.
    if (!isViewLoaded() || m_isAnimating) {
        if (completion) completion(false);
        return;
    }
    // Cleared only in finish, so one switch at a time runs.
    m_isAnimating = true;
    const double duration = animated ? animationDuration : 0;
    // Forces the layout to run now, so slot and icon geometry are current before the tabs change
    // width.
    if (m_view->layout()) m_view->layout()->activate();
    selectType(type);
    for (auto* container : m_containers)
        if (auto* element = container->elementController()) element->performSelectionAnimation(duration);
    QPointer<CategorySwitch> self = this;
    auto finish = [self, type, completion = std::move(completion)] {
        // If the switch was deleted meanwhile, neither the tabs, the delegate nor the completion
        // are called.
        if (!self) return;
        for (auto* container : self->m_containers)
            if (auto* element = container->elementController()) element->completeSelectionAnimation();
        // Cleared before the delegate is told, so the delegate may start another switch from
        // inside its callback.
        self->m_isAnimating = false;
        if (auto* delegate = self->delegate()) delegate->onCategorySwitchSelectedType(self, type);
        if (completion) completion(true);
    };
    // The group completes on a later turn of the main queue, also without
    // animation.
    if (duration > 0)
        platform::mainQueue().after(duration, std::move(finish));
    else
        platform::mainQueue().async(std::move(finish));
}

QWidget* CategorySwitch::switchElementContainerViewFor(CategorySwitchElementType type) {
    // Null until the view, and with it the slots, has been built.
    if (!isViewLoaded()) return nullptr;
    switch (type) {
        case CategorySwitchElementType::applications:
            return m_appsContainer.view();
        case CategorySwitchElementType::remains:
            return m_remainsContainer.view();
        case CategorySwitchElementType::extensions:
            return m_extensionsContainer.view();
    }
    return nullptr;
}

void CategorySwitch::viewClicked(ViewWithClickHandler* view) {
    for (auto* container : m_containers) {
        // A view that belongs to no slot, or a slot without a tab, is skipped; if nothing matches,
        // the click does nothing.
        if (container->view() != view || !container->elementController()) continue;
        // Clicks always animate and pass no completion; while a switch is running, the click is
        // refused.
        showTypeAnimatedCompletion(container->elementController()->type(), true, nullptr);
        return;
    }
}
