#pragma once

// Between the clock and the timers of the dispatch layer.
namespace platform::detail {

// The clock was moved or replaced: delayed work that is now due goes to its
// queues before this returns.
void clockMoved();

}  // namespace platform::detail
