#pragma once

#include <deque>
#include <optional>
#include <utility>

// A first-in, first-out queue. It has no lock: its user serialises access.
template <class T>
class Queue {
public:
    void enqueue(T element) { storage.push_back(std::move(element)); }

    // The oldest element, removed; nothing when the queue is empty.
    std::optional<T> dequeue() {
        if (storage.empty()) return std::nullopt;
        std::optional<T> first(std::move(storage.front()));
        storage.pop_front();
        return first;
    }

private:
    std::deque<T> storage;
};
