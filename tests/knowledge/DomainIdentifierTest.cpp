/*
 * Checks how each kind of domain identifier builds its unique string, a kind prefix followed by
 * the value, and how the shared builder turns such strings back into identifiers. Bundle and
 * custom values are lower-cased in the unique string while group values keep their case. Restoring
 * accepts only the exact lower-case prefixes, or a child made of a bundle and a group joined by
 * "<<<".
 */
#include <gtest/gtest.h>

#include <string>

#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/DomainChildIdentifier.h"
#include "knowledge/DomainCustomIdentifier.h"
#include "knowledge/DomainGroupIdentifier.h"
#include "knowledge/DomainIdentifierBuilder.h"

TEST(DomainIdentifier, KindsKeepTheirValuesAndLowerCaseWhereTheyShould) {
    // The bundle identifier keeps the case it was given; only the unique string is lower-cased.
    auto bundle = DomainBundleIdentifier::initWithBundleId("Com.Vendor.App");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleIdentifier(), "Com.Vendor.App");
    EXPECT_EQ(bundle->uniqueIdentifier(), "bi:com.vendor.app");
    // An empty bundle identifier makes no identifier.
    EXPECT_FALSE(DomainBundleIdentifier::initWithBundleId(""));
    // Lower-casing is Unicode's, not only ASCII's.
    EXPECT_EQ(DomainBundleIdentifier::initWithBundleId("com.ÉDITEUR.Ça")->uniqueIdentifier(), "bi:com.éditeur.ça");
    EXPECT_EQ(DomainCustomIdentifier::initWithAppId("ABC")->uniqueIdentifier(), "c:abc");
    EXPECT_EQ(DomainGroupIdentifier::initWithGroupId("Suite")->uniqueIdentifier(), "g:Suite");
}

TEST(DomainIdentifierBuilder, RestoresEachKindByItsExactPrefix) {
    struct Case {
        const char* text;
        const char* expected;  // nullptr: nothing
    };
    // An empty value is refused after "bi:" but accepted after "c:" and "g:". A child needs
    // exactly two parts with a group second, so a bundle parent, a missing parent or a third part
    // are all refused.
    const Case cases[] = {
        {"bi:COM.Vendor", "bi:com.vendor"},
        {"bi:", nullptr},
        {"c:", "c:"},
        {"c:ABC", "c:abc"},
        {"g:", "g:"},
        {"g:ABC", "g:ABC"},
        {"BI:com.vendor.app", nullptr},
        {"com.vendor.app", nullptr},
        {"", nullptr},
        {"ch:bi:com.vendor.app<<<g:Suite", "ch:bi:com.vendor.app<<<g:Suite"},
        {"ch:bi:com.vendor.app<<<bi:com.other.app", nullptr},
        {"ch:bi:com.vendor.app", nullptr},
        {"ch:bi:a<<<g:b<<<g:c", nullptr},
    };
    auto& builder = DomainIdentifierBuilder::shared();
    for (const auto& c : cases) {
        auto restored = builder.restoreDomainIdentifierByUniqueIdentifier(std::string_view(c.text));
        if (!c.expected) {
            EXPECT_FALSE(restored) << c.text;
            continue;
        }
        ASSERT_TRUE(restored) << c.text;
        EXPECT_EQ(restored->uniqueIdentifier(), c.expected) << c.text;
    }
    // The restored child keeps both parts as typed identifiers: its parent is the group and its
    // independent part is the bundle.
    auto child = std::dynamic_pointer_cast<const DomainChildIdentifier>(
        builder.restoreDomainIdentifierByUniqueIdentifier(std::string_view("ch:bi:com.vendor.app<<<g:Suite")));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->parentDomainIdentifier()->groupId(), "Suite");
    EXPECT_EQ(child->independentDomainIdentifier()->uniqueIdentifier(), "bi:com.vendor.app");
}
