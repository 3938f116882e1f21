/*
 * Forwards each sharing text to its table entry with only the product name, mention and link. The
 * product type and edition flag are accepted from callers and dropped.
 */
#include "strings/SharingLocalizable.h"

// The flag is unnamed, so both editions get the same message.
std::string SharingLocalizable::brisqo_twitterShareMessageWithCompanyMentionLinkIsProApp(
    std::string_view productName, std::string_view companyMention, std::string_view link, bool /*isProApp*/) {
    return twitterShareMessage(productName, companyMention, link);
}

std::string SharingLocalizable::facebookShareMessageWithProductTagCompanyMention(uint64_t /*productType*/,
                                                                                std::string_view productName) {
    return facebookShareMessage(productName);
}

std::string SharingLocalizable::emailSubjectForWith(uint64_t /*productType*/, std::string_view productName) {
    return emailSubject(productName);
}

std::string SharingLocalizable::emailBodyForWithLink(uint64_t /*productType*/, std::string_view productName,
                                                     std::string_view link) {
    return emailBody(productName, link);
}
