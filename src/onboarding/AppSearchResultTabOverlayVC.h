#pragma once

#include <QPointer>
#include <functional>

#include "onboarding/ArrowContainerView.h"
#include "onboarding/BrisqoBaseOverlayVC.h"
#include "onboarding/FrameSettableOverlayView.h"
#include "onboarding/HightlightRectangleOverlayView.h"
#include "onboarding/SlideTextField.h"

// The slide over the right-hand panel and the bottom bar's remove button:
// the panel stays dimmed under its texts (selecting unneeded service files),
// the button gets a hole and a text with an arrow pointing down at it.
class AppSearchResultTabOverlayVC : public BrisqoBaseOverlayVC {
public:
    AppSearchResultTabOverlayVC();
    std::string nibName() const override { return "AppSearchResultTabOverlayVC"; }

    QWidget* rightPanelView() const { return m_rightPanelView; }
    void setRightPanelView(QWidget* view) { m_rightPanelView = view; }
    QWidget* removeButton() const { return m_removeButton; }
    void setRemoveButton(QWidget* view) { m_removeButton = view; }
    // Run before the slide shows: it puts an application's service files
    // into the panel, which otherwise may show the overall information the
    // slide's texts do not describe.
    std::function<void()> showSelectedAppFilesBlock;

    void showOverlayOnViewAnimated(QWidget* host, bool animated) override;

    SlideTextField* selectUnneededField() const { return m_selectUnneededField; }
    SlideTextField* removeTitleLabel() const { return m_removeTitleLabel; }
    SlideTextField* serviceFilesListTitle() const { return m_serviceFilesListTitle; }
    HightlightRectangleOverlayView* removeButtonHightlightArea() const { return m_removeButtonHightlightArea; }
    FrameSettableOverlayView* rightPanelArea() const { return m_rightPanelArea; }

protected:
    void buildLayout() override;
    void awakeFromNib() override;
    void _resetOverlayKeyFrames() override;

private:
    void layoutTexts();

    QPointer<QWidget> m_rightPanelView, m_removeButton;
    QPointer<SlideTextField> m_selectUnneededField, m_removeTitleLabel, m_serviceFilesListTitle;
    QPointer<HightlightRectangleOverlayView> m_removeButtonHightlightArea;
    QPointer<FrameSettableOverlayView> m_rightPanelArea;
    QPointer<ArrowContainerView> m_removeArrow;
};
