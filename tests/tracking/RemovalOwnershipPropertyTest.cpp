// Seeded generated Macs: many installed applications whose identifiers,
// names and vendor prefixes overlap, shared vendor folders, names holding two
// identifiers, files the scan gave to only one of their owners, skip-listed
// paths. For every removal source a random removal: nothing that another
// installed application owns or lists, and nothing on a skip list, is handed
// to the engine.
//
// BRISQO_OWNERSHIP_CASES sets the number of cases (500 by default; a longer
// run by hand with e.g. 20000), BRISQO_OWNERSHIP_SEED the first seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalogue/SelectionMemory.h"
#include "foundation/SystemSkipList.h"
#include "knowledge/SkipListManager.h"
#include "leftovers/RemovalOwnershipCheck.h"
#include "platform/Dispatch.h"
#include "review/SpecificRemoveInfo.h"
#include "review/TrashCollector.h"
#include "review/TrashManager.h"
#include "RunModelTestSupport.h"
#include "settings/UserDefaultsSettings.h"
#include "tracking/FastRemoveItem.h"
#include "tracking/PathForRemove.h"
#include "tracking/RemoveFromNotificationInfoData.h"

namespace {

// Count is a sentinel used to cycle sources as n % Count. kSourceNames is indexed by int(source),
// so its order must match the enumerators.
enum class Source { List, Drop, Retry, Helper, Notification, CommandLine, Kept, Count };
const char* const kSourceNames[] = {"list", "drop", "retry", "helper", "notification", "command line", "kept"};

// Only a whole, positive base-10 number is taken: "20000" gives 20000, while "", "20k", "0" and
// "-5" give the fallback. A value too large for strtoll comes back clamped to LLONG_MAX and is
// accepted.
int64_t envNumber(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end && *end == 0 && value > 0 ? int64_t(value) : fallback;
}

struct App {
    std::string id, name;
    AppsContainerPtr entry;
};

// owners stays empty for the files of gone applications; skipped marks a skip-listed path or a
// folder that holds one.
struct File {
    std::string path;
    int32_t group;
    std::set<std::string> owners;  // identifiers of the installed applications it belongs to
    bool skipped = false;
};

class RemovalOwnershipPropertyTest : public FoundFileModelFixture {
protected:
    // Every run the model would start is captured as a FakeRemoveRun, so tests read the items
    // handed to the engine and nothing is removed.
    void SetUp() override {
        FoundFileModelFixture::SetUp();
        RemoverDisplayInfo::setRemoveRunFactoryForTesting([this] {
            runs.push_back(std::make_shared<FakeRemoveRun>());
            return runs.back();
        });
    }
    void TearDown() override {
        // The completion callbacks are dropped before the runs are released, and the factory and
        // the check's state are reset before the base fixture tears down.
        for (const auto& run : runs) run->completion = nullptr;
        runs.clear();
        RemoverDisplayInfo::setRemoveRunFactoryForTesting(nullptr);
        RemovalOwnershipCheck::resetForTesting();
        FoundFileModelFixture::TearDown();
    }
    // rest is appended directly, so it must begin with "/".
    std::string home(const std::string& rest) const { return root.home() + rest; }

    // --- The generated Mac

