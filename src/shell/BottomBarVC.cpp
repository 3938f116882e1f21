/*
 * Builds and drives the main window's bottom strip. view() creates the child widgets once and
 * wires their clicks, then awakeFromNib registers the bar as a scan-location listener and as an
 * observer of selection, container-data, recommendation-hiding and advertisement notifications.
 * Each notification recomputes the summary, the advertisement strip or the recommendation button.
 * Layout is done by hand, right to left, each time the view is resized. The destructor drops the
 * observers and the listener before deleting the view, so no callback reaches a bar that is being
 * destroyed.
 */
#include "shell/BottomBarVC.h"

#include <QEvent>
#include <QPainter>

#include "foundation/AppNotification.h"
#include "foundation/StringUtils.h"
#include "platform/Dispatch.h"
#include "recommendations/WatcherOfferWC.h"
#include "settings/ScanLocationManager.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/ApplicationsContent.h"
#include "strings/BottomBarLocalizable.h"
#include "ui-kit/AttributedLabel.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/TagoraBridge.h"
#include "ui-kit/TagoraBridgePredefined.h"
#include "ui-kit/UIAccessibilityID.h"

BottomBarView::BottomBarView(QWidget* parent) : NSViewWindowNotDraggable(parent) {
    setObjectName(QStringLiteral("BottomBarView"));
    // A fixed height, so layoutSubviews can centre each child against kHeight instead of the live
    // height.
    setFixedHeight(kHeight);
}

void BottomBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The line along the top edge; the rest in the bar colour.
    painter.fillRect(QRect(0, 0, width(), 1), bottomBarSeparatorColor().toQColor());
    painter.fillRect(QRect(0, 1, width(), height() - 1), bottomBarColor().toQColor());
}

BottomBarVC::BottomBarVC() = default;

BottomBarVC::~BottomBarVC() {
    // Dropping the tokens first keeps notifications from arriving during teardown.
    m_observers.clear();
    // Only removed when awakeFromNib added it, which happens only once the view has been built.
    if (m_listening) ShellServices::shared().scanLocations->removeListener(this);
    // The guarded pointer is null if something else already deleted the view; deleting null does
    // nothing.
    delete m_view.data();
}

BottomBarView* BottomBarVC::view() {
    if (m_view) return m_view;
    // Made without a parent: the caller places it, and the bar deletes it in its destructor.
    m_view = new BottomBarView;
    // Gives the first layoutSubviews a usable width before the caller sizes the view.
    m_view->resize(1000, BottomBarView::kHeight);
    m_statusLabel = new AttributedLabel(m_view);
    m_statusLabel->setObjectName(QStringLiteral("m_statusLabel"));
    removeButton = new CustomRemoveButtonInBottomBar(m_view);
    showApplicationInFinderButton = new ShowApplicationBottomBarButton(m_view);
    showApplicationInFinderButton->setObjectName(QStringLiteral("showApplicationInFinderButton"));
    m_alertButton = new BlinkingButton(m_view);
    m_alertButton->setObjectName(QStringLiteral("m_alertButton"));
    m_alertButton->setImage(imageNamed("btn_recommendation"));
    adsContainer = new QWidget(m_view);
    adsContainer->setObjectName(QStringLiteral("adsContainer"));
    // The remove button draws its artwork behind a centred title.
    removeButton->setImagePosition(CustomButton::ImagePosition::imageOverlaps);
    removeButton->setAlignment(TextAlignment::center);
    removeButton->awakeFromNib();
    showApplicationInFinderButton->awakeFromNib();
    connect(removeButton, &QAbstractButton::clicked, this, &BottomBarVC::removeButtonPressed);
    connect(showApplicationInFinderButton, &QAbstractButton::clicked, this, &BottomBarVC::showAppInFinderPressed);
    connect(m_alertButton, &QAbstractButton::clicked, this, &BottomBarVC::alertButtonPressed);
    // Lets eventFilter see the view's resizes and lay out the children again.
    m_view->installEventFilter(this);
    // Needs every widget above to exist, because it configures them and lays them out.
    awakeFromNib();
    return m_view;
}

