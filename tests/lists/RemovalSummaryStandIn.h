#pragma once

// While it lives, the shell's removal summary is the stand-in that answers
// "nothing ticked", whatever the lists hold; then the summary before it.
class EmptyRemovalSummaryScope {
public:
    EmptyRemovalSummaryScope();
    ~EmptyRemovalSummaryScope();
    EmptyRemovalSummaryScope(const EmptyRemovalSummaryScope&) = delete;
    EmptyRemovalSummaryScope& operator=(const EmptyRemovalSummaryScope&) = delete;
};
