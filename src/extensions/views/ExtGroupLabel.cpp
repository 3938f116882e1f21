/*
 * Builds a title widget whose single bold plain-text label is inset from both sides and coloured
 * with the common text colour.
 */
#include "extensions/views/ExtGroupLabel.h"

#include <QHBoxLayout>

#include "ui-kit/ColorExtra.h"

ExtGroupLabel::ExtGroupLabel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ExtGroupLabel"));
    m_textField = new QLabel(this);
    m_textField->setObjectName(QStringLiteral("textField"));
    m_textField->setTextFormat(Qt::PlainText);
    styleTitle(m_textField);
    auto* layout = new QHBoxLayout(this);
    // The same kInset on both sides; no vertical margin, so height comes from the widget's size
    // hint.
    layout->setContentsMargins(kInset, 0, kInset, 0);
    layout->addWidget(m_textField);
}

void ExtGroupLabel::styleTitle(QLabel* label) {
    QFont font = label->font();
    // styleTitle only changes the label's font and text colour, keeping its font family.
    font.setPointSizeF(11);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, commonTextColor().toQColor());
    label->setPalette(palette);
}