void BottomBarVC::awakeFromNib() {
    QPalette palette = m_statusLabel->palette();
    palette.setColor(QPalette::WindowText, commonTextColor().toQColor());
    m_statusLabel->setPalette(palette);
    // Stays hidden until a recommendation or a folder suggestion shows it.
    m_alertButton->setVisible(false);
    setSafeAccessibilityIdentifier(removeButton, UIAccessibilityID::buttonShowSelectedItems);
    if (showApplicationInFinderButton) showApplicationInFinderButton->setTitle(BottomBarLocalizable::showApplication());
    // No advertisement space until updateAdsViewControllerViewVisibility finds a view to show.
    adsContainerWidth = 0;
    updateRemoveButtonTitle();
    updateRemoveStatus();
    updateAdsViewControllerViewVisibility();
    auto& scanLocations = *ShellServices::shared().scanLocations;
    scanLocations.addListener(this);
    // Recorded so the destructor removes the listener only when it was added.
    m_listening = true;
    // Registering before the rescan request lets results of that rescan reach this listener.
    scanLocations.requestRescan();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Each observer checks the guarded pointer, so a notification after the bar is gone does
    // nothing.
    QPointer<BottomBarVC> self = this;
    m_observers.push_back(center.addObserver(std::string(AppNotification::ItemSelectionChangedNotificationName()),
                                             [self](const platform::Notification&) {
                                                 if (self) self->selectionChanged();
                                             }));
    m_observers.push_back(center.addObserver(std::string(AppNotification::ContainerDataChangedNotificationName()),
                                             [self](const platform::Notification&) {
                                                 if (self) self->onContainerDataChanged();
                                             }));
    m_observers.push_back(center.addObserver(std::string(kHideRecommendationWithTypeNotificationName),
                                             [self](const platform::Notification& notification) {
                                                 if (self) self->hideAlertButtonWithType(notification);
                                             }));
    m_observers.push_back(center.addObserver(std::string(kAdvertisementHtmlChangedNotificationName),
                                             [self](const platform::Notification&) {
                                                 if (self) self->onAdsDataChanged();
                                             }));
    layoutSubviews();
}

bool BottomBarVC::eventFilter(QObject* watched, QEvent* event) {
    // The type first: while the view is being destroyed it is no longer a
    // view of ours, and the guarded pointer's cast must not be made then.
    if (event->type() == QEvent::Resize && watched == m_view) layoutSubviews();
    return QObject::eventFilter(watched, event);
}

void BottomBarVC::layoutSubviews() {
    if (!m_view) return;
    const int width = m_view->width();
    const int height = BottomBarView::kHeight;
    // Children are placed from the right edge, with a 20 px margin. Example at width 1000, with
    // 120 px buttons: remove at x 860, reveal at 728, the alert button at 688, the ads strip 300
    // px wide at 376, and the label from x 20, 344 px wide.
    int right = width - 20;
    // Buttons are at least 120 px wide and 32 px tall, centred: (60 - 32) / 2 = 14.
    const QSize removeSize(std::max(removeButton->sizeHint().width(), 120), 32);
    right -= removeSize.width();
    removeButton->setGeometry(right, (height - removeSize.height()) / 2, removeSize.width(), removeSize.height());
    right -= 12;
    const QSize revealSize(std::max(showApplicationInFinderButton->sizeHint().width(), 120), 32);
    right -= revealSize.width();
    showApplicationInFinderButton->setGeometry(right, (height - revealSize.height()) / 2, revealSize.width(),
                                               revealSize.height());
    // The recommendation button keeps its place whether shown or not, so
    // the summary beside it never moves, and nothing lies under it.
    right -= 10 + kAlertButtonSide;
    m_alertButton->setGeometry(right, (height - kAlertButtonSide) / 2, kAlertButtonSide, kAlertButtonSide);
    right -= 12;
    // Starts at y 1 so the strip never covers the separator line the view paints along the top.
    adsContainer->setGeometry(right - adsContainerWidth, 1, adsContainerWidth, height - 1);
    if (adsViewController) adsViewController->setGeometry(adsContainer->rect());
    const int labelLeft = 20;
    // Clamped at 0, so a very narrow bar gives an empty label rather than a negative width.
    const int labelWidth = std::max(0, right - adsContainerWidth - 12 - labelLeft);
    // The height comes from the width, so wrapped text stays vertically centred.
    const int labelHeight = m_statusLabel->heightForWidth(labelWidth);
    m_statusLabel->setGeometry(labelLeft, (height - labelHeight) / 2, labelWidth, labelHeight);
}