    void generate(std::mt19937& rng) {
        // The whole Mac is rebuilt from the generator, so one seed always yields the same
        // applications, files and skip list.
        apps.clear();
        gone.clear();
        files.clear();
        // pick gives a uniform index in [0, n - 1] and needs n > 0; chance(p) is true with p
        // percent probability.
        auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
        auto chance = [&](int percent) { return int(pick(100)) < percent; };

        std::vector<std::string> vendors{"com.cloudco", "com.studio", "org.sample", "net.acme", "com.example"};
        std::shuffle(vendors.begin(), vendors.end(), rng);
        // Two or three vendors are kept.
        vendors.resize(2 + pick(2));
        std::vector<std::string> names{"Syncer", "Driver", "Appster", "Proton", "Lighter", "Toolbox",
                                       "Maker",  "Viewer", "Painter", "Writer", "Reader",  "Player"};
        std::shuffle(names.begin(), names.end(), rng);
        const std::vector<std::string> tails{"", ".sync", ".drive", ".sync.pro", ".app", ".drive.helper"};
        for (const auto& vendor : vendors) {
            std::vector<std::string> chosen = tails;
            std::shuffle(chosen.begin(), chosen.end(), rng);
            // Each vendor gets one to three identifiers, which can nest, such as vendor,
            // vendor.sync and vendor.sync.pro. Display names are taken by apps.size(), so they are
            // distinct, and at most nine applications stay within the twelve names.
            chosen.resize(1 + pick(3));
            for (const auto& tail : chosen) apps.push_back({vendor + tail, names[apps.size()], nullptr});
        }
        // One or two identifiers of uninstalled applications whose leftovers remain.
        for (size_t i = 0, n = 1 + pick(2); i < n; ++i) gone.push_back("org.oldvendor.tool" + std::to_string(i));

        auto& manager = AppsListManager::GetInstance();
        for (auto& app : apps) {
            app.entry = manager.getList()->addAppWithIdentifier(DomainBundleIdentifier::initWithBundleId(app.id));
            give({app.entry}, {"/Applications/" + app.name + ".app", APP_DEP_GROUP_EXECUTABLES, {app.id}});
        }
        std::vector<AppsContainerPtr> remainsEntries;
        for (const auto& id : gone)
            remainsEntries.push_back(manager.getLeftovers()->addAppWithIdentifier(DomainBundleIdentifier::initWithBundleId(id)));

        // Some owners of a file, as a scan that missed the others would list it.
        auto someOf = [&](const std::set<std::string>& owners) {
            std::vector<AppsContainerPtr> listers;
            for (const auto& app : apps)
                if (owners.count(app.id) && (listers.empty() || chance(60))) listers.push_back(app.entry);
            return listers;
        };
        for (const auto& app : apps) {
            // Named after its identifier: its own, whatever lies above or below.
            give({app.entry}, {home("/Library/Preferences/" + app.id + ".plist"), APP_DEP_GROUP_PREFERENCES, {app.id}});
            give({app.entry}, {home("/Library/Caches/" + app.id), APP_DEP_GROUP_CACHES, {app.id}});
            give({app.entry}, {home("/Library/Application Support/" + app.name), APP_DEP_GROUP_APPLICATION_SUPPORT, {app.id}});
            if (chance(30)) {
                // A kept file is both skip-listed and tracked in userSkipped, so forgetCase can
                // take it off the skip list again.
                File kept{home("/Library/Caches/" + app.id + ".keep"), APP_DEP_GROUP_CACHES, {app.id}, true};
                ASSERT_TRUE(skipList().addSkipListItem(SkipListItem(kept.path, false)));
                userSkipped.push_back(kept.path);
                give({app.entry}, kept);
            }
        }
        for (size_t v = 0; v < vendors.size(); ++v) {
            // A group container belongs to the vendor and to every identifier below it, but only
            // some of them list it.
            const auto owners = closure(vendors[v]);
            if (owners.empty()) continue;
            give(someOf(owners), {home("/Library/Group Containers/QW12ER34T" + std::to_string(v) + "." + vendors[v]),
                                  APP_DEP_GROUP_CONTAINERS, owners});
        }
        for (size_t i = 0, n = pick(3); i < n && apps.size() >= 2; ++i) {
            const auto& a = apps[pick(apps.size())];
            const auto& b = apps[pick(apps.size())];
            // Picking the same application twice makes no bridge, so fewer than n bridges may
            // exist.
            if (a.id == b.id) continue;
            auto owners = closure(b.id);
            owners.insert(a.id);
            // The bridge name holds both identifiers, so a and everything at or below b own it,
            // and it is listed by a random subset of those owners.
            give(someOf(owners), {home("/Library/Preferences/" + a.id + ".bridge." + b.id + ".plist"), APP_DEP_GROUP_PREFERENCES, owners});
        }
        for (size_t i = 0, n = pick(3); i < n && apps.size() >= 2; ++i) {
            const auto& owner = apps[pick(apps.size())];
            const auto& lister = apps[pick(apps.size())];
            if (owner.id == lister.id) continue;
            // The file is named after owner but listed only by lister, like a scan that gave it to
            // the wrong application; ownership follows the name.
            give({lister.entry}, {home("/Library/Caches/" + owner.id + ".extra"), APP_DEP_GROUP_CACHES, {owner.id}});
        }
        for (size_t i = 0; i < gone.size(); ++i) {
            // These leftovers have no installed owner, so taking them never counts as a violation.
            give({remainsEntries[i]}, {home("/Library/Caches/" + gone[i]), APP_DEP_GROUP_CACHES, {}});
            give({remainsEntries[i]}, {home("/Library/Preferences/" + gone[i] + ".plist"), APP_DEP_GROUP_PREFERENCES, {}});
        }
        // A folder holding a skipped path: removing it would take the path along.
        if (chance(30)) {
            const auto& app = apps[pick(apps.size())];
            const std::string folder = home("/Library/Application Support/" + app.id);
            root.write(folder + "/Keep/notes.txt");
            // The folder itself is marked skipped, because removing it would take the skip-listed
            // Keep folder with it.
            ASSERT_TRUE(skipList().addSkipListItem(SkipListItem(folder + "/Keep", true)));
            userSkipped.push_back(folder + "/Keep");
            give({app.entry}, {folder, APP_DEP_GROUP_APPLICATION_SUPPORT, {app.id}, true});
        }
        // Work posted to the main queue while entries were added is run before any removal starts.
        platform::drainMainQueue();
    }

