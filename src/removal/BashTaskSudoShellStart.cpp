/*
 * Passes the whole invocation unchanged to the root runner owned by the shared task manager.
 */
#include "removal/BashTaskSudoShellStart.h"

#include "removal/BashSudoLauncher.h"
#include "removal/BashTasksManager.h"

void BashTaskSudoShellStart::start(BashTaskStartInvocation invocation) {
    BashTasksManager::shared().sudoLauncher()->execute(std::move(invocation));
}
