#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "shell/ApplicationsContent.h"
#include "shell/ShellServices.h"
#include "shell/WeakDelegate.h"
#include "ui-kit/NSViewWindowDraggable.h"

class AttributedLabel;
class BlinkingButton;
class CustomButton;
class BottomBarVC;

// The bar's background: a separator line along the top over the bar colour;
// a press on it never moves the window.
class BottomBarView : public NSViewWindowNotDraggable {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    explicit BottomBarView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class BottomBarDelegate {
public:
    virtual ~BottomBarDelegate() = default;
    virtual void bottomBarRemoveButtonPressed(BottomBarVC* bottomBar) = 0;
};

// The strip at the bottom of the main window: the selection summary, the
// remove and show-in-Finder buttons and the advertisement strip. It is also
// the listener through which recommendations and running applications'
// folders reach the main window.
class BottomBarVC : public QObject, public RecommendationListener, public ScanLocationManagerListener {
    Q_OBJECT
public:
    static constexpr int kAdsWidth = 300;
    static constexpr int kAlertButtonSide = 30;

    BottomBarVC();
    ~BottomBarVC() override;

    // Loads the view on first use.
    BottomBarView* view();

    AttributedLabel* m_statusLabel = nullptr;
    CustomButton* removeButton = nullptr;
    CustomButton* showApplicationInFinderButton = nullptr;
    BlinkingButton* m_alertButton = nullptr;
    int32_t m_recommType = 0;
    RecommendationInfo m_recommInfo;
    bool m_hasRecommendation = false;  // a stored offer the button stands for
    QWidget* adsContainer = nullptr;
    int adsContainerWidth = 0;
    QPointer<QWidget> adsViewController;
    std::vector<std::string> additionalLocations;

    BottomBarDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(BottomBarDelegate* delegate) { m_delegate.set(delegate); }
    ApplicationsContent* controller() const { return m_controller.get(); }
    void setController(ApplicationsContent* controller) { m_controller.set(controller); }

    // The status text as tagged text, as last built.
    const std::string& statusText() const { return m_statusText; }

    void updateRemoveStatus();
    void updateRemoveButtonTitle();
    void removeButtonPressed();
    void showAppInFinderPressed();
    CustomButton* getRemoveButtonForOverlay() const { return removeButton; }
    void tryToShowRecommendationsAfterSomeDelay();
    void showAlertButtonForRecommendationTypeWithSomeInfo(int32_t type, const RecommendationInfo& info) override;
    // The recommendation button's action: the offer popup above the button,
    // with the suggestion to add the running applications' folders when the
    // user allows it, else with the stored recommendation.
    void alertButtonPressed();
    void hideAlertButtonWithType(const platform::Notification& notification);
    void locationManagerFoundLocations(const std::vector<std::string>& locations) override;
    // Whether the bar may suggest adding a running application's folder to
    // the scan locations (the user's setting).
    bool shouldShowAddLocationSuggestion() const;
    void updateAdsViewControllerViewVisibility();
    void onAdsDataChanged() { updateAdsViewControllerViewVisibility(); }
    void selectionChanged() { updateRemoveStatus(); }
    void onContainerDataChanged() { updateRemoveStatus(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void layoutSubviews();

    QPointer<BottomBarView> m_view;
    WeakDelegate<BottomBarDelegate> m_delegate;
    WeakDelegate<ApplicationsContent> m_controller;
    std::string m_statusText;
    std::vector<platform::ObserverToken> m_observers;
    bool m_listening = false;
};
