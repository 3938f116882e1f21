/*
 * Passes the platform's process table through unchanged.
 */
#include "removal/BSDProcess.h"

std::optional<std::vector<BSDProcess::Record>> BSDProcess::getProcessList() { return platform::processTable(); }
