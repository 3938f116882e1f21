/*
 * Sets up gtest fixtures for the files panel. FakeFilesPanelOwner stands in for the panel's
 * controller: it answers screen questions from its own fields, completes remove requests at once
 * with false, and records what the panel asks of it. FilesPanelFixture builds on the shared-files
 * fixture, installs a scripted sheet presenter and the program's images, and then creates an
 * AppDependenciesVC wired to that owner and sized for each test. Helpers select an entry into the
 * panel, drain the main queue, read the outline back as indented names, fill a folder item's
 * contents and register extra applications with files. TearDown undoes SetUp in reverse, so the
 * panel goes before the presenter and the base fixture.
 */
#pragma once

#include <QApplication>
#include <QTreeView>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "SharedFilesTestSupport.h"
#include "lists/filespanel/AppDependenciesVC.h"
#include "lists/filespanel/CustomOutlineView.h"
#include "foundation/SimpleFileTree.h"
#include "leftovers/AppDependencyDocIconItem.h"
#include "leftovers/AppDependencyLoginItem.h"
#include "review/ConcurrentSelectionAlertManager.h"
#include "shell/ApplicationsVCInterface.h"
#include "support/ScriptedSheetPresenter.h"
#include "support/ProgramImages.h"
#include "support/SourceTree.h"
#include "platform/Bundle.h"

// The panel's owner: the screen, the shared-files questions on a test
// window, and what the panel asked of it.
struct FakeFilesPanelOwner : ApplicationsVCInterface {
    // Each owner makes its own test window, and the alert manager reads this field through its
    // lambda each time it needs the window.
    std::shared_ptr<platform::Window> window = makeTestWindow();
    // The lambda captures this, so the manager follows this object's window field, and a copied
    // owner would still point at the original.
    ConcurrentSelectionAlertManager alerts{[this] { return platform::WindowHandle(window); }};
    // Starts on the applications screen, and setScreenState only stores the value, so tests can
    // read back the screen the panel chose.
    int64_t screen = kScreenApplications;
    // Raised by showScanResults, so a test can check how many times the panel asked for the
    // results view.
    int scanResultsShown = 0;
    // Every group the panel warned about, in call order, with duplicates kept.
    std::vector<std::shared_ptr<AppsGroupItem>> folderAlerts;

    int64_t screenState() const override { return screen; }
    void setScreenState(int64_t value) override { screen = value; }
    void onScreenStateUpdateFinished() override {}
    void onScanStarted() override {}
    void onScanFinished() override {}
    bool isOverlayVisible() const override { return false; }
    ConcurrentSelectionAlertManager* concurrentSelectionAlertManager() override { return &alerts; }
    void showFolderWillNotBeRemovedAlertForGroup(const std::shared_ptr<AppsGroupItem>& group) override {
        folderAlerts.push_back(group);
    }
    ToolBarVC* toolBarVC() override { return nullptr; }
    BottomBarVC* bottomBarVC() override { return nullptr; }
    void showSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>&,
                                                   std::function<void(bool)> completion) override {
        // Answers at once and with false, so the caller's continuation runs inside this call as if
        // the view had not been shown.
        if (completion) completion(false);
    }
    bool hideAndRemoveSelectedViewForced(bool) override { return false; }
    bool isRemoveSelectedFilesViewVisible() const override { return false; }
    void showAppDepExtensionsVC() override {}
    void removeAppDepExtensionsVC() override {}
    void showScanResults() override { ++scanResultsShown; }
};

// A files panel at the size of the right-hand pane over the shared-files
// entries (Alpha and Beta share files, a remains entry, the group "Suite").
class FilesPanelFixture : public SharedFilesFixture {
protected:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 560;

    void SetUp() override {
        // The Qt application must exist before any widget, and the base SetUp runs before the
        // bundle images are set up under root.
        qtTestApp();
        SharedFilesFixture::SetUp();
        // The program's images, found by name in the main bundle.
        useProgramBundleWithImages(root);
        // Installed before the panel exists, so any sheet the panel opens goes to the script.
        presenter = ScriptedSheetPresenter::install();
        panel = std::make_unique<AppDependenciesVC>();
        panel->setController(&owner);
        panel->view()->resize(kWidth, kHeight);
    }
    void TearDown() override {
        // The panel is destroyed before the presenter and before the queue is drained, so work it
        // queued runs now rather than during the next test.
        panel.reset();
        presenter.reset();
        platform::drainMainQueue();
        // The test bundle is cleared before the base TearDown, which may remove the root the
        // bundle was made under.
        platform::Bundle::setMainBundleForTesting(nullptr);
        SharedFilesFixture::TearDown();
    }