void BottomBarVC::updateRemoveButtonTitle() {
    if (removeButton) removeButton->setTitle(BottomBarLocalizable::remove());
}

void BottomBarVC::updateRemoveStatus() {
    // Before the view is built there are no widgets to fill.
    if (!m_view) return;
    const RemovalSummary& summary = *ShellServices::shared().removalSummary;
    const int64_t selectedApps = summary.countOfSelectedApps();
    const int64_t partlySelectedApps = summary.countOfPartlySelectedApps();
    const int64_t selectedItems = summary.countOfSelectedItems();
    const uint64_t totalSize = summary.totalSize();
    const bool allSizeKnown = summary.isAllSizeKnown();

    // If any application is only partly selected, the summary counts files; otherwise it counts
    // applications.
    std::string text = partlySelectedApps > 0 ? BottomBarLocalizable::filesSelectedCount(selectedItems)
                                              : BottomBarLocalizable::applicationsSelectedCount(selectedApps);
    // The size is added in bold only when it is non-zero and every size is known, so a partial
    // total is never shown.
    if (totalSize != 0 && allSizeKnown)
        text += " - <b>" + TagoraBridge::prepareString(convertToStringFromFileSize(totalSize)) + "</b>";
    m_statusText = text;
    m_statusLabel->setAttributedStringValue(TagoraBridgePredefined::bottomBarStatusLabel()->convertString(text));
    // With nothing selected and zero size, the label is hidden altogether.
    m_statusLabel->setVisible(!(totalSize == 0 && selectedItems == 0));
    layoutSubviews();

    ApplicationsContent* content = m_controller.get();
    if (showApplicationInFinderButton) {
        // Shown when there is no controller or the applications screen (0) is shown; enabled only
        // when a controller exists and has a selected application.
        showApplicationInFinderButton->setVisible(!content || content->screenState() == 0);
        showApplicationInFinderButton->setEnabled(content && content->hasSelectedApp());
    }
    // Removal is possible only when at least one item is selected.
    removeButton->setEnabled(selectedItems > 0);
}

void BottomBarVC::removeButtonPressed() {
    // The delegate is held weakly; once it is gone the press does nothing.
    if (auto* delegate = m_delegate.get()) delegate->bottomBarRemoveButtonPressed(this);
}

void BottomBarVC::showAppInFinderPressed() {
    if (auto* content = m_controller.get()) content->showInFinderSelectedApp();
}

void BottomBarVC::tryToShowRecommendationsAfterSomeDelay() {
    QPointer<BottomBarVC> self = this;
    // Deferred to a later turn of the main queue; the guarded pointer skips the call if the bar
    // was deleted meanwhile. The bar itself is the listener that receives any recommendation.
    platform::mainQueue().async([self] {
        if (self) ShellServices::shared().recommendations->tryToShowRecommendationWithListener(*self);
    });
}

