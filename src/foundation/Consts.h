#pragma once

#include <string>
#include <string_view>

// The maker's web site: every address of the maker's pages is built on it.
inline constexpr std::string_view kMakerWebSiteURL = "https://www.quorvel.com";

// The program constants that both programs use, each written here once: the
// product's short name and the help page about checking removed applications.
class Consts {
public:
    static Consts& GetInstance();
    std::string getMainAppName() const;
    std::string getCustomNotificationHelpURL() const;

private:
    Consts() = default;
};

// An address of the maker's site on `path` ("/products/"): the site's
// address followed by the path.
std::string makerURLWithPath(std::string_view path);
