#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/AppsListManager.h"
#include "catalogue/SingleAppItem.h"
#include "foundation/FileItem.h"
#include "foundation/FileItemData.h"
#include "foundation/WatcherSettings.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/SizeCalculation.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "recommendations/RecommendationsManager.h"
#include "settings/UserDefaultsSettings.h"
#include "support/IdleQueue.h"
#include "support/TempRoot.h"
#include "ui-kit/TestClock.h"

// The lists the checks read, set by the test.
class FakeLists : public RecommendationsLists {
public:
    std::vector<AppsContainerPtr> findAppItemsFullyInTrash() const override { return inTrash; }
    std::vector<AppsContainerPtr> leftovers() const override { return remains; }
    std::vector<AppsContainerPtr> inTrash;
    std::vector<AppsContainerPtr> remains;
};

// A temporary root with fresh defaults and settings, the test clock, a fresh
// recommendations manager reading fake lists, entries made of real found
// files whose sizes the test gives, and the helper's login item switched
// by a recorder instead of the system.
class RecommendationsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
        AppsListManager::resetForTesting();
        AppDependencyItemGenerator::GetInstance().clearCache();
        SizeCalculation::GetInstance().setWorkQueueForTesting(std::make_shared<IdleQueue>());
        RecommendationsManager::resetForTesting();
        RecommendationsManager::sharedManager()->setLists(lists);
        WatcherSettings::setEnableHelperInLoginItemsForTesting([this](bool on) { helperSwitches.push_back(on); });
    }
    void TearDown() override {
        WatcherSettings::setEnableHelperInLoginItemsForTesting(nullptr);
        RecommendationsManager::resetForTesting();
        SizeCalculation::GetInstance().cancelAllCalculations();
        AppDependencyItemGenerator::GetInstance().clearCache();
        AppsListManager::resetForTesting();
        UserDefaultsSettings::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
    }

    RecommendationsManager& manager() { return *RecommendationsManager::sharedManager(); }

    // A found file of the group (written when missing) with the given size.
    std::shared_ptr<AppDependencyItem> item(const std::string& path, int32_t group, uint64_t size) {
        if (!platform::fileInfo(path)) root.write(path, "data");
        auto node = FileItem::createTreeForPathWithDeep(path, 0);
        EXPECT_TRUE(node) << path;
        auto made = AppDependencyItemGenerator::GetInstance().createWithDepItem(
            DepFileItem::initWithFileItemWithGroup(node, group));
        made->getFileItemData()->onSizeCalculated(size);
        return made;
    }
    // An entry named `name` with its executables and one cache file of
    // `cacheSize` bytes (each executable counts 0 bytes).
    std::shared_ptr<SingleAppItem> entry(const std::string& name, const std::vector<std::string>& executables,
                                         uint64_t cacheSize) {
        auto made = SingleAppItem::initWithIdentifier(DomainBundleIdentifier::initWithBundleId("com.example." +
                                                                                               std::to_string(++m_count)));
        for (const auto& path : executables) made->getDependencies()->addDependencyItem(item(path, APP_DEP_GROUP_EXECUTABLES, 0));
        made->getDependencies()->addDependencyItem(
            item(root.home() + "/Library/Caches/cache" + std::to_string(m_count), APP_DEP_GROUP_CACHES, cacheSize));
        made->displayInfo().displayName = name;
        return made;
    }
    std::string trash(const std::string& name) const { return root.home() + "/.Trash/" + name; }

    TempRoot root{"tester"};
    TestClock clock;
    std::shared_ptr<FakeLists> lists = std::make_shared<FakeLists>();
    std::vector<bool> helperSwitches;

private:
    int m_count = 0;
};

// Records what it is offered.
class RecordingListener : public RecommendationListener {
public:
    void showAlertButtonForRecommendationTypeWithSomeInfo(int32_t type, const RecommendationInfo& info) override {
        offers.push_back({type, info});
    }
    struct Offer {
        int32_t type;
        RecommendationInfo info;
    };
    std::vector<Offer> offers;
};
