#include "extensions/views/ExtGroupLabel.h"

#include <QHBoxLayout>

#include "ui-kit/ColorExtra.h"

ExtGroupLabel::ExtGroupLabel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ExtGroupLabel"));
    m_textField = new QLabel(this);
    m_textField->setObjectName(QStringLiteral("textField"));
    m_textField->setTextFormat(Qt::PlainText);
    QFont font = m_textField->font();
    font.setPointSizeF(11);
    font.setBold(true);
    m_textField->setFont(font);
    QPalette palette = m_textField->palette();
    palette.setColor(QPalette::WindowText, commonTextColor().toQColor());
    m_textField->setPalette(palette);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->addWidget(m_textField);
}
