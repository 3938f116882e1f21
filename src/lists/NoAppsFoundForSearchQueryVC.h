#pragma once

#include <QObject>
#include <QPointer>
#include <string_view>

#include "shell/WeakDelegate.h"

#include <QLabel>
class QWidget;
class RightPanelOwner;

// The right-hand panel when a search found nothing: a picture, a text that
// quotes the search, a hint to clear the search field and an arrow that
// bounces towards the field. The arrow bounces only the first time for its
// kind of list (applications, remains), across launches.
class NoAppsFoundForSearchQueryVC : public QObject {
    Q_OBJECT
public:
    static constexpr std::string_view kBouncingAnimationKey = "Jumping";
    static constexpr double kBounceDistance = 50;

    NoAppsFoundForSearchQueryVC();
    ~NoAppsFoundForSearchQueryVC() override;

    // Built on first use.
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }

    // Held weakly; without one nothing is refreshed.
    void setController(RightPanelOwner* controller) { m_controller.set(controller); }
    RightPanelOwner* controller() const { return m_controller.get(); }

    // The texts from the list's search; the first refresh of this view may
    // start the bounce. Nothing before the view is loaded.
    void updateContent();
    bool animationWasAdded() const { return m_animationWasAdded; }

    QLabel* appImage() const { return m_appImage; }
    QLabel* textLabel() const { return m_textLabel; }
    QLabel* clearSearchQueryLabel() const { return m_clearSearchQueryLabel; }
    QWidget* arrowImage() const { return m_arrowImage; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void layoutSubviews();

    QPointer<QWidget> m_view;
    QPointer<QLabel> m_appImage;
    QPointer<QLabel> m_textLabel;
    QPointer<QLabel> m_clearSearchQueryLabel;
    QPointer<QWidget> m_arrowImage;
    bool m_animationWasAdded = false;
    WeakDelegate<RightPanelOwner> m_controller;
};
