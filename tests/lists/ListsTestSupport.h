#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FoundFileModelTestSupport.h"
#include "QtTestApp.h"
#include <QWidget>
#include "catalogue/AppsGroupItem.h"
#include "catalogue/BaseAppItem.h"
#include "leftovers/AppsGroupInfo.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/SeparatedBundleItem.h"
#include "lists/AppsListOwner.h"
#include "lists/AppsListVC.h"
#include "platform/UserDefaults.h"
#include "settings/UserDefaultsSettings.h"

// The list's owner and delegate, recording what the list asks of it.
struct FakeListOwner : AppsListOwner, AppsListVCDelegate {
    int64_t screen = 0;
    std::vector<int64_t> screensSet;
    int scansStarted = 0, scansFinished = 0, screenUpdatesFinished = 0;
    int extensionsShown = 0, extensionsRemoved = 0, removeStatusUpdates = 0, recommendationRequests = 0;
    std::vector<bool> leftoversTabActive;
    std::vector<AppsContainerPtr> selections;  // what the delegate was told, in order
    bool hasExtensionsList = false;
    int extensionsListsMade = 0, extensionsListFocused = 0;

    int64_t screenState() const override { return screen; }
    void setScreenState(int64_t value) override {
        screen = value;
        screensSet.push_back(value);
    }
    void onScanStarted() override { ++scansStarted; }
    void onScanFinished() override { ++scansFinished; }
    void onScreenStateUpdateFinished() override { ++screenUpdatesFinished; }
    void showAppDepExtensionsVC() override { ++extensionsShown; }
    void removeAppDepExtensionsVC() override { ++extensionsRemoved; }
    QWidget* createAppListExtensionsView() override {
        if (!hasExtensionsList) return nullptr;
        ++extensionsListsMade;
        auto* view = new QWidget;
        view->setObjectName(QStringLiteral("extensionsList"));
        return view;
    }
    void makeAppListExtensionsTableFirstResponder() override { ++extensionsListFocused; }
    void updateRemoveStatus() override { ++removeStatusUpdates; }
    void tryToShowRecommendationsAfterSomeDelay() override { ++recommendationRequests; }
    void setLeftoversTabActive(bool active) override { leftoversTabActive.push_back(active); }
    void appsListVCSelectedAppItemFilterStateIsLeftover(AppsListVCInterface*, const AppsContainerPtr& item, int64_t,
                                                        bool) override {
        selections.push_back(item);
    }
};

// Application lists filled in memory (no scan): entries with a name, a size
// and a last-use date, each backed by one small file of the temporary root.
class ListsFixture : public FoundFileModelFixture {
protected:
    void SetUp() override {
        qtTestApp();
        FoundFileModelFixture::SetUp();
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
    }
    void TearDown() override {
        FoundFileModelFixture::TearDown();
        UserDefaultsSettings::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
    }

    AppsListManager& manager() { return AppsListManager::GetInstance(); }
    std::shared_ptr<AppsList> apps() { return manager().getList(); }
    std::shared_ptr<AppsList> remains() { return manager().getLeftovers(); }

    // An installed application (or, in the leftovers list, a remains entry);
    // without a size its size stays unknown.
    AppsContainerPtr add(const std::shared_ptr<AppsList>& list, const std::string& name,
                         std::optional<uint64_t> size = std::nullopt,
                         std::optional<platform::TimePoint> lastUse = std::nullopt) {
        const std::string bundleId = "com.example." + std::to_string(++m_count);
        auto entry = list->addAppWithIdentifier(DomainBundleIdentifier::initWithBundleId(bundleId));
        const bool installed = list == apps();
        auto file = installed ? item("/Applications/" + bundleId + ".app", APP_DEP_GROUP_EXECUTABLES)
                              : item("/Users/tester/Library/Caches/" + bundleId, APP_DEP_GROUP_CACHES);
        entry->getDependencies()->addDependencyItem(file);
        if (size) setSize(file, *size);
        auto& info = std::dynamic_pointer_cast<BaseAppItem>(entry)->displayInfo();
        info.displayName = name;
        info.lastAccessDate = lastUse;
        return entry;
    }

    // A group of installed applications in one folder, with these names.
    std::shared_ptr<AppsGroupItem> addGroup(const std::string& folderName, const std::vector<std::string>& names) {
        const std::string folder = "/Applications/" + folderName;
        auto info = std::make_shared<AppsGroupInfo>(folder, folderName);
        info->setGroupPath(folder);
        for (const auto& name : names) {
            const std::string path = folder + "/" + name + ".app";
            const std::string bundleId = "com.suite." + std::to_string(++m_count);
            writeBundle(path, {{"CFBundleIdentifier", bundleId}, {"CFBundleName", name}});
            auto bundle = bundleItem(path);
            auto domain = DomainBundleIdentifier::initWithBundleId(bundleId);
            apps()->addAppWithIdentifier(domain)->dependenciesContainer()->addFileItem(bundle);
            info->addSeparatedBundle(std::make_shared<SeparatedBundleItem>(bundle, domain));
        }
        auto group = std::dynamic_pointer_cast<AppsGroupItem>(apps()->addGroupWithInfo(info));
        for (int64_t i = 0; group && i < int64_t(names.size()); ++i)
            if (auto child = std::dynamic_pointer_cast<BaseAppItem>(group->childAtIndex(i)))
                child->displayInfo().displayName = names[size_t(i)];
        return group;
    }

    // A local time on the process clock.
    static platform::TimePoint localTime(int year, int month, int day, int hour, int minute) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&tm));
    }
    platform::TimePoint ago(double seconds) const {
        return clock->now() - std::chrono::duration_cast<platform::TimePoint::duration>(platform::Seconds(seconds));
    }
    // Moves the clock on and runs the main-queue work that became due.
    void advance(double seconds) {
        clock->advance(platform::Seconds(seconds));
        platform::drainMainQueue();
    }
    static std::vector<std::string> names(const std::vector<AppsContainerPtr>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e->displayName());
        return out;
    }

private:
    int m_count = 0;
};

// The list controller in the left pane's size, with the fake owner; no scan.
class ListControllerFixture : public ListsFixture {
protected:
    void TearDown() override {
        vc.reset();
        ListsFixture::TearDown();
    }
    // Builds the view; the category switch reports the applications screen
    // on the next turn of the main queue.
    void load(std::function<void()> scanStarter = [] {}) {
        vc = std::make_unique<AppsListVC>();
        vc->setOwner(&owner);
        vc->setDelegate(&owner);
        vc->setScanStarter(std::move(scanStarter));
        vc->view()->resize(kPaneSize);
        vc->view()->show();
        platform::drainMainQueue();
    }

    // The left pane of the 1000 by 697 main window, under the toolbar and
    // above the bottom bar.
    static constexpr QSize kPaneSize{380, 597};
    FakeListOwner owner;
    std::unique_ptr<AppsListVC> vc;
};
