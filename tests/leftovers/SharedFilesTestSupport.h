#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "FoundFileModelTestSupport.h"
#include "catalogue/AppsGroupItem.h"
#include "leftovers/AppsGroupInfo.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/SeparatedBundleItem.h"

// Installed applications that share files, in the manager's lists:
// - Alpha and Beta share a preferences file and a helper executable;
// - a remains entry shares a cache file with Alpha (the model keeps such a
//   file with the installed application only);
// - the group "Suite" has the members One and Two, which share a file with
//   each other, and Two shares another file with Beta.
class SharedFilesFixture : public FoundFileModelFixture {
protected:
    static constexpr const char* kPrefs = "/Users/tester/Library/Preferences/";
    static constexpr const char* kCaches = "/Users/tester/Library/Caches/";

    void SetUp() override {
        FoundFileModelFixture::SetUp();
        buildApplications();
    }

    // An entry of the applications list with its executable.
    AppsContainerPtr listed(const std::string& bundleId, const std::string& appPath) {
        auto entry = AppsListManager::GetInstance().getList()->addAppWithIdentifier(
            DomainBundleIdentifier::initWithBundleId(bundleId));
        entry->getDependencies()->addDependencyItem(item(appPath, APP_DEP_GROUP_EXECUTABLES));
        return entry;
    }
    void give(const AppsContainerPtr& entry, const std::shared_ptr<AppDependencyItem>& file) {
        entry->getDependencies()->addDependencyItem(file);
    }

    void buildApplications() {
        alpha = listed("com.example.alpha", "/Applications/Alpha.app");
        beta = listed("com.example.beta", "/Applications/Beta.app");
        alphaOwn = item(std::string(kCaches) + "com.example.alpha");
        give(alpha, alphaOwn);
        shared = item(std::string(kPrefs) + "com.example.shared.plist", APP_DEP_GROUP_PREFERENCES);
        sharedHelper = item("/Applications/Shared Helper.app", APP_DEP_GROUP_EXECUTABLES);
        for (const auto& e : {alpha, beta}) {
            give(e, shared);
            give(e, sharedHelper);
        }
        remains = AppsListManager::GetInstance().getLeftovers()->addAppWithIdentifier(
            DomainBundleIdentifier::initWithBundleId("com.example.gone"));
        remainsOwn = item(std::string(kCaches) + "com.example.gone");
        give(remains, remainsOwn);
        withRemains = item(std::string(kCaches) + "com.example.common");
        give(remains, withRemains);
        give(alpha, withRemains);

        // The group, built the way the scan builds it: the members take the
        // applications' files, then the applications' own entries go.
        auto one = installed("/Applications/Suite/One.app", "com.suite.one");
        auto two = installed("/Applications/Suite/Two.app", "com.suite.two");
        auto& manager = AppsListManager::GetInstance();
        auto oneEntry = manager.getList()->getAppWithBundleID(std::string("com.suite.one"));
        auto twoEntry = manager.getList()->getAppWithBundleID(std::string("com.suite.two"));
        withinSuite = item(std::string(kCaches) + "com.suite.common");
        suiteAndBeta = item(std::string(kPrefs) + "com.suite.beta-bridge.plist", APP_DEP_GROUP_PREFERENCES);
        give(oneEntry, withinSuite);
        give(twoEntry, withinSuite);
        give(twoEntry, suiteAndBeta);
        give(beta, suiteAndBeta);
        auto info = std::make_shared<AppsGroupInfo>("/Applications/Suite", "Suite");
        info->setGroupPath("/Applications/Suite");
        info->addSeparatedBundle(one);
        info->addSeparatedBundle(two);
        suite = std::dynamic_pointer_cast<AppsGroupItem>(manager.getList()->addGroupWithInfo(info));
        ASSERT_TRUE(suite);
        for (const auto& original : {oneEntry, twoEntry}) manager.forceRemoveFromModelAppItem(original);
        platform::drainMainQueue();
        ASSERT_EQ(suite->childrenCopy().size(), 2u);
        member = suite->childrenCopy()[0];
    }

    // An entry of one application in two copies that carry one identifier,
    // Studio.app and Studio-beta.app, with its preferences.
    AppsContainerPtr studioInTwoCopies() {
        auto entry = AppsListManager::GetInstance().getList()->addAppWithIdentifier(
            DomainBundleIdentifier::initWithBundleId("com.example.studio"));
        for (const auto& path : kStudioCopies) {
            // The identifier is compared without regard to case.
            const bool beta = path.find("beta") != std::string::npos;
            writeBundle(path, {{"CFBundleIdentifier", std::string(beta ? "com.example.Studio" : "com.example.studio")}});
            entry->dependenciesContainer()->addFileItem(bundleItem(path));
        }
        give(entry, item(std::string(kPrefs) + "com.example.studio.plist", APP_DEP_GROUP_PREFERENCES));
        platform::drainMainQueue();
        return entry;
    }
    static inline const std::vector<std::string> kStudioCopies{"/Applications/Studio.app", "/Applications/Studio-beta.app"};

    // Which of the shared files are ticked, by name.
    std::set<std::string> tickedSharedFiles() const {
        std::set<std::string> ticked;
        const std::map<std::string, std::shared_ptr<AppDependencyItem>> files = {
            {"alpha+beta", shared},         {"alpha+beta helper", sharedHelper}, {"alpha+remains", withRemains},
            {"one+two", withinSuite},      {"two+beta", suiteAndBeta}};
        for (const auto& [name, file] : files)
            if (file->isSelectedForRemove()) ticked.insert(name);
        return ticked;
    }

public:
    AppsContainerPtr alpha, beta, remains, member;
    std::shared_ptr<AppsGroupItem> suite;
    std::shared_ptr<AppDependencyItem> alphaOwn, remainsOwn, shared, sharedHelper, withRemains, withinSuite, suiteAndBeta;

private:
    std::shared_ptr<SeparatedBundleItem> installed(const std::string& path, const std::string& bundleId) {
        writeBundle(path, {{"CFBundleIdentifier", bundleId}});
        auto bundle = bundleItem(path);
        auto domain = DomainBundleIdentifier::initWithBundleId(bundleId);
        auto entry = AppsListManager::GetInstance().getList()->addAppWithIdentifier(domain);
        entry->dependenciesContainer()->addFileItem(bundle);
        return std::make_shared<SeparatedBundleItem>(bundle, domain);
    }
};
