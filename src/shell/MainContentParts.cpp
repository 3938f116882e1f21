#include "shell/MainContentParts.h"

MainContentParts& MainContentParts::shared() {
    static MainContentParts parts;
    return parts;
}

void MainContentParts::resetForTesting() { shared() = MainContentParts(); }
