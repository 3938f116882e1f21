#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "strings/SharingLocalizableEntries.h"

// Texts handed to the sharing services. They are formatted without the
// user's locale. The tables hold this product's texts only, so the product
// type and the edition flag the callers pass choose nothing.
class SharingLocalizable : public SharingLocalizableEntries {
public:
    static std::string brisqo_twitterShareMessageWithCompanyMentionLinkIsProApp(std::string_view productName,
                                                                                std::string_view companyMention,
                                                                                std::string_view link, bool isProApp);
    static std::string facebookShareMessageWithProductTagCompanyMention(uint64_t productType,
                                                                       std::string_view productName);
    static std::string emailSubjectForWith(uint64_t productType, std::string_view productName);
    static std::string emailBodyForWithLink(uint64_t productType, std::string_view productName, std::string_view link);
};
