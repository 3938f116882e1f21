/*
 * Provides fakes and a gtest fixture for tests of the extensions groups list.
 * FakeExtListController records every group handed to the pane and forwards it to its embedded
 * FakeExtensionsPane, which keeps the last group and counts select-all requests.
 * ExtListFixture::SetUp starts the Qt test app and clears shared state. It then copies the images
 * into the main bundle's Resources under a temporary root and points the main bundle there.
 * Finally it builds five HeldScannerGroup groups into an ExtGroups with a fresh skip list and the
 * core groups hidden. TearDown undoes the bundle and alert presenter, releases held scanners and
 * clears the state again; addItem and select build and pick items for the tests.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"
#include "extensions/SelectionAccess.h"
#include "ExtTestSupport.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "QtTestApp.h"
#include "ScriptedAlertPresenter.h"
#include "settings/ExtSkipList.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/ApplicationsVCInterface.h"
#include "shell/RightPanelInterfaces.h"
#include "support/TempRoot.h"

// The extensions pane as the list sees it: the group shown and the requests
// to select all.
struct FakeExtensionsPane : AppDepExtensionsVCInterface {
    QWidget* view() override { return nullptr; }
    void setController(ApplicationsVCInterface*) override {}
    // Only stores the group, so currentGroup reports exactly what the controller last passed on.
    void updateWithGroup(const std::shared_ptr<GenericExtGroup>& group) override { current = group; }
    std::shared_ptr<GenericExtGroup> currentGroup() const override { return current; }
    void doSelectAll() override { ++selectAllRequests; }
    // Reports no selection whatever the tests have selected.
    bool hasSelectedExtensions() const override { return false; }
    std::shared_ptr<GenericExtGroup> current;
    int selectAllRequests = 0;
};

// The main content controller: records the groups handed to the pane.
struct FakeExtListController : ApplicationsVCInterface {
    int64_t screenState() const override { return kScreenExtensions; }
    void setScreenState(int64_t) override {}
    void onScreenStateUpdateFinished() override {}
    void onScanStarted() override {}
    void onScanFinished() override {}
    bool isOverlayVisible() const override { return false; }
    ConcurrentSelectionAlertManager* concurrentSelectionAlertManager() override { return nullptr; }
    void showFolderWillNotBeRemovedAlertForGroup(const std::shared_ptr<AppsGroupItem>&) override {}
    ToolBarVC* toolBarVC() override { return nullptr; }
    BottomBarVC* bottomBarVC() override { return nullptr; }
    void showSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>&,
                                                   std::function<void(bool)> completion) override {
        // The completion runs at once with false, so code waiting on the removal view continues
        // without one being shown.
        if (completion) completion(false);
    }
    bool hideAndRemoveSelectedViewForced(bool) override { return false; }
    bool isRemoveSelectedFilesViewVisible() const override { return false; }
    void showAppDepExtensionsVC() override { ++paneShown; }
    void removeAppDepExtensionsVC() override {}
    void showScanResults() override {}
    // Appends in call order and keeps duplicates, then forwards, so pane.current always equals
    // shownGroups.back().
    void updateAppDepExtensionsVCWithGroup(const std::shared_ptr<GenericExtGroup>& group) override {
        shownGroups.push_back(group);
        pane.updateWithGroup(group);
    }
    AppDepExtensionsVCInterface* appDepExtensionsVC() const override {
        // The const_cast lets the const getter return the mutable interface pointer; it points
        // into this object and lives as long as the controller.
        return const_cast<FakeExtensionsPane*>(&pane);
    }

    int paneShown = 0;
    std::vector<std::shared_ptr<GenericExtGroup>> shownGroups;
    FakeExtensionsPane pane;
};

// A temporary root whose main bundle holds the program's images, fresh
// settings, the alerts answered from a script, and five groups: launch
// agents, login items, screen savers, and the core groups internet plug-ins
// and preference panes (hidden, as at a first start).
class ExtListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        // Clearing before setup as well as after keeps managers and defaults left by an earlier
        // test out of this one.
        resetState();
        namespace fs = std::filesystem;
        const fs::path resources = root.phys("/Applications/Brisqo Pro.app/Contents/Resources");
        fs::create_directories(resources);
        // copy_file with default options fails when the target name already exists, so this relies
        // on Resources starting empty.
        for (const auto& entry : fs::directory_iterator(BRISQO_IMAGES_DIR))
            fs::copy_file(entry.path(), resources / entry.path().filename());
        // Set only after the images are in place, so lookups through the main bundle find them.
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath("/Applications/Brisqo Pro.app"));
        home = root.home();
        agents = makeGroup(ExtGroupTypeLaunchAgents);
        logins = makeGroup(ExtGroupTypeLoginItems);
        plugins = makeGroup(ExtGroupTypeInternetPlugins);
        savers = makeGroup(ExtGroupTypeScreenSavers);
        panes = makeGroup(ExtGroupTypePreferencePanes);
        // The groups are kept in this order, with a new, empty skip list.
        groups = ExtGroups::initWithGroups({agents, logins, plugins, savers, panes}, std::make_shared<ExtSkipList>());
        // Plug-ins and preference panes are the core groups hidden here.
        groups->setCoreGroupsHidden(true);
    }
    void TearDown() override {
        // Presenter and bundle are cleared first, then the held scanners are released, before the
        // shared managers are reset.
        AlertPresenter::setSharedForTesting(nullptr);
        platform::Bundle::setMainBundleForTesting(nullptr);
        HeldScanner::releaseAll();
        resetState();
    }
    static void resetState() {
        // Draining first runs any queued main-queue blocks against the old managers before they
        // are replaced.
        platform::drainMainQueue();
        ExtManager::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
    }
    static std::shared_ptr<GenericExtGroup> makeGroup(ExtGroupType type) {
        // No content path is given, and the group is built with the HeldScannerGroup scanner type.
        return GenericExtGroup::initWithTypeAndContentPath<HeldScannerGroup>(type, std::nullopt);
    }
    // An item of the group over a new file of that many bytes, sized.
    std::shared_ptr<GenericExtItem> addItem(const std::shared_ptr<GenericExtGroup>& group, const std::string& name,
                                            size_t bytes = 4) {
        // For example, name "a" with the default 4 bytes writes "xxxx" at <home>/Library/Items/a.
        const std::string path = home + "/Library/Items/" + name;
        root.write(path, std::string(bytes, 'x'));
        auto item = GenericExtItem::initWithGroupEnableStateAndContentPath(group, true, path);
        group->addItem(item);
        // EXPECT rather than ASSERT, so a timeout after the limit of 30 still returns the item and
        // the test goes on.
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return item->totalSizeCalculated(); }, 30));
        // Runs the work queued once the size was reported before the caller looks at the item.
        platform::drainMainQueue();
        return item;
    }
    static void select(const std::shared_ptr<GenericExtItem>& item) {
        // An access built with true and a null second argument must still be allowed to change
        // selection before it is applied.
        SelectionAccess access(true, nullptr);
        access.allowToChangeSelection();
        item->applySelectionStateWithAccess(access);
    }

    TempRoot root{"tester"};
    std::string home;
    ScriptedAlertPresenterScope alerts;
    FakeExtListController controller;
    std::shared_ptr<GenericExtGroup> agents, logins, plugins, savers, panes;
    std::shared_ptr<ExtGroups> groups;
};
