/*
 * Drives the single offer popup. It builds the widgets once, fills the title, subtitle and info
 * line for a recommendation or a folder suggestion, fades the window in and places it above a
 * point. completionBlock marks an offer waiting for an answer. Each exit path (Yes, No, the close
 * button, or the window losing focus) reaches completedWithResponse, which runs the completion at
 * most once. hideItself and the auto-close path both tell the RecommendationsManager so its wait
 * restarts, and m_visible and m_closing track the fades so that a popup still fading out can be
 * shown again.
 */
#include "recommendations/WatcherOfferWC.h"

#include <algorithm>
#include <cmath>

#include "catalogue/BaseAppItem.h"
#include "foundation/AppNotification.h"
#include "foundation/StringUtils.h"
#include "platform/Bundle.h"
#include "platform/RunningApplications.h"
#include "promotions/PromoManager.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/WatcherOfferWCLocalizable.h"
#include "ui-kit/AttributedLabel.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/PopupWindowSupport.h"

namespace {

// A raw pointer created on first use by sharedController and freed only by resetForTesting.
WatcherOfferWC*& sharedInstance() {
    static WatcherOfferWC* instance = nullptr;
    return instance;
}

// The name this program runs under, as the workspace shows it.
std::string ownLocalizedName() {
    auto bundle = platform::Bundle::mainBundle();
    return bundle ? platform::localizedApplicationName(*bundle) : std::string();
}

template <class T>
const T* infoValue(const RecommendationInfo& info, std::string_view key) {
    auto it = info.find(std::string(key));
    // Yields nullptr when the key is absent or the std::any holds another type; callers then fall
    // back to an empty list or 0.
    return it == info.end() ? nullptr : std::any_cast<T>(&it->second);
}

uint64_t wholeSecondsSince1970() {
    const double seconds = platform::toUnixSeconds(platform::now());
    // Drops the fraction and clamps pre-epoch times to 0: 1000.9 gives 1000.
    return seconds > 0 ? uint64_t(std::floor(seconds)) : 0;
}

}  // namespace

WatcherOfferWC& WatcherOfferWC::sharedController() {
    auto*& instance = sharedInstance();
    if (!instance) instance = new WatcherOfferWC;
    return *instance;
}

void WatcherOfferWC::resetForTesting() {
    delete sharedInstance();
    sharedInstance() = nullptr;
}

WatcherOfferWC::WatcherOfferWC() { windowDidLoad(); }

WatcherOfferWC::~WatcherOfferWC() {
    // The delegate is detached before deletion so the window's delayed dismissal call cannot reach
    // this controller. If the QPointer is already null, the delete does nothing.
    if (m_fade) m_fade->cancel();
    if (m_window) m_window->setWatcherOfferWindowDelegate(nullptr);
    delete m_window.data();
}

void WatcherOfferWC::windowDidLoad() {
    m_window = new WatcherOfferWindow;
    m_contentView = new PopupBackgroundView(m_window);
    m_contentView->setObjectName(QStringLiteral("WatcherOfferContentView"));
    m_closeButton = new ClassicButton(m_contentView);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setFixedSize(16, 16);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setImage(imageNamed("btn_close_search"));

    m_titleLabel = new AttributedLabel(m_contentView);
    m_titleLabel->setObjectName(QStringLiteral("m_titleLabel"));
    m_subtitleLabel = new AttributedLabel(m_contentView);
    m_subtitleLabel->setObjectName(QStringLiteral("m_subtitleLabel"));
    m_infoLabel = new AttributedLabel(m_contentView);
    m_infoLabel->setObjectName(QStringLiteral("m_infoLabel"));
    noButton_ = new WatcherOfferNoCustomButton(m_contentView);
    noButton_->setObjectName(QStringLiteral("noButton"));
    yesButton_ = new WatcherOfferYesCustomButton(m_contentView);
    yesButton_->setObjectName(QStringLiteral("yesButton"));
    noButton_->awakeFromNib();
    yesButton_->awakeFromNib();
    const auto def = TagoraBridge::DefaultTag();
    m_tagora.setDefaultParagraphStyleWithAlignmentForTag(0, def);
    m_tagora.setFontForTag(openSansWithSize(13), def);
    m_tagora.setForegroundColorForTag(commonTextColor(), def);
    m_tagora.setFontForTag(openSansSemiboldWithSize(13), "b");
    noButton_->setTitle(WatcherOfferWCLocalizable::noButtonTitle());
    yesButton_->setTitle(WatcherOfferWCLocalizable::yesButtonTitle());
    m_window->setWatcherOfferWindowDelegate(this);

    connect(yesButton_, &QAbstractButton::clicked, this, [this] { yesButtonPressed(); });
    connect(noButton_, &QAbstractButton::clicked, this, [this] { noButtonPressed(); });
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { closeButtonPressed(); });
    // Lays the popup out once with the info line hidden, before any text is set.
    displayInfoText({});
}

