/*
 * Lays out a group cell as an icon label beside a plain-text title that takes the remaining width,
 * both named so their owner can find and fill them.
 */
#include "ui-kit/GroupLabelWithIconCell.h"

#include <QHBoxLayout>

GroupLabelWithIconCell::GroupLabelWithIconCell(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_titleImage = new QLabel(this);
    m_titleImage->setObjectName("titleImage");
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName("titleLabel");
    m_titleLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_titleImage);
    layout->addWidget(m_titleLabel, 1);
}
