#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/ScanServices.h"
#include "leftovers/AppsContainer.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "support/IdleQueue.h"
#include "support/TempRoot.h"

class AppsList;

// Holds the extension refresh of a scan until the test lets it go, so that a
// test can act while a scan is running.
class HeldExtManager : public ExtManagerScanService {
public:
    void refreshGroupsWithCompletion(std::function<void()> completion) override;
    bool isHolding() const { return !m_held.empty(); }
    // Lets the held refreshes go on.
    void release();
    bool hold = true;

private:
    std::vector<std::function<void()>> m_held;
};

// A virtual root for whole scans: the program's bundle (outside the scan
// locations) with an embedded knowledge base whose search rules cover the
// user's preferences, caches, containers and application support folders,
// fresh settings, a manual clock, and no size measuring. The user is "tester".
class ScanFixture : public ::testing::Test {
protected:
    static constexpr const char* kProgramPath = "/opt/brisqo/Brisqo Pro.app";

    void SetUp() override;
    void TearDown() override;
    // Sections inside the knowledge base's `base` element.
    virtual std::string knowledgeBaseSections() const;

    // An application bundle (identifier "" for none).
    void writeApp(const std::string& path, const std::string& identifier, const std::string& name) const;
    void writeFile(const std::string& path, std::string_view contents = "data") const;
    // The Dock's application tiles (path, bundle identifier).
    void writeDock(const std::vector<std::pair<std::string, std::string>>& tiles) const;
    // The session's login items (path, name).
    void writeLoginItems(const std::vector<std::pair<std::string, std::string>>& items) const;

    // Starts a full scan and drains the main queue until it has finished.
    bool runFullScan();
    // Drains the main queue until `count` scans have finished in all.
    bool waitForFinishedScans(int count);

    // The entry of the unique identifier in the list, or nothing.
    static AppsContainerPtr entryWithId(const std::shared_ptr<AppsList>& list, std::string_view uniqueIdentifier);
    // The paths an entry lists, with their group names ("<group>:<path>"), sorted.
    static std::vector<std::string> filesOf(const AppsContainerPtr& entry);
    // The unique identifiers of a list's entries, sorted.
    static std::vector<std::string> idsOf(const std::shared_ptr<AppsList>& list);

    TempRoot root{"tester"};
    std::string home;
    std::shared_ptr<platform::ManualClock> clock;
    std::atomic<int> finishedScans{0};
    platform::ObserverToken finishedObserver;
};