    void show(const AppsContainerPtr& entry, bool leftover = false) {
        // The 0 is passed unchanged as the filter state, and leftover marks the entry as a remains
        // entry.
        panel->setSelectedAppItemWithFilterStateIsLeftover(entry, 0, leftover);
    }
    // Runs the main queue until nothing is left (announcements queue more).
    static void settle() {
        // drainMainQueue returns how many items it ran, and the loop stops only after a pass that
        // ran none.
        while (platform::drainMainQueue() > 0) {
        }
    }
    CustomOutlineView& outline() { return *panel->outlineViewDependencies(); }
    AppDependenciesOutlineModel& model() { return *panel->outlineModel(); }
    AppDependenciesCellDelegate& cells() { return *panel->cellDelegate(); }

    // The rows the outline shows, top down, indented by level.
    std::vector<std::string> rows() {
        std::vector<std::string> names;
        for (int row = 0; row < panel->numberOfRows(); ++row) {
            const QModelIndex index = panel->indexOfRow(row);
            int level = 0;
            // The level is the number of valid ancestors, so a top-level row, whose parent is
            // invalid, stays at 0.
            for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) ++level;
            names.push_back(std::string(size_t(level) * 2, ' ') + index.data().toString().toStdString());
        }
        return names;
    }
    QModelIndex indexOf(const OutlineItem& item) { return model().indexForItem(item); }

    // Entries found inside a folder item, as sizing it records them.
    static void setInside(const std::shared_ptr<AppDependencyItem>& folder,
                          const std::vector<std::pair<std::string, bool /*alias*/>>& names) {
        auto tree = std::make_shared<SimpleFileTree>();
        for (const auto& [name, alias] : names) tree->addItemWithURLIsDirIsAlias(folder->getPath() + "/" + name, false, alias);
        folder->getFileItemData()->setSubItems(tree);
    }

    // An application of its own with the given groups' files (group 0 is its
    // bundle); with document types when asked.
    AppsContainerPtr application(const std::string& name, const std::vector<int32_t>& groups,
                                 bool withDocumentTypes = false) {
        const std::string bundleId = "com.example." + name;
        const std::string appPath = "/Applications/" + name + ".app";
        platform::PlistDict info{{"CFBundleIdentifier", bundleId}, {"CFBundleName", name}};
        if (withDocumentTypes) {
            using platform::PlistArray;
            using platform::PlistDict;
            info["CFBundleDocumentTypes"] = PlistArray{
                PlistDict{{"CFBundleTypeExtensions", PlistArray{std::string("txt"), std::string("rtf")}},
                          {"CFBundleTypeName", std::string("Text Document")}},
                PlistDict{{"CFBundleTypeExtensions", PlistArray{std::string("*")}},
                          {"CFBundleTypeName", std::string("Any File")}}};
        }
        writeBundle(appPath, info);
        auto entry = AppsListManager::GetInstance().getList()->addAppWithIdentifier(
            DomainBundleIdentifier::initWithBundleId(bundleId));
        entry->dependenciesContainer()->addFileItem(bundleItem(appPath));
        for (int32_t group : groups) {
            // The executables group gets no file of its own here, so the bundle item added above
            // is its only file.
            if (group == APP_DEP_GROUP_EXECUTABLES) continue;
            // Preferences files go under kPrefs and every other group under kCaches. For the name
            // Gamma and group g, the path is that folder followed by com.example.Gamma.g.
            const std::string folder = group == APP_DEP_GROUP_PREFERENCES ? kPrefs : kCaches;
            give(entry, item(folder + bundleId + "." + std::to_string(group), group));
        }
        // Runs after all the files are added, so the entry's info covers the full set of paths.
        entry->updateInfoBecausePathsChanged();
        return entry;
    }

    // Declared before the panel, so as a member it is destroyed after the panel.
    FakeFilesPanelOwner owner;
    std::shared_ptr<ScriptedSheetPresenter> presenter;
    std::unique_ptr<AppDependenciesVC> panel;
};
