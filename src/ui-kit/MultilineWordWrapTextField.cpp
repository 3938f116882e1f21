/*
 * A plain-text, word-wrapping label whose sizing depends on the OS version. On newer systems it
 * sizes as a QLabel. On older ones it asks first for its single-line text width, later for the
 * width it was last resized to, with the height following the wrapped text at that width.
 */
#include "ui-kit/MultilineWordWrapTextField.h"

#include <QResizeEvent>
#include <cmath>

#include "foundation/MacOSVersion.h"
#include "ui-kit/PlainText.h"

MultilineWordWrapTextField::MultilineWordWrapTextField(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Only the older mode uses the width constraint and the recorded layout width; the newer mode
    // leaves both unset.
    m_older = !MacOSVersion::GetInstance().is_10_11_orHigher();
    if (m_older) {
        // A starting width of 100; having a value also switches on updateWidthConstraint.
        m_widthConstraint = 100;
    }
}

void MultilineWordWrapTextField::setStringValue(std::string_view text) {
    setPlainText(this, text);
    updateWidthConstraint();
}

void MultilineWordWrapTextField::setTextFont(const QFont& font) {
    setFont(font);
    updateWidthConstraint();
}

void MultilineWordWrapTextField::updateWidthConstraint() {
    // Only in the older mode, where the constraint was given a value.
    if (!m_widthConstraint) return;
    const int unwrapped = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    // The single-line text width plus 4, e.g. text 173.2 wide gives 174 + 4 = 178.
    m_widthConstraint = unwrapped + 4;
    updateGeometry();
}

void MultilineWordWrapTextField::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (m_older && event->oldSize() != event->size()) {
        // The width the layout gave becomes the wrapping width. From the first resize on, sizeHint
        // uses it in place of the width constraint.
        m_myPreferredMaxLayoutWidth = event->size().width();
        updateGeometry();
    }
}

QSize MultilineWordWrapTextField::intrinsicContentSize() const {
    if (m_older && m_myPreferredMaxLayoutWidth)
        return QSize(*m_myPreferredMaxLayoutWidth, heightForWidth(*m_myPreferredMaxLayoutWidth));
    return QLabel::sizeHint();
}

// The minimum width is asked for, not enforced: a layout that needs the
// field narrower may compress it, and the text then wraps.
QSize MultilineWordWrapTextField::sizeHint() const {
    if (!m_older) return QLabel::sizeHint();
    if (m_myPreferredMaxLayoutWidth) return intrinsicContentSize();
    // Before any resize, the hint width is the width constraint, and the height follows from it.
    const int width = m_widthConstraint.value_or(100);
    return QSize(width, heightForWidth(width));
}
