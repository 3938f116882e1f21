#pragma once

#include <string>

#include <QPointer>
#include <functional>
#include <string_view>

#include "onboarding/OverlayView.h"

#include "ui-kit/AttributedLabel.h"

// The view of a tutorial slide: the overlay of OverlayView, one hole over
// each highlighted area among its direct subviews, and a one-line hint about
// the keyboard shortcut beside the applications list. The list's rectangle,
// stored under appsListViewKey(), only places that hint and is never cut.
class BrisqoBaseOverlayView : public OverlayView {
    Q_OBJECT
public:
    // The hint's distances: its top above the list's top edge, its left
    // edge right of the list's right edge, its right edge from the view's.
    static constexpr double kHintAboveList = 3;
    static constexpr double kHintRightOfList = 45;
    static constexpr double kHintTrailing = 100;

    explicit BrisqoBaseOverlayView(QWidget* parent = nullptr);

    static std::string_view appsListViewKey() { return "BrisqoBaseOverlayView::appsListViewKey"; }
    // The slides' hint line, naming the tutorial's key as this platform writes it.
    static std::string shortcutHintText();

    // Builds the hint label (hidden until the list's rectangle places it).
    virtual void awakeFromNib();

    AttributedLabel* shortcutTextField() const { return m_shortcutTextField; }
    // The label's constants: its top from the view's top, its left edge from the view's.
    double shortcutLabelTopConstraint() const { return m_top; }
    double shortcutLabelLeadingConstraint() const { return m_leading; }

    bool shouldHighlightRectForKey(const std::string& key) const override;
    void setRectForKey(const QRectF& rect, const std::string& key) override;

    // The slide's own placement of its texts and arrows, run after each
    // resize of the view and each change of its areas.
    void setLayoutHook(std::function<void()> hook) { m_layoutHook = std::move(hook); }
    void layoutSubviews();

protected:
    void drawRect(QImage& layer) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeShortcutLabel();

    QPointer<AttributedLabel> m_shortcutTextField;
    double m_top = 0, m_leading = 0;
    std::function<void()> m_layoutHook;
};
