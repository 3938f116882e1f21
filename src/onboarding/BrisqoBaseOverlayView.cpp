/*
 * Builds the slide view's shortcut hint and keeps it beside the applications list. When the list's
 * rectangle arrives through setRectForKey, the hint's top and left are derived from it and the
 * label is shown; an empty rectangle hides it. layoutSubviews lays out the frame-settable areas,
 * places the hint, then runs the slide's hook, and drawRect cuts a hole over each highlighted
 * area.
 */
#include "onboarding/BrisqoBaseOverlayView.h"

#include <QKeySequence>
#include <QResizeEvent>

#include "onboarding/HightlightRectangleOverlayView.h"
#include "shell/OnboardingInterfaces.h"
#include "strings/OverlayLocalizable.h"
#include "ui-kit/AttributedLabel.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/TagoraBridge.h"

namespace {

// The hint's style, shared by every slide of the process.
const TagoraBridge& hintStyle() {
    // Built once on the first call and shared afterwards. The whole text gets white 15-point
    // Helvetica Neue truncated at the tail, and text tagged b gets 17-point medium.
    static const TagoraBridge style = [] {
        TagoraBridge bridge;
        const auto whole = TagoraBridge::DefaultTag();
        bridge.setFontForTag(FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeue, 15), whole);
        bridge.setForegroundColorForTag(Color::white(), whole);
        ParagraphStyle paragraph;
        paragraph.lineBreakMode = LineBreakMode::byTruncatingTail;
        paragraph.alignment = TextAlignment::left;
        bridge.setParagraphStyleForTag(paragraph, whole);
        bridge.setFontForTag(FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeueMedium, 17), "b");
        return bridge;
    }();
    return style;
}

}  // namespace

std::string BrisqoBaseOverlayView::shortcutHintText() {
    // The table names the Mac's Command key; the hint names the key that
    // opens the tutorial here, as the menu shows it.
    std::string text = OverlayLocalizable::cmdShortcut();
    const std::string native =
        QKeySequence(kTutorialShortcut).toString(QKeySequence::NativeText).toStdString();
    // Each search resumes just past the inserted native text, so native text that itself contains
    // a pattern is not replaced again.
    for (const std::string mac : {"CMD+/", "Cmd+/", "⌘/"})
        for (size_t at = text.find(mac); at != std::string::npos; at = text.find(mac, at + native.size()))
            text.replace(at, mac.size(), native);
    return text;
}

BrisqoBaseOverlayView::BrisqoBaseOverlayView(QWidget* parent) : OverlayView(parent) {}

void BrisqoBaseOverlayView::awakeFromNib() {
    auto* label = new AttributedLabel(this);
    label->setObjectName(QStringLiteral("shortcutTextField"));
    label->setAttributedStringValue(hintStyle().convertString(shortcutHintText()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    m_shortcutTextField = label;
    // Until the list's rectangle arrives, the hint stays hidden at top 0 and left 10.
    m_top = 0;
    m_leading = 10;
    placeShortcutLabel();
}

bool BrisqoBaseOverlayView::shouldHighlightRectForKey(const std::string& key) const {
    // The list's rectangle is stored, but it is never cut out of the overlay.
    return key != appsListViewKey() && OverlayView::shouldHighlightRectForKey(key);
}

void BrisqoBaseOverlayView::setRectForKey(const QRectF& rect, const std::string& key) {
    OverlayView::setRectForKey(rect, key);
    // Only the list's key moves the hint, and only once the label exists. The rectangle is read
    // back from what the base stored.
    if (key != appsListViewKey() || !m_shortcutTextField) return;
    const QRectF r = rectForKey(key);
    if (r.isEmpty() || r.isNull()) {
        m_shortcutTextField->hide();
        return;
    }
    // The rectangle's y runs upwards, so y + height is the list's top edge. View height 600 and a
    // list at x 0, y 100, width 200, height 400 give top 600 - 500 - 3 = 97 and left 200 + 45 =
    // 245.
    m_top = height() - (r.y() + r.height()) - kHintAboveList;
    m_leading = r.x() + r.width() + kHintRightOfList;
    placeShortcutLabel();
    m_shortcutTextField->show();
}

void BrisqoBaseOverlayView::placeShortcutLabel() {
    if (!m_shortcutTextField) return;
    // The label runs from its left edge to 100 short of the view's right edge: width 800 with left
    // 245 gives 455, and a negative result becomes 0.
    const int width = std::max(0, int(this->width() - kHintTrailing - m_leading));
    const int height = m_shortcutTextField->sizeHint().height();
    m_shortcutTextField->setGeometry(int(std::lround(m_leading)), int(std::lround(m_top)), width, height);
}

void BrisqoBaseOverlayView::layoutSubviews() {
    // Only direct children are laid out, and they go before the hook, so the slide's placement
    // reads the areas' current geometry; update() then repaints the holes.
    for (QObject* child : children())
        if (auto* area = qobject_cast<FrameSettableOverlayView*>(child)) area->layoutInSuperview();
    placeShortcutLabel();
    if (m_layoutHook) m_layoutHook();
    update();
}

void BrisqoBaseOverlayView::resizeEvent(QResizeEvent* event) {
    OverlayView::resizeEvent(event);
    layoutSubviews();
}

void BrisqoBaseOverlayView::drawRect(QImage& layer) const {
    OverlayView::drawRect(layer);
    for (QObject* child : children()) {
        auto* area = qobject_cast<HightlightRectangleOverlayView*>(child);
        // Area geometry is in Qt's y-down coordinates and is converted to the y-up rectangle that
        // the hole drawing takes; areas with highlight off get no hole.
        if (area && area->highlight()) drawTransparentRectWithDefaultMinOffsetFromBorder(layer, macRectFromQtRect(area->geometry()));
    }
}