    // The installed applications a name ending in the domain after a prefix
    // of its own belongs to: the domain's own and every one below it.
    std::set<std::string> closure(const std::string& domain) const {
        // For domain "com.studio.sync" with apps com.studio, com.studio.sync and
        // com.studio.sync.pro, this gives {com.studio.sync, com.studio.sync.pro}; requiring the
        // "." keeps out a sibling such as "com.studio.synced".
        std::set<std::string> owners;
        for (const auto& app : apps)
            if (app.id == domain || app.id.starts_with(domain + ".")) owners.insert(app.id);
        return owners;
    }

    void give(const std::vector<AppsContainerPtr>& listers, const File& file) {
        // Every file gets size 100. files is keyed by path, so giving the same path again replaces
        // its ownership record.
        auto found = item(file.path, file.group);
        setSize(found, 100);
        for (const auto& entry : listers) entry->getDependencies()->addDependencyItem(found);
        files[file.path] = file;
    }

    SkipListManager& skipList() { return UserDefaultsSettings::GetInstance().skipListManager(); }
    // Undoes what a case added beyond the model: skip-list entries, captured runs and the check's
    // state, then resets the model for the next seed.
    void forgetCase() {
        for (const auto& path : userSkipped) skipList().remove(path);
        userSkipped.clear();
        for (const auto& run : runs) run->completion = nullptr;
        runs.clear();
        RemovalOwnershipCheck::resetForTesting();
        resetModel();
    }

    // --- Removals

    // One try of a run model; the engine's paths.
    std::vector<std::string> tryModel(const std::shared_ptr<RemoverDisplayInfo>& model) {
        // The possibility check runs before the removal, and the queue is drained after each step.
        // Comparing the run count with before makes a try that starts no run return nothing
        // instead of the previous run's items. Only unified file items are counted as paths.
        model->checkPosibilityOfRemoveWithListener(nullptr);
        platform::drainMainQueue();
        const size_t before = runs.size();
        model->removeWithMainWindow({});
        platform::drainMainQueue();
        std::vector<std::string> paths;
        if (runs.size() > before)
            for (const auto& engineItem : runs.back()->items())
                if (auto file = asUnifiedRemoveFileItem(engineItem)) paths.push_back(file->getUnifiedRemoveFileItemPath());
        return paths;
    }
    std::shared_ptr<RemoverDisplayInfo> modelOfCurrentSelection() {
        auto model = RemoverDisplayInfo::init();
        TrashManager::sharedInstance().fillRemoverDisplayInfoForSpecifiRemoveInfo(
            *model, TrashManager::sharedInstance().buildCurrentSelectionSpecificRemoveInfo());
        return model;
    }

