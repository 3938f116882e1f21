#include "extensions/views/ShowCoreExtCellView.h"

#include <QPushButton>

#include "settings/UserDefaultsSettings.h"
#include "strings/ExtensionsLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/PlainText.h"

ShowCoreExtCellView::ShowCoreExtCellView(std::function<void()> onPressed, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ShowCoreExtCellView"));
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("showCoreExtButton"));
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::openSans, 12));
    m_button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }")
                                .arg(hexColor("2e6cb6").toQColor().name()));
    connect(m_button, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
    updateButtonTitle();
}

void ShowCoreExtCellView::updateButtonTitle() {
    const bool all = UserDefaultsSettings::GetInstance().extItemsFilterType() == 1;
    m_button->setText(mnemonicSafeText(all ? ExtensionsLocalizable::hideCoreExtensions()
                                           : ExtensionsLocalizable::showCoreExtensions()));
    m_button->adjustSize();
    resizeEvent(nullptr);
}

void ShowCoreExtCellView::resizeEvent(QResizeEvent*) {
    const QSize hint = m_button->sizeHint();
    m_button->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2, hint.width(), hint.height());
}
