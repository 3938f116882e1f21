/*
 * Fixed texts shared by several windows, each a compile-time string view that needs no allocation
 * and lives for the whole program.
 */
#pragma once

#include <string_view>

// Constant texts shared by several windows.
struct ConstStrings {
    static constexpr std::string_view reportFileName() { return "report"; }
    static constexpr std::string_view unknownOrDidNotCountableSize() { return "--"; }
    static constexpr std::string_view undisplayableSortMenuTitle() { return "Sort"; }
    static constexpr std::string_view undisplayableFilterMenuTitle() { return "Filter"; }
};
