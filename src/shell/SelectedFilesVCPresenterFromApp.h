#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "shell/ReviewPanelInterfaces.h"

// Slides the review panel down over the applications screen and back up.
// The screen puts the panel's view into a clip view, just above its visible
// part; showing moves it to the clip view's top-left corner in 0.4 s (at
// once without animation) and then hides the lists beneath, closing shows
// the lists again, moves the panel back up and has the screen remove it. The
// toolbar's category switch is hidden while the panel shows. It holds
// nothing strongly: the screen owns the panel and the presenter.
class SelectedFilesVCPresenterFromApp : public SelectedFilesVCPresenterInterface {
public:
    static constexpr double kSlideDuration = double(0.4f);

    void setController(ApplicationsVCInterface* controller) override { m_controller = controller; }
    ApplicationsVCInterface* controller() const override { return m_controller; }
    void setViewToHide(QWidget* view) override { m_viewToHide = view; }
    QWidget* viewToHide() const { return m_viewToHide; }
    void setSelectedFilesVC(SelectedFilesVCInterface* panel) override { m_selectedFilesVC = panel; }
    SelectedFilesVCInterface* selectedFilesVC() const { return m_selectedFilesVC; }
    bool isAnimating() const { return m_isAnimating; }

    // A request while sliding gets false at once.
    void showAnimatedWithCompletion(bool animated, std::function<void(bool)> completion) override;
    void processCloseActionWithCompletion(std::function<void()> completion) override;
    bool isReadyToWork() const override { return !m_isAnimating; }

private:
    QWidget* panelView() const;
    void setCategorySwitchHidden(bool hidden) const;
    // Moves the view to `to` in `duration` seconds of the process clock and
    // then runs `done` (at once for no duration).
    void slide(QWidget* view, QPoint to, double duration, std::function<void()> done);

    ApplicationsVCInterface* m_controller = nullptr;
    QPointer<QWidget> m_viewToHide;
    SelectedFilesVCInterface* m_selectedFilesVC = nullptr;
    bool m_isAnimating = false;
    // Lets a slide that ends after the presenter went do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
