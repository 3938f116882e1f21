#pragma once

// After a scan has made its entries: a file that several remains entries of
// the leftovers list share keeps only one of them as its owner. Main thread.
class DuplicateRemainsFilter {
public:
    DuplicateRemainsFilter() = delete;
    static void removeDuplicates();
};
