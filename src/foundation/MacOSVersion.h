#pragma once

#include <optional>
#include <string>
#include <string_view>

// The running system's version, read once from SystemVersion.plist. An
// unreadable version answers YES to every test, so the program behaves as on
// the newest system.
class MacOSVersion {
public:
    static MacOSVersion& GetInstance();
    static void resetForTesting();

    const std::optional<std::string>& version() const { return m_sMacOSVersion; }
    bool is_10_9_orHigher() const { return m_bIs_10_9_orHigher; }
    bool is_10_10_orHigher() const { return m_bIs_10_10_orHigher; }
    bool is_10_11_orHigher() const { return m_bIs_10_11_orHigher; }
    bool is_10_12_orHigher() const { return m_bIs_10_12_orHigher; }
    bool is_10_14_orHigher() const { return is_10_14_orHigher_; }

    bool isMacOSHasVersionOrLowerOrHigher(std::optional<std::string_view> version, bool orLower, bool orHigher) const;

private:
    MacOSVersion();
    void initCachedData();

    std::optional<std::string> m_sMacOSVersion;
    bool m_bIs_10_9_orHigher = true;
    bool m_bIs_10_10_orHigher = true;
    bool m_bIs_10_11_orHigher = true;
    bool m_bIs_10_12_orHigher = true;
    bool is_10_14_orHigher_ = true;
};
