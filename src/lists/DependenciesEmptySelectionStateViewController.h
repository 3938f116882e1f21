#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string_view>

#include "lists/GIFAnimation.h"
#include "shell/WeakDelegate.h"

#include <QLabel>
class QWidget;
class RightPanelOwner;

// The right-hand panel when nothing is selected: a picture, a pointer that
// nudges towards the list, and a text asking to pick an item on the left.
// The pointer moves only the first time the view appears for a kind of list
// (applications, remains), across launches; afterwards it stands still.
class DependenciesEmptySelectionStateViewController : public QObject {
    Q_OBJECT
public:
    static constexpr std::string_view kAnimationName = "Comp-1_2";

    DependenciesEmptySelectionStateViewController();
    ~DependenciesEmptySelectionStateViewController() override;

    // Built on first use.
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }

    // Held weakly; without one the text stays as it is.
    void setController(RightPanelOwner* controller) { m_controller.set(controller); }
    RightPanelOwner* controller() const { return m_controller.get(); }

    // The text from the list; nothing before the view is loaded.
    void updateContent();
    // BouncingArrow::SelectRemains on the remains list, else SelectApplication.
    uint64_t bouncingArrowType() const;
    bool shouldShowAnimation() const { return m_shouldShowAnimation; }

    void setBackingScaleFactorProvider(std::function<double()> provider) { m_backingScale = std::move(provider); }
    void backingPropertiesDidChange() { reloadAnimation(); }

    QLabel* appImage() const { return m_appImage; }
    QLabel* textLabel() const { return m_textLabel; }
    AnimatedImageView* gifView() const { return m_gifView; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void viewDidAppear();
    void viewDidDisappear();
    void reloadAnimation();
    void layoutSubviews();

    QPointer<QWidget> m_view;
    QPointer<QLabel> m_appImage;
    QPointer<QLabel> m_textLabel;
    QPointer<AnimatedImageView> m_gifView;
    QPointer<QWidget> m_observedWindow;
    bool m_shouldShowAnimation = false;
    std::function<double()> m_backingScale;
    WeakDelegate<RightPanelOwner> m_controller;
};
