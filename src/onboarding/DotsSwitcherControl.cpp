/*
 * Draws and drives the page dots over the multi-slide overlay. Layout runs in the control's y-up
 * coordinates: recalculateLayout centres the pill, derives each dot's rectangle and the hint's
 * width limit, and paintEvent and mousePressEvent convert through the control's height. A click on
 * a dot reports a selection change to the delegate, a click elsewhere advances or finishes, and
 * the close button asks the delegate to close.
 */
#include "onboarding/DotsSwitcherControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "strings/MultitabOverlayVCLocalizable.h"
#include "ui-kit/AttributedLabel.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/UIAccessibilityID.h"

DotsSwitcherControl::DotsSwitcherControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DotsSwitcherControl"));
    setFocusPolicy(Qt::NoFocus);
    // A missing dot image is skipped at paint time.
    blueImage = imageNamed("overlay_btn_dot_blue");
    grayImage = imageNamed("overlay_btn_dot_gray");
    setUpControls();
}

void DotsSwitcherControl::setUpControls() {
    const QImage closeImage = imageNamed("overlay_btn_closehint");
    const QImage clickImage = imageNamed("overlay_btn_closehint_click");
    const QImage hoverImage = imageNamed("overlay_btn_closehint_hover");
    // If any close image is missing, neither the button nor the hint label is built, and the width
    // limit stays unset.
    if (closeImage.isNull() || clickImage.isNull() || hoverImage.isNull()) return;

    auto* button = new ButtonWithTrackingArea(this);
    setSafeAccessibilityIdentifier(button, UIAccessibilityID::buttonCloseOverlay);
    button->setFocusPolicy(Qt::NoFocus);
    button->setTrackingEnabled(true);
    button->setImage(closeImage);
    button->setMainImage(closeImage);
    button->setHoveredImage(hoverImage);
    button->setAlternateImage(clickImage);
    const QSizeF size = closeImage.deviceIndependentSize();
    button->resize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    connect(button, &QAbstractButton::clicked, this, [this] { closeButtonSelector(); });
    m_closeButton = button;
    placeCloseButton();

    TextAttributes attributes;
    attributes.foregroundColor = Color::white();
    attributes.font = FontsFactory::fontWithNameSize(FontsFactory::FontName::helvetica, 15);
    ParagraphStyle paragraph;
    paragraph.lineBreakMode = LineBreakMode::byTruncatingTail;
    paragraph.alignment = TextAlignment::left;
    attributes.paragraphStyle = paragraph;
    auto* label = new AttributedLabel(this);
    label->setObjectName(QStringLiteral("switchSlidesHint"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAttributedStringValue(
        AttributedString::fromUtf8(MultitabOverlayVCLocalizable::switchSlidesHint(), attributes));
    m_hintLabel = label;
    // Three dots give a pill 3·12 + 2·8 + 20 = 72 wide and a limit of -(36 + 20) = -56.
    m_labelWidthConstant = -(pillWidth() / 2 + 2 * labelDefaultOffset);
    placeHintLabel();
}

double DotsSwitcherControl::pillWidth() const {
    const double n = double(subItemsCount);
    // Adds n dots and n - 1 gaps between the side insets; with the defaults, n = 3 gives 72.
    return n * pointSize.width() + (n - 1) * distanceBetweenPoints + pointsEdgeInset.left() + pointsEdgeInset.right();
}

void DotsSwitcherControl::recalculateLayout() {
    const double w = pillWidth();
    // Centres the pill and floors to a whole x: width 801 with a 72-wide pill gives 364.
    const double x = std::floor((width() - w) / 2);
    // The pill sits on the bottom edge and is 10 + 10 + 12 = 32 high with the defaults.
    progressRect = QRectF(x, 0, w, pointsEdgeInset.top() + pointsEdgeInset.bottom() + pointSize.height());
    std::vector<QRectF> dots;
    for (int64_t i = 0; i < subItemsCount; ++i)
        dots.emplace_back(x + pointsEdgeInset.left() + double(i) * (pointSize.width() + distanceBetweenPoints),
                          pointsEdgeInset.bottom(), pointSize.width(), pointSize.height());
    dotsPathsRectsArray = std::move(dots);
    // Stays unset when setUpControls built no label, so the limit is refreshed only once it
    // exists.
    if (m_labelWidthConstant) m_labelWidthConstant = -(w / 2 + 2 * labelDefaultOffset);
    placeHintLabel();
    update();
}

void DotsSwitcherControl::placeCloseButton() {
    if (!m_closeButton) return;
    // Top-right corner, kCloseButtonInset in from both edges.
    m_closeButton->move(int(width() - m_closeButton->width() - kCloseButtonInset), int(kCloseButtonInset));
}

void DotsSwitcherControl::placeHintLabel() {
    if (!m_hintLabel) return;
    const QSize natural = m_hintLabel->sizeHint();
    // Half the width plus the negative constant: width 800 and constant -56 cap the label at 344,
    // which shrinks a longer natural width. Without a constant, the cap is half the width.
    const double limit = width() * 0.5 + m_labelWidthConstant.value_or(0);
    const int labelWidth = std::max(0, std::min(natural.width(), int(std::floor(limit))));
    // In Qt's y-down coordinates, so the label sits at the left and ends labelDefaultOffset above
    // the bottom edge.
    m_hintLabel->setGeometry(int(labelDefaultOffset), int(height() - labelDefaultOffset - natural.height()), labelWidth,
                             natural.height());
}

void DotsSwitcherControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCloseButton();
    recalculateLayout();
}

void DotsSwitcherControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (dotsPathsRectsArray && progressRect) {
        // Until the first layout sets both optionals, only the corner circle is drawn.
        painter.drawRoundedRect(qtRectFromMac(*progressRect, height()), kPillCornerRadius, kPillCornerRadius);
        for (size_t i = 0; i < dotsPathsRectsArray->size(); ++i) {
            // The selected dot uses the blue image, and the others use the gray one.
            const QImage& image = int64_t(i) == selectedIndex ? blueImage : grayImage;
            if (!image.isNull()) painter.drawImage(qtRectFromMac((*dotsPathsRectsArray)[i], height()), image);
        }
    }
    const double r = kCornerCircleDiameter / 2;
    // Centred on the top-right corner, so only its lower-left quarter shows, under the close
    // button.
    painter.drawEllipse(QRectF(width() - r, -r, kCornerCircleDiameter, kCornerCircleDiameter));
}