void WatcherOfferWC::showControllerAtPositionWithRecommTypeAndInfo(QPointF position, int32_t type,
                                                                   const RecommendationInfo& info) {
    if (completionBlock) {
        // A second request while one waits for its answer only dismisses it.
        hideItself();
        // The pending completion gets 3; the new request is dropped, not shown.
        completedWithResponse(3);
        return;
    }
    // Fades in first; the texts and completion follow, and placeAtPosition lays out with them so
    // the window moves at its final size.
    showControllerAtPosition();
    auto& settings = UserDefaultsSettings::GetInstance();
    switch (type) {
    case 0:
        // Offered once, whatever the answer.
        settings.setShowMonitorTrashFolderAlertButton(false);
        setPlainTexts(WatcherOfferWCLocalizable::recommTypeOneTitle(),
                      WatcherOfferWCLocalizable::recommTypeOneDescriptionWithAppName(ownLocalizedName()));
        displayInfoText(WatcherOfferWCLocalizable::infoLabelText());
        // Only Yes (0) turns monitoring on; the button setting is already off whatever the answer.
        completionBlock = [](int64_t response) {
            if (response == 0) UserDefaultsSettings::GetInstance().setMonitorTrashFolder(true);
        };
        break;
    case 1: {
        // Stored when shown, whatever the answer. The manager's check two waits a day from this
        // value, and check three waits from the one stored for type 2.
        settings.setLastRecommendationTwoDate(wholeSecondsSince1970());
        static const std::vector<std::shared_ptr<BaseAppItem>> kNone;
        const auto* entries = infoValue<std::vector<std::shared_ptr<BaseAppItem>>>(info, kRecommendationAppItemsInTrashKey);
        // A missing or mistyped list reads as empty, giving a count of 0 and the default name.
        if (!entries) entries = &kNone;
        const auto* total = infoValue<uint64_t>(info, kRecommendationTotalSizeKey);
        // One application per entry: their executables, being in the Trash,
        // were dropped from the entries when the recommendation was checked.
        const int64_t count = int64_t(entries->size());
        const std::string name = !entries->empty() && entries->front() ? entries->front()->displayName()
                                                                         : WatcherOfferWCLocalizable::defaultAppName();
        setStyledTitle(WatcherOfferWCLocalizable::recommTypeTwoTitleWithAppNameNumberOfApps(TagoraBridge::prepareString(name), count));
        setStyledSubtitle(WatcherOfferWCLocalizable::recommTypeTwoDescriptionWithAppNameSizeNumberOfApps(
            TagoraBridge::prepareString(PromoManager::getAppName()),
            TagoraBridge::prepareString(convertToStringFromFileSize(total ? *total : 0)), count));
        displayInfoText({});
        // info is captured by value, so Yes posts the entries and total that were shown.
        completionBlock = [info](int64_t response) {
            if (response == 0)
                platform::NotificationCenter::defaultCenter().post(std::string(kRemoveAppsInTrashNotificationName),
                                                                   nullptr, info);
        };
        break;
    }
    case 2: {
        settings.setLastRecommendationThreeDate(wholeSecondsSince1970());
        const auto* size = infoValue<uint64_t>(info, kRecommendationLeftoversSizeKey);
        setStyledTitle(WatcherOfferWCLocalizable::recommTypeThreeTitleWithSize(
            TagoraBridge::prepareString(convertToStringFromFileSize(size ? *size : 0))));
        // Set as plain text with the default style and not parsed for tags, yet still recorded in
        // m_subtitleText.
        m_subtitleText = WatcherOfferWCLocalizable::recommTypeThreeDescription();
        m_subtitleLabel->setAttributedStringValue(
            AttributedString::fromUtf8(m_subtitleText, m_tagora.defaultStyle().attributes));
        displayInfoText({});
        completionBlock = [](int64_t response) {
            if (response == 0) AppNotification::CreateNotificationWithName(kShowAndSelectLeftoversNotificationName);
        };
        break;
    }
    // Any other type fades the popup in and places it with its previous texts and no completion.
    default:
        break;
    }
    placeAtPosition(position);
}

