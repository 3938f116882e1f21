#pragma once

#include <cstdint>
#include <string_view>

// The crash reporter's two stored values, in the program's user defaults.
class CacheManager {
public:
    static constexpr std::string_view kSendCrashReportsDisabledKey = "Crashes:SendCrashReportsDisabled";
    static constexpr std::string_view kCrashesCountKey = "Crashes:CrashesCountKey";

    static bool sendCrashReportsDisabled();
    static void setSendCrashReportsDisabled(bool disabled);
    static uint64_t crashesCount();
    static void incrementCrashesCount();
};
