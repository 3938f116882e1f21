#pragma once

#include "extensions/GenericExtItem.h"

// The base of the items that lie in a content folder, which are switched
// off by moving them to the folder's " Disabled" twin: plug-ins, widgets,
// screen savers and preference panes.
class GenericExtItemWithDisableByMove : public GenericExtItem {
public:
    using GenericExtItem::GenericExtItem;
};
