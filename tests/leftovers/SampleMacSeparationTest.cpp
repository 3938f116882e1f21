// A whole separation run on the sample Mac with the product's knowledge base.
#include <gtest/gtest.h>
#include "support/SourceTree.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "SampleTree.h"
#include "SeparationTestSupport.h"
#include "leftovers/DepFileItem.h"

namespace {

// Runs the separation with the product's knowledge base over a sample Mac generated under root for
// the user tester.
class SampleMacSeparationTest : public SeparationRunFixture {
protected:
    std::string knowledgeBaseSections() const override { return productKnowledgeBaseSections(); }
    void SetUp() override {
        SeparationRunFixture::SetUp();
        SampleTreeOptions options;
        options.userName = "tester";
        std::string error;
        ASSERT_TRUE(generateSampleMac(root.physical(), options, &error)) << error;
    }
};

// Prefix test on the bundle identifier.
bool isApples(const SampleApp& app) { return app.bundleIdentifier.rfind("com.apple.", 0) == 0; }

TEST_F(SampleMacSeparationTest, EachApplicationAndEachRemainsGetsItsOwnFilesAndNothingOfApplesIsOffered) {
    SampleTreeOptions options;
    options.userName = "tester";
    const auto applications = sampleApplications(options);
    const auto remains = sampleRemains(options);
    std::vector<std::string> paths;
    for (const auto& app : applications) paths.push_back(app.path);
    // As the bundle identifier search reports them: a container is a strong reference.
    auto delegate = runFullScan(paths, {{"com.oldvendor.PhotoTool", false}, {"io.gone.Chat", true}});

    // Each offered path mapped to the identifiers of every entry that lists it.
    std::map<std::string, std::vector<std::string>> entriesOfPath;
    for (const auto& entry : delegate->entries)
        for (const auto& [path, group] : entry.files) entriesOfPath[path].push_back(entry.identifier);
    std::map<std::string, int> claims;  // how many applications list a service file
    for (const auto& app : applications)
        for (const auto& file : app.serviceFiles) ++claims[file];
    // No file is delivered twice, but to each of the applications that share it.
    for (const auto& [path, entries] : entriesOfPath) {
        EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()).size(), entries.size()) << path;
        // A file claimed by three applications must appear in three entries; any other file in
        // exactly one.
        EXPECT_EQ(entries.size(), claims[path] > 1 ? size_t(claims[path]) : 1u) << path;
    }

    for (const auto& app : applications) {
        SCOPED_TRACE(app.path);
        // An application counts as shown when some line of apps starts with its path and " -> ".
        const bool shown = std::any_of(delegate->apps.begin(), delegate->apps.end(),
                                       [&](const std::string& line) { return line.rfind(app.path + " -> ", 0) == 0; });
        // Applications with a com.apple. identifier are neither shown nor offered any of their
        // service files.
        if (isApples(app)) {
            EXPECT_FALSE(shown);
            for (const auto& file : app.serviceFiles) EXPECT_FALSE(entriesOfPath.count(file)) << file;
            continue;
        }
        EXPECT_TRUE(shown);
        // The application's bundle is in exactly one entry, whose identifier stands for that
        // application below.
        ASSERT_EQ(entriesOfPath[app.path].size(), 1u);
        const std::string identifier = entriesOfPath[app.path].front();
        for (const auto& file : app.serviceFiles) {
            // A file only this application claims goes to this application's entry.
            if (claims[file] == 1) {
                ASSERT_TRUE(entriesOfPath.count(file)) << file;
                EXPECT_EQ(entriesOfPath[file].front(), identifier) << file;
            } else if (entriesOfPath.count(file)) {
                // Shared by several applications: theirs together, never
                // silently one of theirs.
                const auto& owners = entriesOfPath[file];
                EXPECT_NE(std::find(owners.begin(), owners.end(), identifier), owners.end()) << file;
            }
        }
    }

    // All paths of one remains entry go to a single owner, and that owner is no installed
    // application's entry.
    for (const auto& gone : remains) {
        SCOPED_TRACE(gone.identifier);
        std::set<std::string> owners;
        for (const auto& path : gone.paths) {
            ASSERT_TRUE(entriesOfPath.count(path)) << path;
            owners.insert(entriesOfPath[path].front());
        }
        EXPECT_EQ(owners.size(), 1u);
        for (const auto& app : applications) {
            if (entriesOfPath.count(app.path)) {
                EXPECT_FALSE(owners.count(entriesOfPath[app.path].front()));
            }
        }
    }

    // Apple's own files are system files or not offered at all.
    for (const auto& [path, entries] : entriesOfPath) EXPECT_EQ(path.find("com.apple."), std::string::npos) << path;
    // The global preferences file is counted among the system paths.
    EXPECT_TRUE(systemPaths().count(root.home() + "/Library/Preferences/.GlobalPreferences.plist"));
}

}  // namespace
