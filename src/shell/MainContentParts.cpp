/*
 * Supplies the default removal description from the TrashManager and holds one process-wide set of
 * part factories.
 */
#include "shell/MainContentParts.h"

#include "review/SpecificRemoveInfo.h"
#include "review/TrashManager.h"

std::shared_ptr<SpecificRemoveInfo> MainContentParts::currentSelectionSpecificRemoveInfo() {
    return TrashManager::sharedInstance().buildCurrentSelectionSpecificRemoveInfo();
}

MainContentParts& MainContentParts::shared() {
    static MainContentParts parts;
    return parts;
}

void MainContentParts::resetForTesting() { shared() = MainContentParts(); }
