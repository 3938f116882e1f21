/*
 * Test doubles and a fixture for the right-hand panel. FakeExtGroup and FakeExtensions answer the
 * extension manager's questions with numbers that a test sets directly. FakePanelList plays the
 * list state and is also its own info-view delegate, recording each screen it is asked to show,
 * and FakePanelOwner hands out that list or null. RightPanelFixture builds on ListsFixture and
 * adds a program bundle with images under the temporary root. Its TearDown clears the shared
 * extension source, the scanning flag and the testing main bundle before the base teardown, so
 * none of them reaches the next test.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ListsTestSupport.h"
#include "extensions/ExtensionsSummarySource.h"
#include "lists/RightPanelOwner.h"
#include "platform/Bundle.h"
#include "shell/AppsListVCInterface.h"
#include "support/ProgramImages.h"
#include "support/SourceTree.h"

// An extension group with fixed numbers.
struct FakeExtGroup : ExtensionGroupSummary {
    FakeExtGroup(int64_t items, uint64_t size, bool calculated) : items(items), size(size), calculated(calculated) {}
    int64_t countOfItems() const override { return items; }
    uint64_t totalSize() const override { return size; }
    bool totalSizeCalculated() const override { return calculated; }
    int64_t items;
    uint64_t size;
    bool calculated;
};

// The extension manager's numbers: the visible count is given as the
// manager would sum it; the login-items group is looked up by type 1.
struct FakeExtensions : ExtensionsSummarySource {
    int64_t visibleCount = 0;
    std::shared_ptr<FakeExtGroup> loginItems;
    std::vector<std::shared_ptr<ExtensionGroupSummary>> groups;  // hidden ones included
    int64_t countOfExtensions() const override { return visibleCount; }
    // Only type 1 gives the login-items group, which stays null until a test sets it. Every other
    // type gives null, whatever the hidden flag says.
    std::shared_ptr<ExtensionGroupSummary> findGroupWithTypeIncludeHidden(uint64_t type, bool) const override {
        return type == 1 ? loginItems : nullptr;
    }
    std::vector<std::shared_ptr<ExtensionGroupSummary>> allGroupsIncludeHidden() const override { return groups; }
};

// The list as the right-hand panel reads it.
struct FakePanelList : RightPanelListState, ScanResultInfoViewDelegate {
    bool leftovers = false;
    std::string query;
    bool noResults = false;
    bool emptyByFilter = false;
    std::string description = "Select an application on the left.";
    std::vector<int64_t> screensAsked;
    bool isLeftoversOnScreen() const override { return leftovers; }
    std::string searchQuery() const override { return query; }
    bool hasntResultsForNonEmptySearchQuery() const override { return noResults; }
    bool isEmptyOnlyBecauseOfFilter() const override { return emptyByFilter; }
    std::string buildRightPanelDescriptionLabel() const override { return description; }
    // Returns itself, so clicks on summary blocks wired to this delegate land in screensAsked.
    ScanResultInfoViewDelegate* scanResultInfoViewDelegate() override { return this; }
    void onScanResultInfoViewSelectedForShowScreenState(int64_t screen) override { screensAsked.push_back(screen); }
};

struct FakePanelOwner : RightPanelOwner {
    int64_t screen = 0;
    bool hasList = true;
    FakePanelList list;
    int64_t screenState() const override { return screen; }
    // With hasList set to false, the owner reports no list at all.
    RightPanelListState* appsListVC() override { return hasList ? &list : nullptr; }
};

// Lists in memory, the program's pictures in a bundle of the temporary root,
// and no extension manager unless a test installs one.
class RightPanelFixture : public ListsFixture {
protected:
    void SetUp() override {
        ListsFixture::SetUp();
        useProgramBundleWithImages(root);
    }
    void TearDown() override {
        // Shared state that tests or SetUp change is put back here, before the base fixture tears
        // down its root.
        ExtensionsSummarySource::setShared(nullptr);
        AppsListManager::GetInstance().setIsScanning(false);
        platform::Bundle::setMainBundleForTesting(nullptr);
        ListsFixture::TearDown();
    }
    // Registers a new fake as the shared source and returns it, so the test can fill in counts and
    // groups afterwards.
    std::shared_ptr<FakeExtensions> installExtensions() {
        auto extensions = std::make_shared<FakeExtensions>();
        ExtensionsSummarySource::setShared(extensions);
        return extensions;
    }
    static std::string grabPath(const char* name) { return std::string(BRISQO_GRAB_DIR) + "/" + name; }
};
