/*
 * Builds the share texts for each sharing service from localized templates, filling in the product
 * name and, for the mail body, the product page link.
 */
#include "promotions/SharingMessages.h"

#include "promotions/PromoManager.h"
#include "strings/SharingLocalizable.h"

namespace {

std::string productName() {
    // Falls back to the product's short name when the bundle gives an empty name.
    std::string name = PromoManager::getAppName();
    return name.empty() ? Consts::GetInstance().getMainAppName() : name;
}

}  // namespace

// The product type is ignored: every type gets the same link.
std::string SharingMessages::facebookLinkForProductType(int64_t /*productType*/) {
    return "https://" + std::string(kProductPage);
}

std::string SharingMessages::messageWithMessageTypeForProductType(SharingMessagesType type, int64_t productType) {
    const std::string name = productName();
    switch (type) {
        case SharingMessagesType::Twitter:
            // The Twitter text does not use the product type.
            return SharingLocalizable::brisqo_twitterShareMessageWithCompanyMentionLinkIsProApp(name, kCompanyMention,
                                                                                                kProductPage, true);
        case SharingMessagesType::Facebook:
            return SharingLocalizable::facebookShareMessageWithProductTagCompanyMention(uint64_t(productType), name);
        case SharingMessagesType::EmailSubject:
            return SharingLocalizable::emailSubjectForWith(uint64_t(productType), name);
        case SharingMessagesType::EmailBody:
            return SharingLocalizable::emailBodyForWithLink(uint64_t(productType), name,
                                                            facebookLinkForProductType(productType));
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer; the
    // text is then empty.
    return {};
}
