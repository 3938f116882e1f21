/*
 * Holds the attributed title, the two images and the opacity, and paints them itself. The shown
 * image is drawn centred and the title centred over it, all at presentedAlpha. The button's text
 * property mirrors the title's plain string. Subclasses restyle or change drawing through
 * titleDidChange, titleToDraw and presentedAlpha.
 */
#include "ui-kit/ClassicButton.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui-kit/AttributedTextLayout.h"

ClassicButton::ClassicButton(QWidget* parent) : QAbstractButton(parent) {}

void ClassicButton::setTitle(std::string_view title) {
    TextAttributes attributes;
    // The plain title takes the widget's font at the moment it is set; later font changes don't
    // restyle it.
    attributes.font = font();
    ParagraphStyle paragraph;
    paragraph.alignment = TextAlignment::center;
    attributes.paragraphStyle = paragraph;
    m_attributedTitle = AttributedString::fromUtf8(title, attributes);
    // setText keeps QAbstractButton's own text in step with the title.
    setText(m_attributedTitle.string());
    // titleDidChange runs only for plain titles. A subclass that restyles through
    // setAttributedTitle therefore does not call back into itself.
    titleDidChange();
    update();
}

void ClassicButton::setAttributedTitle(const AttributedString& title) {
    m_attributedTitle = title;
    setText(title.string());
    update();
}

void ClassicButton::setImage(const QImage& image) {
    m_image = image;
    update();
}

void ClassicButton::setAlternateImage(const QImage& image) {
    m_alternateImage = image;
    update();
}

void ClassicButton::setState(int state) {
    // A button given a state is a switch (a check box): clicks toggle it.
    if (!isCheckable()) setCheckable(true);
    // Any non-zero state counts as on.
    setChecked(state != 0);
}

void ClassicButton::setAlphaValue(double alpha) {
    m_alphaValue = alpha;
    update();
}

QSize ClassicButton::sizeHint() const {
    const QSizeF title = measureAttributedString(m_attributedTitle);
    const QSize image = m_image.isNull() ? QSize() : m_image.deviceIndependentSize().toSize();
    // Width adds the title and image side by side and height takes the taller, though painting
    // stacks them centred.
    return {int(std::ceil(title.width())) + image.width(), std::max(int(std::ceil(title.height())), image.height())};
}

void ClassicButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(presentedAlpha());
    // The alternate image is shown only while checked, and only if one is set.
    const QImage& shown = (isChecked() && !m_alternateImage.isNull()) ? m_alternateImage : m_image;
    if (!shown.isNull()) {
        const QSizeF size = shown.deviceIndependentSize();
        const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
        painter.drawImage(target, shown);
    }
    const AttributedString title = titleToDraw();
    if (!title.string().isEmpty()) drawAttributedStringCentred(painter, QRectF(rect()), title);
}
