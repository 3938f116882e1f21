#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extensions/ExtScanner.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"
#include "removal/RemoverDisplayInfoSink.h"
#include "support/TempRoot.h"

// A scanner that keeps its delegate and completion for the test to use.
// The group that started it holds it, and the two hold the group: a scan the
// test never completes leaves that cycle, so the fixtures let every held
// scanner go of both when the test ends.
class HeldScanner : public ExtScanner {
public:
    HeldScanner();
    ~HeldScanner() override;
    void startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                             std::function<void()> completion) override {
        this->delegate = delegate;
        this->completion = std::move(completion);
    }
    // Every living held scanner drops its delegate and completion.
    static void releaseAll();

    std::shared_ptr<ExtScannerDelegate> delegate;
    std::function<void()> completion;
};

// A group of any type whose scanners are HeldScanners.
class HeldScannerGroup : public GenericExtGroup {
public:
    using GenericExtGroup::GenericExtGroup;
    std::shared_ptr<HeldScanner> currentScanner() const { return std::dynamic_pointer_cast<HeldScanner>(scanner()); }

protected:
    std::shared_ptr<ExtScanner> buildScanner() override { return std::make_shared<HeldScanner>(); }
};

// Counts a group's will/did notifications.
class GroupCounter : public GenericExtGroupListener {
public:
    void onGroupWillChange(GenericExtGroup&) override { ++willChange; }
    void onGroupDidChange(GenericExtGroup&) override { ++didChange; }
    int willChange = 0;
    int didChange = 0;
};

// A run model that only keeps what it is given.
class RecordingSink : public RemoverDisplayInfoSink {
public:
    void addRemoveDisplayItem(const std::shared_ptr<RemoveDisplayItemRole>& item) override {
        if (item) items.push_back(item);
    }
    void addEmptyFolderPathForRemove(const std::string&) override {}
    std::shared_ptr<RemoveDisplayAppItemFactoryRole> newRemoveDisplayAppItemFactory() const override { return nullptr; }
    std::vector<std::shared_ptr<RemoveDisplayItemRole>> items;
};

// The bytes of a file by its physical path ("" when it does not read).
std::string readPhysicalFile(const std::string& physical);
// Every regular file below the physical folder, with its bytes.
std::map<std::string, std::string> filesBelow(const std::string& physical);

class BrowserPluginsExtGroup;
// A new group of the browsers' extensions after one refresh (empty when the
// refresh does not end).
std::shared_ptr<BrowserPluginsExtGroup> refreshedBrowsersGroup();

// A fresh home in a temporary root, fresh settings, the home folder
// accessible, no extension manager yet.
class ExtFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A bundle folder with an Info.plist of these keys (none: no Info.plist).
    void writeBundle(const std::string& path, const std::vector<std::pair<std::string, std::string>>& info) const;
    // Lets the size calculator's answers arrive.
    static bool waitForSizes(const std::vector<std::shared_ptr<GenericExtItem>>& items);
    // An item made from the path and added to the group, sized.
    static std::shared_ptr<GenericExtItem> addedItem(const std::shared_ptr<GenericExtGroup>& group, const std::string& path);

    TempRoot root{"tester"};
    std::string home;
};
