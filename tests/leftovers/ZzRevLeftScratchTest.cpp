/*
 * Runs full separation scans over a home folder holding oddly named preference files, containers
 * and saved states, plus a deeply nested cache, and prints what came out instead of asserting on
 * it. It prints each entry with its files and groups, the paths left unplaced and, in the first
 * test, a slice of the report. The fixture's knowledge base is cut down to the three rule sections
 * in kSections.
 */
#include <gtest/gtest.h>
#include <iostream>
#include "SeparationTestSupport.h"
#include "leftovers/SeparationReport.h"

namespace {
// Returned by knowledgeBaseSections below, so the scan matches against these three rules only:
// preferences, application support and caches.
const char* const kSections = R"(
<rules>
  <rule path="~/Library/Preferences" deep="1"><f deep="1" type="file" group="preferences"/></rule>
  <rule path="~/Library/Application Support" deep="-1"><f deep="1" group="application support"/></rule>
  <rule path="~/Library/Caches" deep="-1"><f group="caches"/></rule>
</rules>
)";
class ZzScratch : public SeparationRunFixture {
protected:
    std::string knowledgeBaseSections() const override { return kSections; }
};
TEST_F(ZzScratch, OddNames) {
    writeApp("/Applications/Example.app", "com.example.app", "Example");
    for (const char* n : {"...plist", "....plist", ". .plist", ".plist", "\xff\xfe.plist", "com..x.plist", "com.\xff.y.plist", "..", "com.example..plist", "com.example.app.plist"})
        root.write(std::string("~/Library/Preferences/") + n);
    root.mkdir("~/Library/Containers/com..foo");
    root.mkdir("~/Library/Containers/...");
    root.mkdir("~/Library/Containers/\xff.\xfe.x");
    root.mkdir("~/Library/Saved Application State/..savedState");
    root.mkdir("~/Library/Saved Application State/.savedState");
    std::string deep = "~/Library/Caches/com.example.app";
    // Appends 400 segments, so the file written next sits 400 folders below the application's
    // cache folder.
    for (int i = 0; i < 400; ++i) deep += "/d";
    root.write(deep + "/f");
    root.write("~/Library/Caches/com.unknown.vendor.cache");
    auto delegate = runFullScan({"/Applications/Example.app"}, {{"com..foo", true}, {"...", true}, {"\xff.\xfe.x", true}, {".", false}, {"..", false}});
    for (auto& e : delegate->entries) {
        std::cout << "ENTRY " << e.identifier << "\n";
        for (auto& [p, g] : e.files) std::cout << "   " << p << " " << g << "\n";
    }
    for (auto& p : unplacedPaths()) std::cout << "UNPLACED " << p << "\n";
    std::string report = SeparationReport::createReport(engine);
    // Prints at most 3000 characters, starting at the tree separation heading; if the heading is
    // absent, find returns npos and substr throws std::out_of_range, which ends the test.
    std::cout << report.substr(report.find(" === Tree Separation"), 3000) << "\n";
}
}
namespace {
TEST_F(ZzScratch, LeadingDot) {
    writeApp("/Applications/Example.app", "com.example.app", "Example");
    root.write("~/Library/Preferences/.com.vendor.plist");
    root.write("~/Library/Caches/company-notes.txt");
    root.write("~/Library/Caches/com.unknown.vendor.cache");
    auto delegate = runFullScan({"/Applications/Example.app"}, {{".com.vendor", false}});
    for (auto& e : delegate->entries) {
        std::cout << "ENTRY " << e.identifier << "\n";
        for (auto& [p, g] : e.files) std::cout << "   " << p << " " << g << "\n";
    }
    for (auto& p : unplacedPaths()) std::cout << "UNPLACED " << p << "\n";
    // Also lists the system paths, which the first test does not print.
    for (auto& p : systemPaths()) std::cout << "SYSTEM " << p << "\n";
}
}
