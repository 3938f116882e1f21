/*
 * Checks that Queue returns elements oldest first, even when enqueues and dequeues interleave, and
 * nullopt when it is empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/Queue.h"

TEST(Queue, AnswersElementsOldestFirstAndNothingWhenEmpty) {
    Queue<std::string> queue;
    EXPECT_EQ(queue.dequeue(), std::nullopt);
    queue.enqueue("1");
    queue.enqueue("2");
    EXPECT_EQ(queue.dequeue(), "1");
    queue.enqueue("3");
    EXPECT_EQ(queue.dequeue(), "2");
    EXPECT_EQ(queue.dequeue(), "3");
    EXPECT_EQ(queue.dequeue(), std::nullopt);
}
