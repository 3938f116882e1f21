#pragma once

#include "removal/BashTask.h"

// Hands a root task to the run's root command runner.
class BashTaskSudoShellStart : public BashTaskStartBehaviour {
public:
    void start(BashTaskStartInvocation invocation) override;
};
