/*
 * Shows one centred button that toggles the core extension groups. Its title is read from the
 * stored filter each time updateButtonTitle runs, and the button is re-centred afterwards because
 * its natural width depends on the title.
 */
#include "extensions/views/ShowCoreExtCellView.h"

#include <algorithm>

#include "settings/UserDefaultsSettings.h"
#include "strings/ExtensionsLocalizable.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/FontsFactory.h"

ShowCoreExtCellView::ShowCoreExtCellView(std::function<void()> onPressed, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ShowCoreExtCellView"));
    // The catalogue gives the button its colour, margins and least width.
    m_button = new ShowCoreExtensionsInAppListExtensionsCustomButton(this);
    m_button->setObjectName(QStringLiteral("showCoreExtButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::openSans, 12));
    m_button->setAlignment(TextAlignment::center);
    m_button->awakeFromNib();
    // The lambda takes ownership of the callback. An empty callback makes a click do nothing.
    connect(m_button, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
    updateButtonTitle();
}

void ShowCoreExtCellView::updateButtonTitle() {
    // Filter value 1 is treated as "all extensions shown". Any other value counts as core groups
    // hidden.
    const bool all = UserDefaultsSettings::GetInstance().extItemsFilterType() == 1;
    m_button->setTitle(all ? ExtensionsLocalizable::hideCoreExtensions() : ExtensionsLocalizable::showCoreExtensions());
    // Called directly to re-centre the button for the new title's width. The override never reads
    // its event argument, so nullptr is acceptable.
    resizeEvent(nullptr);
}

void ShowCoreExtCellView::resizeEvent(QResizeEvent*) {
    const QSize hint = m_button->intrinsicContentSize();
    // A button wider than the cell is clamped; for example, a hint of 180 in a 150-wide cell gives
    // width 150 at x 0.
    const int w = std::min(hint.width(), width());
    m_button->setGeometry((width() - w) / 2, (height() - hint.height()) / 2, w, hint.height());
}
