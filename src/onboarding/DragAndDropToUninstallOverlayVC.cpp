/*
 * Builds the drop slide's view in code and keeps its two children placed. buildLayout makes the
 * overlay view with a dashed border and a centred, word-wrapped plain-text label, both letting
 * mouse events through, and hooks layoutSubviews into the view's layout. awakeFromNib uses both
 * children without checking them, so it needs buildLayout to have run first. layoutSubviews then
 * centres the area and the label below it as one block.
 */
#include "onboarding/DragAndDropToUninstallOverlayVC.h"

#include <QLabel>
#include <algorithm>

#include "foundation/Consts.h"
#include "strings/DragAndDropLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/DashedBorderedView.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/PlainText.h"

DragAndDropToUninstallOverlayVC::DragAndDropToUninstallOverlayVC() { loadFromNibNamed(); }

void DragAndDropToUninstallOverlayVC::buildLayout() {
    auto* view = new DragAndDropToUninstallOverlayView;
    view->setObjectName(QStringLiteral("DragAndDropToUninstallOverlayView"));
    setOverlayView(view);
    m_dashedBorderedView = new DashedBorderedView(view);
    m_dashedBorderedView->setObjectName(QStringLiteral("dashedBorderedView"));
    m_dashedBorderedView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_descriptionLabel = new QLabel(view);
    m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    m_descriptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_descriptionLabel->setTextFormat(Qt::PlainText);
    m_descriptionLabel->setAlignment(Qt::AlignCenter);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::openSans, 14));
    QPalette palette = m_descriptionLabel->palette();
    palette.setColor(QPalette::WindowText, hexColor("f4f5fA").toQColor());
    m_descriptionLabel->setPalette(palette);
    // The hook runs whenever the view lays out; layoutSubviews returns early if the view or either
    // child is gone, because the fields are QPointers.
    view->setLayoutHook([this] { layoutSubviews(); });
}

void DragAndDropToUninstallOverlayVC::awakeFromNib() {
    m_dashedBorderedView->initValues();
    m_dashedBorderedView->borderColor = hexColor("f4f5fA");
    setPlainText(m_descriptionLabel, DragAndDropLocalizable::overlayTextWithAppName(Consts::GetInstance().getMainAppName()));
}

void DragAndDropToUninstallOverlayVC::layoutSubviews() {
    BrisqoBaseOverlayView* view = overlayView();
    if (!view || !m_dashedBorderedView || !m_descriptionLabel) return;
    // The 80 and 120 margins shrink the area to fit small views, never below zero. For a 1000×700
    // view: width = min(520, 920) = 520, height = min(250, 500) = 250, left = 240, top = (700 −
    // 250 − 80) / 2 = 185, and the label sits at 185 + 250 + 10 = 445. For a 400×300 view, the
    // area becomes 320×100.
    const int width = std::min(kAreaWidth, std::max(0, view->width() - 80));
    const int height = std::min(kAreaHeight, std::max(0, view->height() - kDescriptionHeight - 120));
    const int left = (view->width() - width) / 2;
    const int top = (view->height() - height - kDescriptionHeight) / 2;
    m_dashedBorderedView->setGeometry(left, top, width, height);
    m_descriptionLabel->setGeometry(left, top + height + 10, width, kDescriptionHeight);
}
