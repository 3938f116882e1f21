/*
 * Reads the system version once per instance and caches the "or higher" answers at construction,
 * so the getters never compare again. resetForTesting moves the instance into a list that is never
 * freed, so earlier references stay valid, and the next GetInstance reads the version afresh.
 */
#include "foundation/MacOSVersion.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/PropertyList.h"
#include "platform/Text.h"

namespace {
std::mutex g_mutex;
std::unique_ptr<MacOSVersion>* g_instance = new std::unique_ptr<MacOSVersion>;
}  // namespace

MacOSVersion& MacOSVersion::GetInstance() {
    std::lock_guard lock(g_mutex);
    if (!*g_instance) g_instance->reset(new MacOSVersion);
    return **g_instance;
}

void MacOSVersion::resetForTesting() {
    std::lock_guard lock(g_mutex);
    static std::vector<std::unique_ptr<MacOSVersion>> retired;
    if (*g_instance) retired.push_back(std::move(*g_instance));
}

MacOSVersion::MacOSVersion() {
    if (auto plist = platform::readPropertyListDictionary("/System/Library/CoreServices/SystemVersion.plist"))
        m_sMacOSVersion = platform::plistString(*plist, "ProductVersion");
    initCachedData();
}

void MacOSVersion::initCachedData() {
    m_bIs_10_9_orHigher = isMacOSHasVersionOrLowerOrHigher("10.9", false, true);
    m_bIs_10_10_orHigher = isMacOSHasVersionOrLowerOrHigher("10.10", false, true);
    m_bIs_10_11_orHigher = isMacOSHasVersionOrLowerOrHigher("10.11", false, true);
    m_bIs_10_12_orHigher = isMacOSHasVersionOrLowerOrHigher("10.12", false, true);
    is_10_14_orHigher_ = isMacOSHasVersionOrLowerOrHigher("10.14", false, true);
}

bool MacOSVersion::isMacOSHasVersionOrLowerOrHigher(std::optional<std::string_view> version, bool orLower,
                                                    bool orHigher) const {
    // A missing given or system version, or asking for lower and higher at once, matches any
    // system.
    if (!version || !m_sMacOSVersion || (orLower && orHigher)) return true;
    // orHigher accepts c <= 0 and orLower accepts c >= 0. With both false, only an equal version
    // matches.
    int c = platform::compareNumeric(*version, *m_sMacOSVersion);  // given against system
    if (orHigher) return c <= 0;
    if (orLower) return c >= 0;
    return c == 0;
}
