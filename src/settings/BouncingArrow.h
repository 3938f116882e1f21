#pragma once

#include <cstdint>

// The hint arrows that bounce once to draw the eye, as bits of one set.
class BouncingArrow {
public:
    BouncingArrow() = delete;
    static constexpr uint64_t ScanResults() { return 1; }
    static constexpr uint64_t NoAppsForSearchQuery() { return 2; }
    static constexpr uint64_t NoRemainsFotSearchQuery() { return 4; }
    static constexpr uint64_t SelectApplication() { return 8; }
    static constexpr uint64_t SelectRemains() { return 16; }
};
