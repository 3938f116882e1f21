/*
 * Builds custom domains by lower-casing the app identifier once in initWithAppId. The constructor
 * takes text that is already lower case, so appId() and the value inside the unique identifier are
 * the same text.
 */
#include "knowledge/DomainCustomIdentifier.h"

#include "knowledge/UnicodeText.h"

DomainCustomIdentifier::DomainCustomIdentifier(std::string lowercasedAppId)
    : DefaultDomainIdentifier(prefix, lowercasedAppId), m_appId(std::move(lowercasedAppId)) {}

std::shared_ptr<DomainCustomIdentifier> DomainCustomIdentifier::initWithAppId(std::string_view appId) {
    return std::make_shared<DomainCustomIdentifier>(UnicodeText::lowercased(appId));
}

std::shared_ptr<DomainCustomIdentifier> DomainCustomIdentifier::initWithRestoredValue(std::string_view value) {
    return initWithAppId(value);
}