void WatcherOfferWC::showSuggestionToAddRunningAppFolderIntoLocationsAtPositionAppsCountCompletion(
    QPointF position, int64_t appsCount, Completion completion) {
    if (completionBlock) {
        // Both callers get 3 here: the new caller at once, then the pending one. The new request
        // is not shown.
        if (completion) completion(3);
        hideItself();
        completedWithResponse(3);
        return;
    }
    // A null completion leaves nothing pending, so the next request shows normally.
    completionBlock = std::move(completion);
    showControllerAtPosition();
    setPlainTexts(WatcherOfferWCLocalizable::suggestionToAddRunningAppFolderIntoLocationsTitleWithAppNameAppsCount(
                      ownLocalizedName(), appsCount),
                  WatcherOfferWCLocalizable::suggestionToAddRunningAppFolderIntoLocationsDescription());
    displayInfoText({});
    placeAtPosition(position);
}

void WatcherOfferWC::setPlainTexts(const std::string& title, const std::string& subtitle) {
    m_titleText = title;
    m_subtitleText = subtitle;
    const TextAttributes& attributes = m_tagora.defaultStyle().attributes;
    m_titleLabel->setAttributedStringValue(AttributedString::fromUtf8(title, attributes));
    m_subtitleLabel->setAttributedStringValue(AttributedString::fromUtf8(subtitle, attributes));
}

void WatcherOfferWC::setStyledTitle(const std::string& taggedTitle) {
    m_titleText = taggedTitle;
    m_titleLabel->setAttributedStringValue(m_tagora.convertString(taggedTitle));
}

void WatcherOfferWC::setStyledSubtitle(const std::string& taggedSubtitle) {
    m_subtitleText = taggedSubtitle;
    m_subtitleLabel->setAttributedStringValue(m_tagora.convertString(taggedSubtitle));
}

void WatcherOfferWC::yesButtonPressed() {
    // Hiding comes before the completion. A completion that shows the popup again is then revived
    // by showControllerAtPosition rather than faded out by this hide.
    hideItself();
    completedWithResponse(0);
}

void WatcherOfferWC::noButtonPressed() {
    hideItself();
    completedWithResponse(1);
}

void WatcherOfferWC::closeButtonPressed() {
    hideItself();
    completedWithResponse(2);
}

void WatcherOfferWC::completedWithResponse(int64_t response) {
    // Dropping every response after the first is what limits each completion to one run.
    if (!completionBlock) return;
    // Cleared first: the completion may show the popup again.
    Completion completion = std::move(completionBlock);
    // A moved-from std::function is valid but unspecified, so it is emptied explicitly.
    completionBlock = nullptr;
    completion(response);
}

void WatcherOfferWC::hideItself() {
    // Restarts the manager's 120 s wait from now, whatever the answer.
    RecommendationsManager::sharedManager()->someRecommendationProcessed();
    AppNotification::CreateHideRecommendationWithTypeNotification(std::nullopt);
    if (!m_window) return;
    m_closing = true;
    // While this flag is set, the window ignores its own deactivation, so the fade-out does not
    // also start the auto-close path.
    m_window->setClosingByController(true);
    QPointer<WatcherOfferWC> self = this;
    // self guards against the controller being deleted, for example by resetForTesting, before the
    // fade ends.
    fadeOutPopupWindow(m_window, m_fade, kFadeOutSeconds, [self] {
        if (!self) return;
        self->m_closing = false;
        self->m_visible = false;
        if (self->m_window) self->m_window->setClosingByController(false);
    });
}

