/*
 * Slides the review panel's view to its shown or hidden position and keeps the lists beneath and
 * the toolbar's category switch in step. Showing and closing both go through slide, which sets the
 * view at its goal at once and plays the distance as a translation. m_isAnimating stays set until
 * the step's completion runs.
 */
#include "shell/SelectedFilesVCPresenterFromApp.h"

#include "platform/Dispatch.h"
#include "shell/ApplicationsVCInterface.h"
#include "shell/CategorySwitch.h"
#include "shell/ToolBarVC.h"
#include "ui-kit/AnimationManager.h"
#include "ui-kit/WidgetAnimations.h"

namespace {
constexpr std::string_view kSlideKey = "slide";
}

QWidget* SelectedFilesVCPresenterFromApp::panelView() const {
    // Null while no panel is set, which slide accepts: it then only runs done.
    return m_selectedFilesVC ? m_selectedFilesVC->view() : nullptr;
}

void SelectedFilesVCPresenterFromApp::setCategorySwitchHidden(bool hidden) const {
    ToolBarVC* toolBar = m_controller ? m_controller->toolBarVC() : nullptr;
    // Any missing link from controller to toolbar to switch leaves the switch as it is.
    if (!toolBar || !toolBar->m_switchVC) return;
    if (QWidget* view = toolBar->m_switchVC->view()) view->setHidden(hidden);
}

void SelectedFilesVCPresenterFromApp::slide(QWidget* view, QPoint to, double duration, std::function<void()> done) {
    if (!view || duration <= 0) {
        if (view) view->move(to);
        done();
        return;
    }
    // The view rests at its goal and plays the way there as a translation.
    const QPoint from = view->pos();
    // For a view at y -300 going to 0, the translation starts at -300 and runs to 0, so the view
    // appears to move down from where it was.
    view->move(to);
    WidgetAnimations::addAnimation(view,
                                   AnimationManager::translationFromToWithDuration(kAnimationKeyPathTranslationY,
                                                                                  double(from.y() - to.y()), 0, duration),
                                   kSlideKey);
    // m_alive dies with the presenter, so a timer firing after that skips done and the this it
    // captured.
    std::weak_ptr<bool> alive = m_alive;
    platform::mainQueue().after(duration, [alive, done = std::move(done)] {
        if (alive.lock()) done();
    });
}

void SelectedFilesVCPresenterFromApp::showAnimatedWithCompletion(bool animated, std::function<void(bool)> completion) {
    if (m_isAnimating) {
        if (completion) completion(false);
        return;
    }
    m_isAnimating = true;
    setCategorySwitchHidden(true);
    QWidget* view = panelView();
    if (view) {
        view->show();
        view->update();
        WidgetAnimations::setOpacity(view, 1);
    }
    // The completion checks this guard because the view may be destroyed during the slide.
    QPointer<QWidget> shown = view;
    slide(view, QPoint(0, 0), animated ? kSlideDuration : 0, [this, shown, completion = std::move(completion)] {
        m_isAnimating = false;
        if (shown) shown->update();
        // The lists beneath are hidden only once the panel covers them.
        if (m_viewToHide) m_viewToHide->hide();
        if (completion) completion(true);
    });
}

void SelectedFilesVCPresenterFromApp::processCloseActionWithCompletion(std::function<void()> completion) {
    m_isAnimating = true;
    // Shown before the slide so the lists are visible as the panel leaves.
    if (m_viewToHide) m_viewToHide->show();
    QWidget* view = panelView();
    QPointer<QWidget> shown = view;
    // A view 300 high ends at y -300, just above the visible area.
    const QPoint above(0, view ? -view->height() : 0);
    slide(view, above, kSlideDuration, [this, shown, completion = std::move(completion)] {
        m_isAnimating = false;
        if (shown) shown->hide();
        // The screen releases the panel and this presenter on its next turn.
        ApplicationsVCInterface* controller = m_controller;
        if (controller) controller->hideAndRemoveSelectedViewForced(true);
        setCategorySwitchHidden(false);
        if (completion) completion();
    });
}