    // What the source hands to the engine when it removes the target.
    std::vector<std::string> remove(Source source, const AppsContainerPtr& target, std::mt19937& rng) {
        auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
        switch (source) {
        case Source::List:
            // The user's list selection, with the shared-files confirmation not given.
            SharedFilesGate::selectEntries({target}, SharedFilesConfirmation::NotGiven);
            return tryModel(modelOfCurrentSelection());
        case Source::Drop: {
            auto request = std::make_shared<SpecificRemoveInfo>();
            request->setIgnoringSelection(true);
            // A drag-and-drop request that ignores the current selection and names only the
            // target.
            request->setDragAndDrop(true);
            request->addCustomSelectionsThatRepresentDefinitions({SpecificRemoveInfoCustomSelectionDefinition::initWithItem(target)});
            auto model = RemoverDisplayInfo::init();
            TrashManager::sharedInstance().fillRemoverDisplayInfoForSpecifiRemoveInfo(*model, request);
            return tryModel(model);
        }
        case Source::Retry: {
            SharedFilesGate::selectEntries({target}, SharedFilesConfirmation::NotGiven);
            auto model = modelOfCurrentSelection();
            auto first = tryModel(model);
            // With no run at all there is nothing to retry.
            if (runs.empty()) return first;
            // All items are reported back as failed and the same model is tried again; the paths
            // of both tries are returned, so the second try is held to the same rules.
            runs.back()->finish(runs.back()->items());  // every item failed
            auto second = tryModel(model);
            first.insert(first.end(), second.begin(), second.end());
            return first;
        }
        case Source::Helper: {
            // The trashed application is gone; the helper reports paths in
            // remains places under any identifier, even a two-letter one.
            RemoveFromNotificationInfoData data;
            // Each file has a one-in-three chance of being reported, under the gone identifier,
            // the bare prefix "com" or a random installed identifier; only records the helper may
            // send are added.
            std::vector<std::string> ids{gone.front(), "com", apps[pick(apps.size())].id};
            for (const auto& [path, file] : files) {
                if (pick(3) != 0) continue;
                auto record = PathForRemove::initWithPathTypeForBundleId(path, file.group, ids[pick(ids.size())]);
                record->setSize(100);
                if (record->isAcceptableFromHelper()) data.itemsCollector()->addItem(FastRemoveItem::initWithPathForRemove(record));
            }
            auto model = RemoverDisplayInfo::init();
            data.fillRemoveDisplayInfo(*model);
            return tryModel(model);
        }
        case Source::Notification: {
            // Every found file of the entry, as the window once added them.
            RemoveFromNotificationInfoData data;
            // Every found file of the target is added under the group name "Caches", whatever its
            // real group.
            data.itemsCollector()->addRunIdentifier(target->domainIdentifier()->uniqueIdentifier());
            target->getDependencies()->iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& file) {
                data.itemsCollector()->addItem(FastRemoveItem::initWithDependencyItemWithGroupName(file, "Caches"));
            });
            auto model = RemoverDisplayInfo::init();
            data.fillRemoveDisplayInfo(*model);
            return tryModel(model);
        }
        case Source::CommandLine: {
            // brisqo-remove: the entry's files with common ones kept, each through the check.
            target->dependenciesContainer()->selectWithKeepCommonServiceFiles();
            std::vector<std::shared_ptr<AppDependencyItem>> ticked;
            TrashCollector::addSelectedDependencyItemsTo(ticked);
            RemovalRunScope scope;
            scope.source = RemovalSource::CommandLine;
            scope.runIdentifiers = {target->domainIdentifier()->uniqueIdentifier()};
            scope.installed = RemovalOwnershipCheck::installedApplications();
            std::vector<std::string> paths;
            for (const auto& file : ticked)
                if (!file->isShared() && !RemovalOwnershipCheck::check({file->getPath()}, scope)) paths.push_back(file->getPath());
            return paths;
        }
        case Source::Kept: {
            // The selection is saved, a newcomer entry appears and takes one of the target's
            // files, and the selection is cleared and restored. The restored selection must not
            // carry the file the newcomer now owns.
            SharedFilesGate::selectEntries({target}, SharedFilesConfirmation::NotGiven);
            SelectionMemory memory;
            memory.saveSelectionOfList(AppsListManager::GetInstance().getList());
            memory.saveSelectionOfList(AppsListManager::GetInstance().getLeftovers());
            // A rescan after an application was dropped: it lists one of the
            // target's files, which is its too.
            auto newcomer = AppsListManager::GetInstance().getList()->addAppWithIdentifier(
                DomainBundleIdentifier::initWithBundleId("net.newcomer.app"));
            give({newcomer}, {"/Applications/Newcomer.app", APP_DEP_GROUP_EXECUTABLES, {"net.newcomer.app"}});
            std::vector<std::shared_ptr<AppDependencyItem>> own;
            target->getDependencies()->iterateAllDependencyItemsWithBlock(
                [&](const std::shared_ptr<AppDependencyItem>& file) { own.push_back(file); });
            // A target with no files gives nothing to the newcomer.
            if (!own.empty()) {
                auto taken = own[pick(own.size())];
                newcomer->getDependencies()->addDependencyItem(taken);
                files[taken->getPath()].owners.insert("net.newcomer.app");
            }
            // The newcomer joins apps, so the test counts it among the installed applications.
            apps.push_back({"net.newcomer.app", "Newcomer", newcomer});
            for (const auto& list : {AppsListManager::GetInstance().getList(), AppsListManager::GetInstance().getLeftovers()})
                list->iterateAllItemsWithAction([](const AppsContainerPtr& entry, bool&) {
                    if (auto container = entry->dependenciesContainer()) container->setSelection(false);
                });
            memory.applySelectionToList(AppsListManager::GetInstance().getList());
            memory.applySelectionToList(AppsListManager::GetInstance().getLeftovers());
            return tryModel(modelOfCurrentSelection());
        }
        // Count is never passed in, so it falls through to an empty result.
        case Source::Count: break;
        }
        return {};
    }

    std::vector<App> apps;
    std::vector<std::string> gone;
    std::map<std::string, File> files;
    std::vector<std::string> userSkipped;
    std::vector<std::shared_ptr<FakeRemoveRun>> runs;
};

