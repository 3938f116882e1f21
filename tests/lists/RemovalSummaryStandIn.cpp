/*
 * Swaps the shell's shared removal summary for a newly made RemovalSummary while the scope lives.
 * The previous pointer is parked in a function-local static and moved back when the scope is
 * destroyed.
 */
#include "RemovalSummaryStandIn.h"

#include <memory>

#include "shell/ShellServices.h"

namespace {
std::shared_ptr<RemovalSummary>& saved() {
    static std::shared_ptr<RemovalSummary> summary;
    return summary;
}
}  // namespace

EmptyRemovalSummaryScope::EmptyRemovalSummaryScope() {
    saved() = ShellServices::shared().removalSummary;
    ShellServices::shared().removalSummary = std::make_shared<RemovalSummary>();
}

EmptyRemovalSummaryScope::~EmptyRemovalSummaryScope() { ShellServices::shared().removalSummary = std::move(saved()); }
