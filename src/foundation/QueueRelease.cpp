/*
 * Keeps a queue from being destroyed on its own thread by handing the last reference to a
 * never-freed serial queue.
 */
#include "foundation/QueueRelease.h"

void releaseQueueOffItsOwnThread(std::shared_ptr<platform::DispatchQueue> queue) {
    if (!queue || !queue->isCurrent()) return;  // dropped here, off its thread
    static auto* releaser = new std::shared_ptr<platform::DispatchQueue>(
        platform::DispatchQueue::createSerial("QueueRelease"));
    (*releaser)->async([queue = std::move(queue)]() mutable { queue.reset(); });
}
