#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Dispatch.h"
#include "recommendations/RecommendationsManager.h"
#include "recommendations/WatcherOfferWindow.h"
#include "ui-kit/TagoraBridge.h"

class AttributedLabel;
class CustomButton;
class ClassicButton;
class QWidget;

// The offer popup of the recommendations: a title, a subtitle, an optional
// info line under Yes and No, and a close button, above the point it is
// shown at. It offers one recommendation (types 0, 1, 2 as the
// RecommendationsManager hands them out) or the suggestion to add the folder
// of a running application to the scan locations. Its completion takes one
// response: 0 Yes, 1 No, 2 the close button, 3 dismissed without an answer
// (the popup lost the focus, or another request to show it came while it
// waited for an answer); it runs at most once. Texts are laid out at once, so
// the window is placed with its final size.
//
// Positions are screen points in macOS coordinates (origin bottom-left of the
// primary screen, y upwards); the window's bottom-left corner goes 10 points
// left of and 35 points above the point.
//
// Main thread only.
class WatcherOfferWC : public QObject, public WatcherOfferWindowDelegate {
    Q_OBJECT
public:
    static constexpr double kFadeInSeconds = 0.3;
    static constexpr double kFadeOutSeconds = 0.2;
    static constexpr double kOffsetX = -10;
    static constexpr double kOffsetY = 35;
    static constexpr int kWidth = 380;
    static constexpr int kMargin = 20;
    static constexpr int kButtonHeight = 28;
    // The Yes button's distance to the info line, or to the bottom edge when
    // there is no info line.
    static constexpr int kYesBottomMarginToInfoLabel = 12;
    static constexpr int kYesBottomMarginToSuperView = 19;
    static constexpr int kInfoBottomMargin = 14;

    using Completion = std::function<void(int64_t response)>;

    static WatcherOfferWC& sharedController();
    // Tests: a new popup on next use.
    static void resetForTesting();

    void showControllerAtPositionWithRecommTypeAndInfo(QPointF position, int32_t type, const RecommendationInfo& info);
    void showSuggestionToAddRunningAppFolderIntoLocationsAtPositionAppsCountCompletion(QPointF position,
                                                                                       int64_t appsCount,
                                                                                       Completion completion);

    void yesButtonPressed();
    void noButtonPressed();
    void closeButtonPressed();
    void hideItself();
    void completedWithResponse(int64_t response);
    void displayInfoText(const std::string& text);
    // Fades the window in unless it is already up.
    void showControllerAtPosition();
    void watcherOfferWindowShouldBeClosedAutomatically(WatcherOfferWindow* window) override;

    WatcherOfferWindow* window() const { return m_window; }
    AttributedLabel* titleLabel() const { return m_titleLabel; }
    AttributedLabel* subtitleLabel() const { return m_subtitleLabel; }
    AttributedLabel* infoLabel() const { return m_infoLabel; }
    CustomButton* yesButton() const { return yesButton_; }
    CustomButton* noButton() const { return noButton_; }
    ClassicButton* closeButton() const { return m_closeButton; }
    const TagoraBridge& tagora() const { return m_tagora; }
    bool visible() const { return m_visible; }
    bool hasCompletion() const { return static_cast<bool>(completionBlock); }
    bool buttonYesBottomMarginToInfoLabelActive() const { return m_yesToInfoLabel; }
    bool buttonYesBottomMarginToSuperViewActive() const { return m_yesToSuperView; }
    // The tagged texts last put into the title and subtitle (plain ones as written).
    const std::string& titleText() const { return m_titleText; }
    const std::string& subtitleText() const { return m_subtitleText; }

private:
    WatcherOfferWC();
    ~WatcherOfferWC() override;
    void windowDidLoad();
    void setPlainTexts(const std::string& title, const std::string& subtitle);
    void setStyledTitle(const std::string& taggedTitle);
    void setStyledSubtitle(const std::string& taggedSubtitle);
    void layoutContent();
    void placeAtPosition(QPointF position);

    QPointer<WatcherOfferWindow> m_window;
    QWidget* m_contentView = nullptr;
    AttributedLabel* m_titleLabel = nullptr;
    AttributedLabel* m_subtitleLabel = nullptr;
    AttributedLabel* m_infoLabel = nullptr;
    CustomButton* noButton_ = nullptr;
    CustomButton* yesButton_ = nullptr;
    ClassicButton* m_closeButton = nullptr;
    TagoraBridge m_tagora;
    bool m_visible = false;
    bool m_closing = false;
    Completion completionBlock;
    bool m_yesToInfoLabel = false;
    bool m_yesToSuperView = true;
    std::string m_titleText;
    std::string m_subtitleText;
    platform::CancelToken m_fade;
};
