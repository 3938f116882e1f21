#pragma once

#include <QPointer>
#include <optional>
#include <string>

#include "onboarding/BrisqoBaseOverlayView.h"
#include "onboarding/HightlightRectangleOverlayView.h"
#include "onboarding/OverlayVC.h"

class QWidget;

// The base of the tutorial's slides. A slide's layout is built in code by
// buildLayout() (its "layout file", named after its class); the concrete
// slide's constructor loads it with loadFromNibNamed(), after which its
// views exist and awakeFromNib() has run. Each time the slide is shown and
// each time the window is resized, the rectangles are cleared, the list's
// rectangle is recorded (it places the shortcut hint) and the slide places
// its highlight areas over the controls it explains.
class BrisqoBaseOverlayVC : public OverlayVC {
public:
    BrisqoBaseOverlayVC() = default;
    ~BrisqoBaseOverlayVC() override;

    // The applications list, held weakly; set by the slide's owner.
    QWidget* appsListView() const { return m_appsListView; }
    void setAppsListView(QWidget* view) { m_appsListView = view; }

    // The layout of that name, or with none the one named after the slide's
    // class; a name without a layout loads nothing.
    void loadFromNibNamed(const std::optional<std::string>& name = std::nullopt);
    // The name of the slide's own layout.
    virtual std::string nibName() const = 0;

    // The slide's view from its layout (what _viewFactoryMethod answers).
    BrisqoBaseOverlayView* overlayView() const { return m_overlayView; }

protected:
    // Makes the slide's overlay view (setOverlayView) and its subviews.
    virtual void buildLayout() = 0;
    // Runs once the layout is built and its views have woken.
    virtual void awakeFromNib() {}
    void setOverlayView(BrisqoBaseOverlayView* view) { m_overlayView = view; }
    // The layout's overlay view, named, made the slide's view.
    BrisqoBaseOverlayView* makeOverlayView(const char* name);
    // An area of the slide's view pinned by left, bottom, width and height,
    // at the layout's first frame until the slide places it.
    template <class Area = HightlightRectangleOverlayView>
    Area* makeArea(const char* name) {
        auto* area = new Area(m_overlayView);
        area->setObjectName(QString::fromLatin1(name));
        area->setLayoutFrame(kInitialAreaFrame, FrameSettableOverlayView::PinAll);
        return area;
    }
    static constexpr QRectF kInitialAreaFrame{20, 20, 100, 30};

    OverlayView* _viewFactoryMethod() override { return m_overlayView; }
    void _resetOverlayKeyFrames() override;
    void keyFramesDidChange() override;

private:
    QPointer<QWidget> m_appsListView;
    QPointer<BrisqoBaseOverlayView> m_overlayView;
};
