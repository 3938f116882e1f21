/*
 * Builds BundleIdItem values from raw identifier text. The text is turned into its composed form,
 * and its strength is decided from the requested flag, the knowledge base and the com.apple.
 * prefix, in that order.
 */
#include "leftovers/BundleIdItem.h"

#include "knowledge/CanonicalText.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/KnowledgeBase.h"

std::shared_ptr<BundleIdItem> BundleIdItem::bundleIdWithStrongAppReference(std::optional<std::string_view> bundleId,
                                                                          bool strongAppReference) {
    if (!bundleId || bundleId->empty()) return nullptr;
    std::string identifier = canonicallyComposedText(*bundleId);
    bool strong = strongAppReference;
    // Only a request for strong consults the knowledge base, so a weak request is never raised to
    // strong here.
    if (strong) {
        auto group = KnowledgeBase::sharedInstance().groupByDomainIdentifier(DomainBundleIdentifier::initWithBundleId(identifier));
        if (group && group->isSeparateApp() == 1) strong = true;
        if (group && group->isSeparateApp() == 2) strong = false;
    }
    // Checked last, case-sensitively and on the composed text, so it overrides the knowledge
    // base's answer.
    if (identifier.rfind("com.apple.", 0) == 0) strong = false;
    return std::make_shared<BundleIdItem>(std::move(identifier), strong);
}
