#pragma once

#include "removal/FinderRemover.h"

// Deletes the items as root.
class FinderRemoverPermanent : public FinderRemover {
public:
    using FinderRemover::FinderRemover;
    bool start() override;

private:
    void onTaskResult(const BashTaskExecutionResult& result);
};
