#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "leftovers/BundleTreeListener.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "support/TempRoot.h"

class BundleDepFileItem;
class BundleTreeNode;
class DepFileItem;
class RootTreeNode;
class SeparatorByName;

// A virtual root for one test of the domain tree and its separators: the
// program's bundle as the main bundle with an embedded knowledge base made
// from the given sections, fresh user defaults and settings, and no update
// check due. The user is "tester".
class BundleTreeFixture : public ::testing::Test {
protected:
    static constexpr const char* kProgramPath = "/Applications/Brisqo Pro.app";

    void SetUp() override { setUpWithKnowledgeBase(""); }
    void TearDown() override;
    // Sections inside the knowledge base's `base` element.
    void setUpWithKnowledgeBase(std::string_view sections);

    // An application-shaped bundle with the given Info.plist entries.
    void writeBundle(const std::string& path, const platform::PlistDict& info) const;
    // A bundle item of the bundle at the path (nothing when none can be made).
    std::shared_ptr<BundleDepFileItem> bundleItem(const std::string& path, int32_t group = -1) const;
    // A found file of an existing path.
    std::shared_ptr<DepFileItem> fileItem(const std::string& path, int32_t group = 10) const;

    TempRoot root{"tester"};
    std::shared_ptr<platform::ManualClock> clock;
};

// Stands in for the separation engine as the root's listener: records the
// tree's events and, like the engine, registers nodes and application names
// with a name separator when one is set.
class RecordingTreeListener : public BundleTreeListener {
public:
    void onAddedSubBundleTree(const std::shared_ptr<BundleTreeNode>& node) override;
    void onAddedBundleDepItemAddedToTree(const std::shared_ptr<BundleDepFileItem>& item,
                                         const std::shared_ptr<BundleTreeNode>& tree) override;

    std::vector<std::string> addedNodes;  // full names
    std::vector<std::string> addedApps;   // "<path> -> <full name>"
    SeparatorByName* separator = nullptr;
};
