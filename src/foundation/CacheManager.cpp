/*
 * Keeps the crash reporter's opt-out flag and crash count in the standard user defaults; absent
 * keys read as false and zero.
 */
#include "foundation/CacheManager.h"

#include "platform/UserDefaults.h"

bool CacheManager::sendCrashReportsDisabled() {
    return platform::UserDefaults::standard().boolForKey(kSendCrashReportsDisabledKey).value_or(false);
}

void CacheManager::setSendCrashReportsDisabled(bool disabled) {
    platform::UserDefaults::standard().setObject(kSendCrashReportsDisabledKey, platform::PlistValue(disabled));
}

uint64_t CacheManager::crashesCount() {
    const auto count = platform::UserDefaults::standard().integerForKey(kCrashesCountKey).value_or(0);
    // A negative stored count reads as zero instead of wrapping to a huge unsigned value.
    return count < 0 ? 0 : uint64_t(count);
}

void CacheManager::incrementCrashesCount() {
    platform::UserDefaults::standard().setObject(kCrashesCountKey, platform::PlistValue(int64_t(crashesCount() + 1)));
}
