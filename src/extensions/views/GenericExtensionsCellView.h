#pragma once

#include "ui-kit/TableCellViewWithTracking.h"

// The cell base of the extension lists: hover tracking, and texts that keep
// their colours on any row look (a selected row is light, so the cell never
// switches to the inverted text colours).
class GenericExtensionsCellView : public TableCellViewWithTracking {
    Q_OBJECT
public:
    explicit GenericExtensionsCellView(QWidget* parent = nullptr);
};
