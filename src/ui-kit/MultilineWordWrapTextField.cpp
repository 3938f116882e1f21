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
    m_older = !MacOSVersion::GetInstance().is_10_11_orHigher();
    if (m_older) {
        m_widthConstraint = 100;
        setMinimumWidth(100);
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
    if (!m_widthConstraint) return;
    const int unwrapped = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    m_widthConstraint = unwrapped + 4;
    setMinimumWidth(*m_widthConstraint);
}

void MultilineWordWrapTextField::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (m_older && event->oldSize() != event->size()) {
        m_myPreferredMaxLayoutWidth = event->size().width();
        updateGeometry();
    }
}

QSize MultilineWordWrapTextField::intrinsicContentSize() const {
    if (m_older && m_myPreferredMaxLayoutWidth)
        return QSize(*m_myPreferredMaxLayoutWidth, heightForWidth(*m_myPreferredMaxLayoutWidth));
    return QLabel::sizeHint();
}

QSize MultilineWordWrapTextField::sizeHint() const {
    return m_older ? intrinsicContentSize() : QLabel::sizeHint();
}
