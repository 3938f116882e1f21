/*
 * Opens the packed knowledge base shipped as a resource, at the path the build defines, and checks
 * what it holds. The file goes through the same steps as at run time: decompressData with the
 * default passphrase, then KBXMLDocument::initWithData. A second, direct pugixml parse reads the
 * root version attribute, after which the decrypted text is wiped. The rest walks the domains,
 * rules, separators, domain groups and system skip list, checking that a set of known entries is
 * present.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <pugixml.hpp>

#include "knowledge/DataChangeCommon.h"
#include "knowledge/DataDecompressor.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/KBSeparators.h"
#include "knowledge/KBXMLDocument.h"

namespace {
std::string readPacked() {
    // A missing file reads as an empty string, which the first assertion reports together with the
    // path.
    std::ifstream in(BRISQO_KB_RESOURCE_PATH, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(EmbeddedKnowledgeBase, LoadsAndListsItsSystemDomains) {
    const std::string packed = readPacked();
    ASSERT_FALSE(packed.empty()) << BRISQO_KB_RESOURCE_PATH;
    auto plain = DataDecompressor::decompressData(packed, StoredDataFormat::kDefaultPassphrase);
    ASSERT_TRUE(plain);
    auto document = KBXMLDocument::initWithData(*plain);
    ASSERT_TRUE(document);

    pugi::xml_document raw;
    // pugixml's load_buffer copies the bytes, so wiping plain afterwards leaves raw intact.
    ASSERT_TRUE(raw.load_buffer(plain->data(), plain->size()));
    EXPECT_STREQ(raw.document_element().attribute("version").value(), "49");
    DataChangeCommon::wipe(*plain);

    std::set<std::string> system, notSystem;
    ASSERT_TRUE(document->domains());
    // isSystem is optional, so comparing with true and with false keeps a domain without the flag
    // out of both sets.
    document->domains()->iterateDomains([&](const KBXMLDomain& d) {
        ASSERT_TRUE(d.domain());
        if (d.isSystem() == true) system.insert(d.domain()->uniqueIdentifier());
        if (d.isSystem() == false) notSystem.insert(d.domain()->uniqueIdentifier());
    });
    for (const char* id : {"bi:com.apple", "bi:com.apple.finder", "bi:com.apple.dock", "bi:com.apple.loginwindow"})
        EXPECT_TRUE(system.count(id)) << id;
    EXPECT_TRUE(notSystem.count("bi:com.apple.dt.xcode"));

    // Search rules cover the standard Library folders of the user and of the system.
    std::set<std::string> searched;
    size_t groupedFilters = 0;
    document->rules()->iterateRules([&](const KBXMLRule& rule) {
        // A rule without a path is recorded as the empty string.
        searched.insert(rule.path().value_or(""));
        // Only filters are visited here, and a group of -1 means the filter names no known group.
        rule.iterateSubItemsWithSubRulesActionFilterAction(
            nullptr, [&](const KBXMLRuleFilter& f) { groupedFilters += f.group() >= 0; });
    });
    for (const char* folder :
         {"Application Support", "Application Support/CrashReporter", "Caches", "Preferences", "Logs",
          "Logs/DiagnosticReports", "LaunchAgents", "Internet Plug-Ins", "PreferencePanes", "Services", "QuickLook",
          "Spotlight", "Screen Savers"}) {
        EXPECT_TRUE(searched.count(std::string("~/Library/") + folder)) << folder;
        EXPECT_TRUE(searched.count(std::string("/Library/") + folder)) << folder;
    }
    for (const char* folder : {"~/Library/Preferences/ByHost", "~/Library/Containers", "~/Library/Group Containers",
                               "~/Library/Application Scripts", "~/Library/Saved Application State",
                               "~/Library/Cookies", "~/Library/WebKit", "~/Library/HTTPStorages",
                               "/Library/LaunchDaemons", "/Library/PrivilegedHelperTools"})
        EXPECT_TRUE(searched.count(folder)) << folder;
    // More grouped filters than distinct rule paths means the searched folders carry, on average,
    // more than one grouped filter each.
    EXPECT_GT(groupedFilters, searched.size());

    KBSeparators separators(document->separators());
    // The name-component separator excludes "helper", and the original-name separator maps an
    // application's display name to its bundle identifier.
    EXPECT_TRUE(separators.nameComponentSeparator().isExcludedSeparatorData("helper"));
    EXPECT_EQ(separators.originalNameSeparator()
                  .domainIdentifierForSeparatorData("Google Chrome")
                  ->uniqueIdentifier(),
              "bi:com.google.chrome");

    size_t groups = 0;
    document->domainGroups()->iterateDomainGroups([&](const KBXMLDomainGroup&) { ++groups; });
    EXPECT_GE(groups, 1u);

    std::set<std::string> protectedPaths;
    // Each item contributes its path as written, with "~" not expanded.
    for (const auto& item : document->systemSkipList()->items()) protectedPaths.insert(item.path());
    for (const char* path : {"~/Library/Application Support/AddressBook", "~/Library/Preferences/com.apple.AddressBook.plist",
                             "~/Library/Calendars", "~/Library/Keychains", "~/Library/Application Support/com.apple.TCC"})
        EXPECT_TRUE(protectedPaths.count(path)) << path;
}
