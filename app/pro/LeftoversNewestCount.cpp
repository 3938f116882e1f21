/*
 * Both functions treat a missing leftovers list as empty: the count is 0 and a reset does nothing.
 */
#include "pro/NewestItemsServices.h"

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"

int64_t leftoversCountOfNewestItems() {
    const auto& leftovers = AppsListManager::GetInstance().getLeftovers();
    return leftovers ? leftovers->countOfNewestItems() : 0;
}

void resetLeftoversCountOfNewestItems() {
    if (const auto& leftovers = AppsListManager::GetInstance().getLeftovers()) leftovers->resetCountOfNewestItems();
}
