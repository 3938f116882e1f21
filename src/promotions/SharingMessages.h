#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The texts and the link that the share items hand to the sharing services.
enum class SharingMessagesType : int64_t {
    Twitter = 0,
    Facebook = 1,
    EmailSubject = 2,
    EmailBody = 3,
};

class SharingMessages {
public:
    static constexpr std::string_view kCompanyMention = "@Quorvel";
    // The product page, host and path, without scheme.
    static constexpr std::string_view kProductPage = "quorvel.com/brisqo-pro/";

    static std::string messageWithMessageTypeForProductType(SharingMessagesType type, int64_t productType);
    // "https://" and the product page.
    static std::string facebookLinkForProductType(int64_t productType);
};
