#pragma once

#include <memory>

#include "platform/Dispatch.h"

// Drops a queue reference so that the queue is never destroyed by one of its
// own blocks: a queue torn down from its own thread would go on using itself
// after its destructor returned. When called on the queue itself, the last
// reference is handed to a process-wide queue that drops it there.
void releaseQueueOffItsOwnThread(std::shared_ptr<platform::DispatchQueue> queue);