void BottomBarVC::showAlertButtonForRecommendationTypeWithSomeInfo(int32_t type, const RecommendationInfo& info) {
    // While the button is visible, a newer recommendation is ignored and the stored type and info
    // stay. When the button has not been built yet, the offer is still stored.
    if (m_alertButton && !m_alertButton->isHidden()) return;
    m_recommType = type;
    m_recommInfo = info;
    m_hasRecommendation = true;
    // The button is the only way to the offer popup, so a due offer shows it.
    if (m_alertButton) m_alertButton->setVisible(true);
}

void BottomBarVC::alertButtonPressed() {
    if (!m_alertButton) return;
    // The popup takes the button's bottom-left corner in screen points, y upwards.
    const QRectF buttonOnScreen(m_alertButton->mapToGlobal(QPoint(0, 0)), QSizeF(m_alertButton->size()));
    // The popup takes macOS screen coordinates, so the Qt rectangle is converted and its top-left
    // taken.
    const QPointF origin = macScreenRectFromQt(buttonOnScreen).topLeft();
    auto& popup = WatcherOfferWC::sharedController();
    // The suggestion needs folders to add; without them the button stands for
    // the stored recommendation.
    if (shouldShowAddLocationSuggestion() && (!additionalLocations.empty() || !m_hasRecommendation)) {
        // A copy, so the completion adds the folders known at the time of the click even if later
        // scans replace the list.
        const std::vector<std::string> folders = additionalLocations;
        popup.showSuggestionToAddRunningAppFolderIntoLocationsAtPositionAppsCountCompletion(
            origin, int64_t(folders.size()), [folders](int64_t response) {
                // Only response 0 adds the folders; any other response leaves the locations
                // unchanged.
                if (response != 0) return;
                for (const auto& folder : folders) ScanLocationManager::shared().addUserLocation(folder);
            });
    } else {
        popup.showControllerAtPositionWithRecommTypeAndInfo(origin, m_recommType, m_recommInfo);
    }
}

void BottomBarVC::hideAlertButtonWithType(const platform::Notification& notification) {
    // A notification without user info hides the button whatever the type. With user info, a
    // missing type key counts as 0 and must equal the stored type.
    if (!notification.userInfo.empty()) {
        const int64_t* type = notification.get<int64_t>(kHideRecommendationWithTypeNotificationTypeKey);
        if ((type ? *type : 0) != m_recommType) return;
    }
    m_hasRecommendation = false;
    if (m_alertButton) m_alertButton->setVisible(false);
}

void BottomBarVC::locationManagerFoundLocations(const std::vector<std::string>& locations) {
    // Stored even when empty, so a later click sees that no folders remain. This method only shows
    // the button and never hides it.
    additionalLocations = locations;
    // Folders of running applications outside the locations are worth the
    // suggestion while the user wants it.
    if (m_alertButton && !locations.empty() && shouldShowAddLocationSuggestion()) m_alertButton->setVisible(true);
}

bool BottomBarVC::shouldShowAddLocationSuggestion() const {
    return UserDefaultsSettings::GetInstance().showSuggestionToAddRunningAppFolderIntoLocations()->value();
}

void BottomBarVC::updateAdsViewControllerViewVisibility() {
    if (!m_view) return;
    auto& promotions = *ShellServices::shared().promotions;
    // The advertisement view is created at most once while it is wanted, and deleted when it no
    // longer is.
    if (promotions.isNeedShowAdvertisement()) {
        if (!adsViewController) {
            // If the factory returns null, no view is kept and the width stays 0.
            if (QWidget* ads = promotions.createAdvertisementView()) {
                ads->setParent(adsContainer);
                ads->setGeometry(adsContainer->rect());
                ads->show();
                adsViewController = ads;
            }
        }
    } else if (adsViewController) {
        // Deleting through data() lets the guarded pointer become null; it is then cleared
        // explicitly as well.
        delete adsViewController.data();
        adsViewController = nullptr;
    }
    // The strip takes kAdsWidth (300) only while a view exists, so the summary gets the room back
    // otherwise.
    adsContainerWidth = adsViewController ? kAdsWidth : 0;
    layoutSubviews();
}
