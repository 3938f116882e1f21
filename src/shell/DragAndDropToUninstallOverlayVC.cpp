/*
 * Builds, on first request, a fixed-size overlay holding a dashed drop area and a centred,
 * wrapping description label, and keeps the two laid out. view() creates and styles the widgets,
 * installs this object as the view's event filter, then calls awakeFromNib and layoutSubviews in
 * that order; later resizes reach layoutSubviews through eventFilter. The controller owns the
 * parentless view and deletes it in its destructor.
 */
#include "shell/DragAndDropToUninstallOverlayVC.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

#include "shell/Consts.h"
#include "strings/DragAndDropLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/DashedBorderedView.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/PlainText.h"

DragAndDropToUninstallOverlayVC::DragAndDropToUninstallOverlayVC() = default;
// The view has no parent, so nothing else deletes it; data() is null if it is already gone, and
// deleting null does nothing.
DragAndDropToUninstallOverlayVC::~DragAndDropToUninstallOverlayVC() { delete m_overlayView.data(); }

QWidget* DragAndDropToUninstallOverlayVC::view() {
    if (m_overlayView) return m_overlayView;
    m_overlayView = new QWidget;
    m_overlayView->setObjectName(QStringLiteral("DragAndDropToUninstallOverlayView"));
    m_overlayView->resize(kWidth, kHeight);
    m_dashedBorderedView = new DashedBorderedView(m_overlayView);
    m_dashedBorderedView->setObjectName(QStringLiteral("dashedBorderedView"));
    m_descriptionLabel = new QLabel(m_overlayView);
    m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    m_descriptionLabel->setTextFormat(Qt::PlainText);
    m_descriptionLabel->setAlignment(Qt::AlignCenter);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::openSans, 14));
    QPalette palette = m_descriptionLabel->palette();
    palette.setColor(QPalette::WindowText, hexColor("f4f5fA").toQColor());
    m_descriptionLabel->setPalette(palette);
    m_overlayView->installEventFilter(this);
    // Must follow the creation of both subviews, which awakeFromNib dereferences.
    awakeFromNib();
    layoutSubviews();
    return m_overlayView;
}

void DragAndDropToUninstallOverlayVC::awakeFromNib() {
    m_dashedBorderedView->initValues();
    m_dashedBorderedView->borderColor = hexColor("f4f5fA");
    setPlainText(m_descriptionLabel, DragAndDropLocalizable::overlayTextWithAppName(ShellPromo::getAppShortName()));
}

void DragAndDropToUninstallOverlayVC::layoutSubviews() {
    const int width = m_overlayView->width(), height = m_overlayView->height();
    // At the default 600 × 400: the dashed area is 520 × 250 at (40, 30), and the label 520 × 80
    // at (40, 290), leaving 30 below it.
    m_dashedBorderedView->setGeometry(40, 30, width - 80, height - 150);
    m_descriptionLabel->setGeometry(40, height - 110, width - 80, 80);
}

bool DragAndDropToUninstallOverlayVC::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_overlayView && event->type() == QEvent::Resize) layoutSubviews();
    // The base call does not consume the event, so the view still handles its resize.
    return QObject::eventFilter(watched, event);
}
