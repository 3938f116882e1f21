#include "review/views/SelectedFilesView.h"

#include <QPainter>

#include "ui-kit/ColorExtra.h"
#include "ui-kit/MacGeometry.h"

SelectedFilesView::SelectedFilesView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SelectedFilesView"));
    // Presses are left to the window below (QWidget ignores them); the
    // secondary click is kept from reaching any menu of the window.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void SelectedFilesView::setBottomBarHeight(int height) {
    if (height == m_bottomBarHeight) return;
    m_bottomBarHeight = height;
    update();
}

void SelectedFilesView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double w = width();
    painter.fillRect(rect(), selectedFilesBackgroundColor().toQColor());
    painter.fillRect(qtRectFromMac(QRectF(0, m_bottomBarHeight, w, 1), *this), selectedFilesSeparatorColor().toQColor());
    painter.fillRect(qtRectFromMac(QRectF(0, 0, w, m_bottomBarHeight), *this), selectedFilesBottomBarColor().toQColor());
}
