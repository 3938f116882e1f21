/*
 * Builds a BashTask from the description and hands it to the shared task manager to run.
 */
#include "removal/BashTaskFactory.h"

#include "removal/BashTask.h"
#include "removal/BashTasksManager.h"

void BashTaskFactory::start() const { BashTasksManager::shared().run(BashTask::make(*this)); }
