#pragma once

#include "promotions/PromoSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The maker's web site: every address of the maker's pages is built on it.
inline constexpr std::string_view kMakerWebSiteURL = "https://www.quorvel.com";

// Two program constants that both programs use: the product's short name and
// the help page about checking removed applications.
class Consts {
public:
    static Consts& GetInstance();
    std::string getMainAppName() const;
    std::string getCustomNotificationHelpURL() const;

private:
    Consts() = default;
};

// The few promotion operations the shell needs while the promotion manager
// does not offer them yet.
struct ShellPromo {
    // The product's short name.
    static std::string getAppShortName() { return "Brisqo"; }
    // This product's type for the share texts.
    static uint64_t productType() { return 2; }
};

// An address of the maker's site on `path` ("/products/"): the site's
// address followed by the path.
std::string makerURLWithPath(std::string_view path);

// URLWithUTMmarksFromString: the promotions' one helper for the link marks.