TEST_F(RemovalOwnershipPropertyTest, NoRemovalSourceTakesWhatAnotherInstalledApplicationOwnsOrAnySkippedPath) {
    const int64_t cases = envNumber("BRISQO_OWNERSHIP_CASES", 500);
    const int64_t firstSeed = envNumber("BRISQO_OWNERSHIP_SEED", 61);
    int64_t handedOver = 0, ownFilesTaken = 0;
    for (int64_t n = 0; n < cases; ++n) {
        // Seed and source both come from n: the seed is firstSeed + n, and sources cycle in enum
        // order, so every seventh case uses the same source.
        const auto seed = uint32_t(firstSeed + n);
        std::mt19937 rng(seed);
        const auto source = Source(n % int64_t(Source::Count));
        SCOPED_TRACE("seed " + std::to_string(seed) + ", source " + kSourceNames[int(source)]);
        generate(rng);
        // generate's ASSERTs only leave generate, so a fatal failure there has to stop the test
        // here.
        if (HasFatalFailure()) return;
        // The target: an installed application, or for the helper a gone one.
        AppsContainerPtr target;
        std::string targetId;
        if (source == Source::Helper) {
            // For the helper the target is the first gone identifier and target stays null.
            targetId = gone.front();
        } else {
            const auto& app = apps[std::uniform_int_distribution<size_t>(0, apps.size() - 1)(rng)];
            target = app.entry;
            targetId = app.id;
        }
        const auto paths = remove(source, target, rng);
        handedOver += int64_t(paths.size());

        // installed is built after the removal, so it includes the newcomer the Kept source adds.
        std::set<std::string> installed;
        for (const auto& app : apps) installed.insert(app.id);
        bool failed = false;
        for (const auto& path : paths) {
            auto found = files.find(path);
            // Every handed-over path must be one the generator made.
            ASSERT_NE(found, files.end()) << path;
            const File& file = found->second;
            EXPECT_FALSE(file.skipped) << "a skipped path went: " << path;
            for (const auto& owner : file.owners)
                if (owner != targetId && installed.count(owner)) {
                    ADD_FAILURE() << path << " belongs to the installed " << owner << " too";
                    failed = true;
                }
            // Beyond names, the model's real listers are checked: no entry other than the target
            // may list the path unless it is a leftover.
            if (auto item = AppDependencyItemGenerator::GetInstance().getCachedItemByPath(path)) {
                std::set<std::shared_ptr<AppsContainer>> holders;
                item->addAppItemsToSet(holders);
                for (const auto& holder : holders)
                    if (!holder->isLeftover() && holder != target) {
                        ADD_FAILURE() << path << " is listed by another installed application";
                        failed = true;
                    }
            }
            // Only paths whose sole owner is the target count as its own files.
            if (file.owners == std::set<std::string>{targetId}) ++ownFilesTaken;
        }
        // The test stops at the first failing seed without forgetCase, so the traced seed and
        // source are the ones to reproduce.
        if (failed) return;  // one seed to reproduce is enough
        forgetCase();
    }
    // The check is no wall: removals do take the target's own files.
    EXPECT_GT(ownFilesTaken, cases);
    EXPECT_GE(handedOver, ownFilesTaken);
    std::printf("[ ownership ] %lld generated cases, %lld paths handed to the engine, %lld of them the target's own\n",
                (long long)cases, (long long)handedOver, (long long)ownFilesTaken);
}

}  // namespace
