/*
 * Gives a content-path group a scanner that holds the group as its own class.
 */
#include "extensions/ExtGroupWithContentPath.h"

#include "extensions/ExtScannerByContentPath.h"

std::shared_ptr<ExtScanner> ExtGroupWithContentPath::buildScanner() {
    return std::make_shared<ExtScannerByContentPath>(std::static_pointer_cast<ExtGroupWithContentPath>(shared_from_this()));
}