void DotsSwitcherControl::mousePressEvent(QMouseEvent* event) {
    // Every press is accepted, so none goes on to the parent.
    event->accept();
    if (event->button() != Qt::LeftButton || !progressRect) return;
    // Flips y to match progressRect's upward axis.
    const QPointF p(event->position().x(), height() - event->position().y());
    if (!progressRect->contains(p)) {
        selectNextOrFinish();
        return;
    }
    const double d = distanceBetweenPoints, w = pointSize.width();
    // Each slot is one dot plus one gap, shifted half a gap left so each gap is split between its
    // neighbours: a click 30 past the pill's left edge gives floor((30 - 10 + 4) / 20) = 1.
    int64_t index = int64_t(std::floor((p.x() - progressRect->x() - pointsEdgeInset.left() + d / 2) / (d + w)));
    // Clicks on the pill's side insets land on the first or the last dot; with no dots, the index
    // is 0.
    index = std::clamp<int64_t>(index, 0, std::max<int64_t>(0, subItemsCount - 1));
    // Clicking the selected dot does nothing and tells no one.
    if (index == selectedIndex) return;
    selectedIndex = index;
    update();
    if (delegate) delegate->dotsSwitcherDidChangeSelection(this);
}

// The release is accepted as well, so it goes no further either.
void DotsSwitcherControl::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void DotsSwitcherControl::closeButtonSelector() {
    if (delegate) delegate->dotsSwitcherDidRequestClose(this);
}

void DotsSwitcherControl::selectNextOrFinish() {
    // With n dots the last index is n - 1. From there, or with no dots at all, the index stays put
    // and the delegate is told to finish.
    if (selectedIndex < subItemsCount - 1) {
        ++selectedIndex;
        update();
        if (delegate) delegate->dotsSwitcherDidChangeSelection(this);
    } else if (delegate) {
        delegate->dotsSwitcherDidFinish(this);
    }
}
