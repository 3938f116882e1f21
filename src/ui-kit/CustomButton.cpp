/*
 * Draws a button from a style. awakeFromNib copies the widget's font and the set alignment, images
 * and line breaking into the style, lets the style modifier change it, and the style then
 * configures the converters for the normal and alternate titles. updateAppearance rebuilds titles,
 * images, opacity and background style from that style, and does nothing before awakeFromNib has
 * run. The intrinsic size is cached until the appearance or the image position changes. A button
 * switched off swallows mouse input and passes keys on.
 */
#include "ui-kit/CustomButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <qdrawutil.h>

#include "foundation/MacOSVersion.h"
#include "ui-kit/AttributedTextLayout.h"

namespace {

// For example, 40.0000000001 gives 40, but 40.01 gives 41.
int roundUp(double value) {
    // Sums of decimal widths are not exact; a hair above a whole point is
    // that point.
    return int(std::ceil(value - 1e-9));
}

}  // namespace

CustomButton::CustomButton(QWidget* parent) : QAbstractButton(parent) {}

std::shared_ptr<const CustomButtonStyleModifier> CustomButton::styleModifier() const {
    // One empty modifier, made on the first call and shared by all buttons.
    static const auto empty = std::make_shared<const CompoundCustomButtonStyleModifier>();
    return empty;
}

void CustomButton::awakeFromNib() {
    m_isLoaded = true;
    m_style.font = font();
    m_style.alignment = m_alignment;
    m_style.image = m_image;
    m_style.alternateImage = m_alternateImage;
    m_style.lineBreakMode = m_lineBreakMode;
    if (auto modifier = styleModifier()) applyStyleModifier(*modifier);
}

void CustomButton::applyStyleModifier(const CustomButtonStyleModifier& modifier) {
    modifier.modifyStyle(m_style);
    // The style feeds both converters before the titles are rebuilt from them.
    m_style.apply(m_normalTagora, m_alternateTagora);
    updateAppearance();
}

void CustomButton::updateAppearance() {
    if (!m_isLoaded) return;
    const std::string escaped = TagoraBridge::prepareString(m_title);
    m_attributedTitle = m_normalTagora.convertString(escaped);
    m_attributedAlternateTitle = m_alternateTagora.convertString(escaped);
    // Images are reset from the style on each refresh, so an image set only on the member, and not
    // in the style, is replaced here.
    m_image = m_style.image;
    m_alternateImage = m_style.alternateImage;
    // Opacity is 1 when enabled and otherwise the style's disabled alpha; paintEvent applies it to
    // everything drawn.
    m_alphaValue = m_clickEnabled ? 1.0 : m_style.alphaValueForDisabledState;
    m_cellBackgroundStyle = m_style.backgroundStyle;
    // Title or images may have changed size, so the cached size is dropped before the layout asks
    // again.
    m_intrinsicContentSizeCached.reset();
    updateGeometry();
    update();
}

void CustomButton::setTitle(std::string_view title) {
    m_title = std::string(title);
    // The accessible name is the raw title, taken before any preparation for display.
    setAccessibleName(QString::fromStdString(m_title));
    updateAppearance();
}

void CustomButton::setEnabled(bool enabled) {
    m_clickEnabled = enabled;
    // The widget follows the flag, so that no way of pressing (click(), a
    // shortcut, an accessibility action, automation) reaches a button shown
    // disabled. The drawing reads only the flag and the style, never the
    // widget's palette, so the button is not greyed; and a press on it while
    // off stops here rather than reaching the window beneath.
    QWidget::setEnabled(enabled);
    setAttribute(Qt::WA_NoMousePropagation, !enabled);
    updateAppearance();
}

void CustomButton::setImagePosition(ImagePosition position) {
    m_imagePosition = position;
    m_intrinsicContentSizeCached.reset();
    updateGeometry();
    update();
}

QSizeF CustomButton::measureTitle(const AttributedString& title) const {
    return measureAttributedString(title);
}

QSize CustomButton::intrinsicContentSize() const {
    if (m_intrinsicContentSizeCached) return *m_intrinsicContentSizeCached;
    const QSizeF title = measureTitle(m_attributedTitle);
    // The margin added here matches the half margin that paintEvent takes from each side of the
    // title rectangle.
    double width = title.width() + kTitleMargin + m_style.headIndent + m_style.tailIndent + leadingIndicatorWidth();
    double height = title.height();
    if (!m_image.isNull()) {
        const QSizeF image = m_image.deviceIndependentSize();
        const bool leadingTrailing = MacOSVersion::GetInstance().is_10_12_orHigher();
        switch (m_imagePosition) {
        case ImagePosition::noImage: break;
        case ImagePosition::imageOnly:
            // Image only: the image size replaces the title and indents entirely; the content
            // increase and minimum width below still apply.
            width = image.width();
            height = image.height();
            break;
        case ImagePosition::imageLeading:
        case ImagePosition::imageTrailing:
            // Before 10.12, leading and trailing images give a zero size, leaving only the content
            // increase and the minimum width.
            if (!leadingTrailing) {
                width = height = 0;
                break;
            }
            [[fallthrough]];
        case ImagePosition::imageLeft:
        case ImagePosition::imageRight:
            // Side images add width: a title part 60 wide and 17 tall with a 16 by 16 image gives
            // 76 by 17.
            width += image.width();
            height = std::max(height, image.height());
            break;
        case ImagePosition::imageBelow:
        case ImagePosition::imageAbove:
            width = std::max(width, image.width());
            height += image.height();
            break;
        case ImagePosition::imageOverlaps:
            width = std::max(width, image.width());
            height = std::max(height, image.height());
            break;
        }
    }
    width += m_style.horizontalContentSizeIncrease;
    if (m_style.minContentWidth && width < *m_style.minContentWidth) width = *m_style.minContentWidth;
    // Both sides round up, so a width of 76.3 becomes 77.
    m_intrinsicContentSizeCached = QSize(roundUp(width), roundUp(height));
    return *m_intrinsicContentSizeCached;
}

void CustomButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_alphaValue);
    // A checkable button that is checked draws like a pressed one.
    const bool alternate = isDown() || (isCheckable() && isChecked());
    const AttributedString& title = alternate ? m_attributedAlternateTitle : m_attributedTitle;
    // Without an alternate image, the normal image is kept while the button is pressed.
    const QImage& image = alternate && !m_alternateImage.isNull() ? m_alternateImage : m_image;

    QRectF bounds(rect());
    QRectF titleRect = bounds;
    if (!image.isNull()) {
        const QSizeF size = image.deviceIndependentSize();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        auto placeLeft = [&] {
            painter.drawImage(QRectF(QPointF(0, (bounds.height() - size.height()) / 2), size), image);
            titleRect.setLeft(size.width());
        };
        auto placeRight = [&] {
            painter.drawImage(QRectF(QPointF(bounds.width() - size.width(), (bounds.height() - size.height()) / 2), size), image);
            titleRect.setRight(bounds.width() - size.width());
        };
        switch (m_imagePosition) {
        case ImagePosition::noImage: break;
        case ImagePosition::imageOnly:
            painter.drawImage(QRectF(QPointF((bounds.width() - size.width()) / 2, (bounds.height() - size.height()) / 2), size), image);
            // Image-only buttons draw no title and no leading indicator.
            return;
        case ImagePosition::imageLeft: placeLeft(); break;
        case ImagePosition::imageRight: placeRight(); break;
        case ImagePosition::imageLeading: rtl ? placeRight() : placeLeft(); break;
        case ImagePosition::imageTrailing: rtl ? placeLeft() : placeRight(); break;
        case ImagePosition::imageAbove:
            painter.drawImage(QRectF(QPointF((bounds.width() - size.width()) / 2, 0), size), image);
            titleRect.setTop(size.height());
            break;
        case ImagePosition::imageBelow:
            painter.drawImage(QRectF(QPointF((bounds.width() - size.width()) / 2, bounds.height() - size.height()), size), image);
            titleRect.setBottom(bounds.height() - size.height());
            break;
        case ImagePosition::imageOverlaps: {
            // Background artwork: corners kept, edges and middle stretched.
            const int mx = std::max(0, (image.width() - 1) / 2);
            const int my = std::max(0, (image.height() - 1) / 2);
            qDrawBorderPixmap(&painter, rect(), QMargins(mx, my, mx, my), QPixmap::fromImage(image));
            break;
        }
        }
    }
    // The indicator is drawn at the left edge in both directions and pushes the title right by its
    // width.
    if (const int indicator = leadingIndicatorWidth(); indicator > 0) {
        paintLeadingIndicator(painter, QRect(0, 0, indicator, height()));
        titleRect.setLeft(titleRect.left() + indicator);
    }
    titleRect.adjust(kTitleMargin / 2, 0, -kTitleMargin / 2, 0);
    drawAttributedStringCentred(painter, titleRect, title);
}

void CustomButton::mousePressEvent(QMouseEvent* event) {
    // Disabled: presses, releases and moves are accepted, so they stop here and never reach the
    // window underneath.
    if (m_clickEnabled)
        QAbstractButton::mousePressEvent(event);
    else
        event->accept();
}

void CustomButton::mouseReleaseEvent(QMouseEvent* event) {
    if (m_clickEnabled)
        QAbstractButton::mouseReleaseEvent(event);
    else
        event->accept();
}

void CustomButton::mouseMoveEvent(QMouseEvent* event) {
    if (m_clickEnabled)
        QAbstractButton::mouseMoveEvent(event);
    else
        event->accept();
}

void CustomButton::keyPressEvent(QKeyEvent* event) {
    // Keys are ignored when disabled, so Qt hands them on to the parent widget.
    if (m_clickEnabled)
        QAbstractButton::keyPressEvent(event);
    else
        event->ignore();
}

void CustomButton::keyReleaseEvent(QKeyEvent* event) {
    if (m_clickEnabled)
        QAbstractButton::keyReleaseEvent(event);
    else
        event->ignore();
}
