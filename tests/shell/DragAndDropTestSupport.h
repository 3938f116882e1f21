#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/SingleAppItem.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "review/SpecificRemoveInfo.h"
#include "shell/DragAndDropLists.h"
#include "shell/DragAndDropManager.h"
#include "shell/ReviewPanelInterfaces.h"

// The lists as the drop session sees them: entries and system applications
// by path, one pending add operation that runs when no scan does, taken by
// whoever performs it first (only that caller's completion runs).
struct FakeDropLists : DragAndDropLists {
    std::map<std::string, std::shared_ptr<AppsContainer>> entries;
    std::set<std::string> system;
    std::vector<std::pair<std::string, std::function<void(bool)>>> pending;
    std::vector<std::function<void()>> waiting;  // performs held back by a scan
    std::vector<std::vector<std::string>> runs;  // the paths of each operation run
    bool scanning = false;

    std::shared_ptr<AppsContainer> findAppItemByAppPath(const std::string& path) override {
        auto it = entries.find(path);
        return it == entries.end() ? nullptr : it->second;
    }
    bool isSystemApplicationAtPath(const std::string& path) override { return system.count(path) > 0; }
    void addTaskForPath(const std::string& path, std::function<void(bool)> completion) override {
        pending.emplace_back(path, std::move(completion));
    }
    void performAddAppsOperationWithCompletion(std::function<void()> completion) override {
        if (scanning) {
            waiting.push_back(std::move(completion));
            return;
        }
        run(std::move(completion));
    }
    bool isScanning() const override { return scanning; }

    // Takes and runs the pending operation; nothing when there is none.
    void run(std::function<void()> completion) {
        if (pending.empty()) return;
        auto tasks = std::move(pending);
        pending.clear();
        runs.emplace_back();
        for (auto& [path, done] : tasks) {
            runs.back().push_back(path);
            if (done) done(entries.count(path) > 0);
        }
        if (completion) completion();
    }
    // Another caller (the skip-list editor) performs the pending operation.
    void runByAnotherCaller() { run(nullptr); }
    // The scan ends: the held performs try again.
    void finishScan() {
        scanning = false;
        auto held = std::move(waiting);
        waiting.clear();
        for (auto& completion : held) run(std::move(completion));
    }
    void addEntry(const std::string& path, const std::string& bundleId) {
        entries[path] = SingleAppItem::initWithIdentifier(DomainBundleIdentifier::initWithBundleId(bundleId));
    }
};

// The review panel as the manager reaches it.
struct FakeDropPanel : SelectedFilesVCInterface {
    std::shared_ptr<SpecificRemoveInfo> info;
    bool possibleToClose = true;
    bool closes = true;
    int hideRequests = 0;
    std::function<void()> onClosed;
    QWidget* view() override { return nullptr; }
    void setSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& i) override { info = i; }
    std::shared_ptr<SpecificRemoveInfo> specificRemoveInfo() const override { return info; }
    void setPresenterController(SelectedFilesVCPresenterController*) override {}
    bool isPossibleToClose() const override { return possibleToClose; }
    bool hasSelectedAppAndFirstResponder() const override { return false; }
    void hideAnimationWithCompletion(std::function<void(bool)> completion) override {
        ++hideRequests;
        if (closes && onClosed) onClosed();
        if (completion) completion(closes);
    }
};

// The main content as the manager reaches it: at most one open panel.
struct FakePanelHost : DragAndDropPanelHost {
    std::unique_ptr<FakeDropPanel> panel;
    bool hasWindow = true;
    std::vector<std::pair<std::shared_ptr<DragAndDropRemoveDialogInfo>, bool>> shown;  // info, animated
    std::function<void()> panelClosed;  // the manager's onRemoveDialogClosed

    SelectedFilesVCInterface* openRemoveDialog() override { return panel.get(); }
    bool showSelectedFilesVCWithDragAndDropInfo(const std::shared_ptr<DragAndDropRemoveDialogInfo>& info, bool animated,
                                                std::function<void(bool)> completion) override {
        if (!hasWindow) return false;
        shown.emplace_back(info, animated);
        panel = std::make_unique<FakeDropPanel>();
        panel->info = info->buildSpecificRemoveInfoWithOnlyNewApps(false);
        panel->onClosed = [this] {
            if (panelClosed) panelClosed();
            closed.push_back(std::move(panel));
        };
        if (completion) completion(true);
        return true;
    }
    // A panel from the bottom bar's remove button.
    FakeDropPanel& openSelectionPanel() {
        panel = std::make_unique<FakeDropPanel>();
        panel->info = std::make_shared<SpecificRemoveInfo>();
        panel->onClosed = [this] { closed.push_back(std::move(panel)); };
        return *panel;
    }
    // Closed panels stay alive: their completion may still run.
    std::vector<std::unique_ptr<FakeDropPanel>> closed;
};
