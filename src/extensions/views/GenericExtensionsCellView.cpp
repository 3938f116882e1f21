#include "extensions/views/GenericExtensionsCellView.h"

GenericExtensionsCellView::GenericExtensionsCellView(QWidget* parent) : TableCellViewWithTracking(parent) {
    // The row look shows through the cell.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
}