void WatcherOfferWC::watcherOfferWindowShouldBeClosedAutomatically(WatcherOfferWindow*) {
    RecommendationsManager::sharedManager()->someRecommendationProcessed();
    AppNotification::CreateHideRecommendationWithTypeNotification(std::nullopt);
    // The window already closed itself, so there is no fade-out.
    m_visible = false;
    completedWithResponse(3);
}

void WatcherOfferWC::showControllerAtPosition() {
    // A popup that is up and not fading out is left as it is.
    if (m_visible && !m_closing) return;
    if (!m_window) return;
    // A popup still fading out is brought back rather than left to close
    // under the new request.
    m_closing = false;
    m_window->setClosingByController(false);
    m_visible = true;
    fadeInPopupWindow(m_window, m_fade, kFadeInSeconds);
}

void WatcherOfferWC::displayInfoText(const std::string& text) {
    m_infoLabel->setAttributedStringValue(AttributedString::fromUtf8(text, m_tagora.defaultStyle().attributes));
    const bool empty = text.empty();
    m_infoLabel->setVisible(!empty);
    m_yesToInfoLabel = !empty;
    m_yesToSuperView = empty;
    layoutContent();
}

void WatcherOfferWC::layoutContent() {
    // With kWidth 380 and kMargin 20, the text is 340 wide and the title 332, leaving room for the
    // 16-point close button at x 356. For a 20-high title, a 40-high subtitle and no info line:
    // the title sits at y 18, the subtitle at 46, the buttons at 102, and the height is 102 + 28 +
    // 19 = 149.
    const int inner = kWidth - 2 * kMargin;
    int y = 18;
    // The close button sits in the top-right corner, beside the title.
    m_closeButton->move(kWidth - 8 - m_closeButton->width(), 8);
    const int titleWidth = inner - 8;
    const int titleHeight = m_titleLabel->heightForWidth(titleWidth);
    m_titleLabel->setGeometry(kMargin, y, titleWidth, titleHeight);
    y += titleHeight + 8;
    const int subtitleHeight = m_subtitleLabel->heightForWidth(inner);
    m_subtitleLabel->setGeometry(kMargin, y, inner, subtitleHeight);
    y += subtitleHeight + 16;
    // Buttons are at least 80 wide and right-aligned, with No 10 to the left of Yes. With both at
    // 80, Yes sits at x 280 and No at x 190.
    const int yesWidth = std::max(yesButton_->sizeHint().width(), 80);
    const int noWidth = std::max(noButton_->sizeHint().width(), 80);
    yesButton_->setGeometry(kWidth - kMargin - yesWidth, y, yesWidth, kButtonHeight);
    noButton_->setGeometry(kWidth - kMargin - yesWidth - 10 - noWidth, y, noWidth, kButtonHeight);
    y += kButtonHeight;
    if (m_yesToInfoLabel) {
        y += kYesBottomMarginToInfoLabel;
        const int infoHeight = m_infoLabel->heightForWidth(inner);
        m_infoLabel->setGeometry(kMargin, y, inner, infoHeight);
        y += infoHeight + kInfoBottomMargin;
    } else {
        y += kYesBottomMarginToSuperView;
    }
    m_contentView->setGeometry(0, 0, kWidth, y);
    m_window->setFixedSize(kWidth, y);
}

void WatcherOfferWC::placeAtPosition(QPointF position) {
    if (!m_window) return;
    layoutContent();
    const QSizeF size = m_window->size();
    // The point shifts by the offsets into a macOS-coordinate frame: (500, 300) gives a
    // bottom-left corner at (490, 335), which is then converted to Qt screen pixels for the move.
    const QRectF macFrame(position.x() + kOffsetX, position.y() + kOffsetY, size.width(), size.height());
    m_window->move(pixelRectFromQt(qtScreenRectFromMac(macFrame)).topLeft());
}
