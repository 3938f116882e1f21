#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <set>

#include "RemoveDisplayTestSupport.h"
#include "RunModelTestSupport.h"
#include "review/RemoveDisplayFileItem.h"
#include "ShellTaskRoutes.h"
#include "knowledge/SkipListManager.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "support/ProgramImages.h"
#include "removal/BashSudoLauncher.h"
#include "removal/HelperMessages.h"
#include "review/RemoveDisplayAppDependencyItem.h"
#include "review/SelectedFilesGroups.h"
#include "review/SpecificRemoveInfo.h"
#include "review/TrashManager.h"
#include "settings/UserDefaultsSettings.h"
#include "support/ScriptedSheetPresenter.h"

namespace {

using Type = RemoveDisplayAppItemRemoveType;

std::vector<std::shared_ptr<UnifiedRemoveItem>> engineItems(std::initializer_list<std::shared_ptr<AppDependencyItem>> files) {
    return {files.begin(), files.end()};
}

TEST_F(RunModelFixture, AFailedFileSplitsItsApplicationAndASuccessfulRetryMakesItWholeAgain) {
    auto alphaFiles = std::vector{alphaOwn, shared, withRemains};
    auto alphaItem = appItem(alpha, alphaFiles, Type::Uninstall);
    auto model = readyModel({alphaItem});
    ASSERT_TRUE(model->isPossibleToRemove());
    EXPECT_EQ(model->countOfItemsForRemove(), 3);
    EXPECT_FALSE(model->isFullyRemoved());
    const uint64_t total = model->calculateTotalSize();
    EXPECT_EQ(total, 300u);

    auto first = start(model);
    ASSERT_TRUE(first);
    EXPECT_TRUE(model->isRemoving());
    EXPECT_TRUE(model->isAlreadyUseRemove());
    EXPECT_EQ(first->items().size(), 3u);
    model->removeWithMainWindow({});  // a try runs: nothing more starts
    EXPECT_EQ(runs.size(), 1u);
    first->finish(engineItems({shared}));

    EXPECT_FALSE(model->isRemoving());
    EXPECT_EQ(listener->removingAtCall, (std::vector<bool>{true, false}));
    auto rows = model->items();
    ASSERT_EQ(rows.size(), 3u);  // the application's rows instead of the application
    for (const auto& row : rows) EXPECT_TRUE(row->isParent(alphaItem));
    auto failed = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row->removeError().has_value(); });
    ASSERT_NE(failed, rows.end());
    EXPECT_EQ(std::dynamic_pointer_cast<RemoveDisplayAppDependencyItem>(*failed)->appDependencyItem(), shared);
    EXPECT_FALSE(model->isFullyRemoved());
    EXPECT_FALSE(model->isRemoveStopedLastTry());
    EXPECT_EQ(model->getRemovedCountOfItemsLastTry(), 2);
    EXPECT_EQ(model->getRemovedSizeLastTry(), 200u);

    // The retry hands over only what failed, and the application is back whole.
    auto retry = start(model);
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->items(), engineItems({shared}));
    retry->finish();
    EXPECT_EQ(model->items(), std::vector<RemoveDisplayItemPtr>{alphaItem});
    EXPECT_TRUE(model->isFullyRemoved());
    EXPECT_TRUE(alphaItem->isMarkedAsRemoved());
    EXPECT_EQ(model->getRemovedSizeLastTry(), 100u);
    EXPECT_EQ(model->getTotalRemovedSize(), 300u);
    EXPECT_EQ(model->getTotalRemovedCountOfItems(), 3);
    EXPECT_EQ(model->calculateTotalSize(), total);
}

TEST_F(RunModelFixture, TheTotalIsFixedAtTheFirstStartAndAStopIsReportedUntilEverythingIsGone) {
    auto item = appItem(alpha, {alphaOwn, shared});
    auto model = readyModel({item});
    auto run = start(model);
    const uint64_t total = model->calculateTotalSize();
    setSize(alphaOwn, 5000);  // sizes change later; the run's total does not
    item->updateCachedSize();
    EXPECT_EQ(model->calculateTotalSize(), total);

    model->stopRemove();
    EXPECT_TRUE(run->stopped);
    run->report(engineItems({alphaOwn}));
    auto done = std::move(run->completion);
    done();
    EXPECT_TRUE(model->isRemoveStopedLastTry());
    EXPECT_FALSE(model->isFullyRemoved());

    auto retry = start(model);
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->items(), engineItems({shared}));
    retry->finish();
    EXPECT_TRUE(model->isFullyRemoved());
    EXPECT_FALSE(model->isRemoveStopedLastTry());
}

// The paths of the files the rows stand for.
std::set<std::string> pathsOf(const std::vector<RemoveDisplayItemPtr>& rows) {
    std::set<std::string> paths;
    for (const auto& row : rows) row->enumerateFileURLs([&](const std::string& path, bool, int64_t) { paths.insert(path); });
    return paths;
}

// The results' two lists after a try, as the panel groups them.
std::pair<std::set<std::string>, std::set<std::string>> removedAndNotRemoved(const RemoverDisplayInfo& model) {
    SelectedFilesGroupsByRemoveStatus groups;
    groups.addItemsFrom(model);
    return {pathsOf(groups.removedItems()), pathsOf(groups.notRemovedItems())};
}

// A stop that came after none, some or all of an application's files had
// gone: what went is listed as removed, what stays as not removed, so an
// application partly gone is listed by its files, not whole on either side.
// Retrying takes only what stayed and puts the application back whole.
TEST_F(RunModelFixture, AfterAStopWhatWentIsListedAsRemovedAndWhatStaysAsNotRemoved) {
    const std::vector files{alphaOwn, shared, withRemains};
    for (size_t goneCount = 0; goneCount <= files.size(); ++goneCount) {
        SCOPED_TRACE(std::to_string(goneCount) + " gone");
        auto item = appItem(alpha, files);
        auto model = readyModel({item});
        auto run = start(model);
        ASSERT_TRUE(run);
        model->stopRemove();
        const auto handedOver = run->items();
        ASSERT_EQ(handedOver.size(), files.size());
        const std::vector gone(handedOver.begin(), handedOver.begin() + goneCount);
        if (!gone.empty()) run->report(gone);
        auto done = std::move(run->completion);
        done();

        std::set<std::string> gonePaths, stayingPaths;
        for (const auto& file : handedOver)
            (std::find(gone.begin(), gone.end(), file) != gone.end() ? gonePaths : stayingPaths)
                .insert(std::dynamic_pointer_cast<AppDependencyItem>(file)->getPath());
        EXPECT_EQ(removedAndNotRemoved(*model), std::make_pair(gonePaths, stayingPaths));
        EXPECT_EQ(model->isRemoveStopedLastTry(), goneCount < files.size());

        if (goneCount == files.size()) continue;
        auto retry = start(model);
        ASSERT_TRUE(retry);
        EXPECT_EQ(retry->items().size(), files.size() - goneCount);
        retry->finish();
        EXPECT_EQ(model->items(), std::vector<RemoveDisplayItemPtr>{item});
        EXPECT_TRUE(model->isFullyRemoved());
    }
}

TEST_F(RunModelFixture, AFileShownTwiceIsHandedOverOnceAndCountsItsSizeOnce) {
    auto alphaItem = appItem(alpha, {shared, alphaOwn});
    auto betaItem = appItem(beta, {shared});
    auto model = readyModel({alphaItem, betaItem, alphaItem});
    EXPECT_EQ(model->items().size(), 2u);
    EXPECT_EQ(model->countOfItemsForRemove(), 3);
    EXPECT_EQ(model->calculateTotalSize(), 200u);

    auto run = start(model);
    EXPECT_EQ(run->items().size(), 2u);
    run->report(engineItems({shared}));
    run->report(engineItems({shared}));  // a repeated report changes nothing
    EXPECT_EQ(model->getTotalRemovedCountOfItems(), 2);  // both rows are removed
    EXPECT_EQ(model->getTotalRemovedSize(), 100u);
    EXPECT_TRUE(betaItem->isMarkedAsRemoved());
    run->finish();
    EXPECT_TRUE(model->isFullyRemoved());
    EXPECT_EQ(model->getTotalRemovedSize(), 200u);
}

// A row found gone at the start (an application already in the Trash) is
// marked removed before its size is known; once the size arrives the removed
// total counts it, so after a complete removal the results' total and their
// cleaned size are one number: the sum of the removed rows.
TEST_F(RunModelFixture, ARowGoneBeforeItsSizeArrivedCountsInTheRemovedTotal) {
    auto delegate = std::make_shared<FakeFileDelegate>(root.home() + "/.Trash/Photo Lab.app", 0);
    delegate->gone = true;
    auto bundle = RemoveDisplayFileItem::initWithDelegate(delegate);
    auto model = readyModel({bundle, appItem(alpha, {alphaOwn})});
    bool checked = false;
    model->checkAlreadyRemovedItemsWithCompletion([&] { checked = true; });
    platform::drainMainQueue();
    ASSERT_TRUE(checked);
    ASSERT_TRUE(bundle->isMarkedAsRemoved());
    delegate->size = 4096;  // the measurement of the reported bundle arrives
    bundle->updateCachedSize();

    auto run = start(model);
    ASSERT_TRUE(run);
    run->finish();
    ASSERT_TRUE(model->isFullyRemoved());
    EXPECT_EQ(model->calculateTotalSize(), 4096u + 100u);
    EXPECT_EQ(model->getTotalRemovedSize(), model->calculateTotalSize());
    EXPECT_EQ(model->getRemovedSizeLastTry(), 100u);  // the try's own bytes, credited once
}

TEST_F(RunModelFixture, AFolderAndAFileInsideItCountTheFolderOnly) {
    auto folder = folderItem(std::string(kCaches) + "com.example.alpha.folder", APP_DEP_GROUP_CACHES, {"a", "b"});
    auto inside = item(std::string(kCaches) + "com.example.alpha.folder/a");
    give(alpha, folder);
    give(alpha, inside);
    setSize(folder, 1000);
    setSize(inside, 300);
    auto model = readyModel({appItem(alpha, {inside, folder})});
    EXPECT_EQ(model->calculateTotalSize(), 1000u);
    auto run = start(model);
    run->report(engineItems({inside}));
    EXPECT_EQ(model->getTotalRemovedSize(), 300u);
    run->finish();
    EXPECT_EQ(model->getTotalRemovedSize(), 1000u);
}

TEST_F(RunModelFixture, AFolderHoldingAKeptItemIsLeftOutWithItsErrorWhileTheRestGoes) {
    const std::string folderPath = std::string(kCaches) + "com.example.alpha.data";
    auto folder = folderItem(folderPath, APP_DEP_GROUP_CACHES, {"one", "two"});
    auto keptInside = item(folderPath + "/two");  // found, but not ticked for this run
    setSize(folder, 500);
    setSize(keptInside, 100);
    give(alpha, folder);
    give(alpha, keptInside);

    auto alphaItem = appItem(alpha, {folder, alphaOwn});
    auto model = readyModel({alphaItem});
    auto run = start(model);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->items(), engineItems({alphaOwn}));
    run->finish();

    ASSERT_EQ(model->items().size(), 2u);  // the application shows its rows
    auto folderRow = alphaItem->subItems()[0];
    ASSERT_TRUE(folderRow->removeError());
    EXPECT_EQ(folderRow->removeError()->code, RemoverDisplayInfo::kHoldsKeptItemErrorCode);
    EXPECT_NE(folderRow->removeError()->message.find(folderPath + "/two"), std::string::npos);
    EXPECT_FALSE(folderRow->isMarkedAsRemoved());
    EXPECT_TRUE(alphaItem->subItems()[1]->isMarkedAsRemoved());
    EXPECT_TRUE(platform::fileInfo(folderPath + "/two"));

    // Ticked along, the inner item no longer keeps the folder.
    auto both = readyModel({appItem(alpha, {folder, keptInside})});
    auto second = start(both);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->items().size(), 2u);
}

TEST_F(RunModelFixture, AFolderHoldingASkippedPathOrAnInstalledBundleIsLeftOut) {
    const std::string shelf = "/Users/tester/Library/Application Support/Shelf";
    auto folder = folderItem(shelf, APP_DEP_GROUP_CACHES, {"keep.txt"});
    auto appsFolder = folderItem("/Applications/Tools", APP_DEP_GROUP_CACHES, {});
    writeBundle("/Applications/Tools/Tool.app", {{"CFBundleIdentifier", std::string("com.example.tool")}});
    auto toolBundle = AppDependencyItemGenerator::GetInstance().createWithDepItem(bundleItem("/Applications/Tools/Tool.app"));
    auto tool = AppsListManager::GetInstance().getList()->addAppWithIdentifier(
        DomainBundleIdentifier::initWithBundleId("com.example.tool"));
    give(tool, toolBundle);
    // The registry forgets the bundle's own item: only the list knows it.
    AppDependencyItemGenerator::GetInstance().clearCache();
    for (const auto& f : {folder, appsFolder}) {
        setSize(f, 10);
        give(remains, f);
        AppDependencyItemGenerator::GetInstance().cacheItem(f);
    }
    ASSERT_TRUE(UserDefaultsSettings::GetInstance().skipListManager().addSkipListItem(SkipListItem(shelf + "/keep.txt", false)));

    auto model = readyModel({appItem(remains, {folder, appsFolder})});
    EXPECT_FALSE(start(model));  // everything is left out: nothing starts
    EXPECT_TRUE(listener->removingAtCall.empty());
    platform::drainMainQueue();
    EXPECT_EQ(listener->removingAtCall, std::vector<bool>{false});
    ASSERT_EQ(model->items().size(), 2u);
    const std::vector<std::string> keptPaths = {shelf + "/keep.txt", "/Applications/Tools/Tool.app"};
    for (size_t i = 0; i < 2; ++i) {
        const auto& row = model->items()[i];
        ASSERT_TRUE(row->removeError()) << row->getCachedName();
        EXPECT_NE(row->removeError()->message.find(keptPaths[i]), std::string::npos) << row->removeError()->message;
        EXPECT_FALSE(row->isMarkedAsRemoved());
    }
    EXPECT_FALSE(model->isFullyRemoved());
    EXPECT_EQ(model->getTotalRemovedCountOfItems(), 0);
}

TEST_F(RunModelFixture, AClickOnAnEntryWithTwoCopiesRemovesTheListedCopyAndKeepsWhatTheOtherUses) {
    auto studio = studioInTwoCopies();
    const auto& copies = kStudioCopies;
    const auto prefs =
        AppDependencyItemGenerator::GetInstance().getCachedItemByPath(std::string(kPrefs) + "com.example.studio.plist");
    sizeEverything();
    const auto listed = studio->getInteractiveURL();
    ASSERT_TRUE(listed);
    const std::string other = *listed == copies[0] ? copies[1] : copies[0];
    auto ticked = [&] {
        std::vector<std::shared_ptr<AppDependencyItem>> files;
        studio->getDependencies()->iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& file) {
            if (file->isSelectedForRemove()) files.push_back(file);
        });
        return files;
    };
    auto handedOver = [](const FakeRemoveRun& run) {
        std::set<std::string> paths;
        for (const auto& item : run.items())
            if (auto file = std::dynamic_pointer_cast<AppDependencyItem>(item)) paths.insert(file->getPath());
        return paths;
    };

    // The click: the other copy stays unticked, and the preferences it uses
    // are refused with its place as the reason.
    studio->dependenciesContainer()->setSelection(true);
    auto model = readyModel({appItem(studio, ticked())});
    auto run = start(model);
    ASSERT_TRUE(run);
    EXPECT_EQ(handedOver(*run), std::set<std::string>{*listed});
    bool prefsRefused = false;
    for (const auto& row : model->items())
        row->enumerateRemovePairs([&](const RemoveDisplayItemPtr& shown, const std::shared_ptr<UnifiedRemoveItem>& engine) {
            auto file = std::dynamic_pointer_cast<AppDependencyItem>(engine);
            if (file != prefs) return;
            prefsRefused = shown->removeError() && shown->removeError()->message.find(other) != std::string::npos;
        });
    EXPECT_TRUE(prefsRefused);

    // The user ticks the other copy as well: both copies and the preferences go.
    AppDependencyItemGenerator::GetInstance().getCachedItemByPath(other)->setSelection(true);
    auto both = readyModel({appItem(studio, ticked())});
    auto second = start(both);
    ASSERT_TRUE(second);
    EXPECT_EQ(handedOver(*second), (std::set<std::string>{copies[0], copies[1], prefs->getPath()}));
}

// Of two copies, the one dropped: the files the copy that stays uses (named
// after the identifier both carry) are not offered, though the entry still
// lists them, unticked; so the run ends without a failure to retry.
TEST_F(RunModelFixture, ADroppedSecondCopyLeavesOutWhatTheStayingCopyUsesAndEndsWithoutFailures) {
    auto studio = studioInTwoCopies();
    sizeEverything();
    const auto prefs =
        AppDependencyItemGenerator::GetInstance().getCachedItemByPath(std::string(kPrefs) + "com.example.studio.plist");
    ASSERT_TRUE(prefs);
    const std::string listed = *studio->getInteractiveURL();
    const std::string dropped = listed == kStudioCopies[0] ? kStudioCopies[1] : kStudioCopies[0];

    // The request a drop of that copy makes.
    auto definition = SpecificRemoveInfoCustomSelectionDefinition::initWithItem(studio);
    definition->setChosenBundle(dropped);
    auto request = std::make_shared<SpecificRemoveInfo>();
    request->addCustomSelectionsThatRepresentDefinitions({definition});
    request->setIgnoringSelection(true);
    request->setDragAndDrop(true);
    auto model = RemoverDisplayInfo::init();
    TrashManager::sharedInstance().fillRemoverDisplayInfoForSpecifiRemoveInfo(*model, request);
    model->setListener(listener);
    model->checkPosibilityOfRemoveWithListener(nullptr);
    platform::drainMainQueue();

    ASSERT_EQ(model->items().size(), 1u);
    auto shown = std::dynamic_pointer_cast<RemoveDisplayAppItem>(model->items()[0]);
    ASSERT_TRUE(shown);
    std::vector<std::string> offered;
    for (const auto& file : shown->getCachedRemoveList()) offered.push_back(file->getPath());
    EXPECT_EQ(offered, std::vector<std::string>{dropped});
    bool listedByEntry = false;
    studio->getDependencies()->iterateAllDependencyItemsWithBlock(
        [&](const std::shared_ptr<AppDependencyItem>& file) { listedByEntry = listedByEntry || file == prefs; });
    EXPECT_TRUE(listedByEntry);
    EXPECT_FALSE(prefs->isSelectedForRemove());

    auto run = start(model);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->items().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<AppDependencyItem>(run->items()[0])->getPath(), dropped);
    run->finish();
    EXPECT_TRUE(model->isFullyRemoved());
    for (const auto& row : model->items()) EXPECT_FALSE(row->removeError()) << row->getCachedName();
}

TEST_F(RunModelFixture, AnEmptyModelIsNeverReadyAndNeverComplete) {
    auto model = readyModel({appItem(alpha, {})});
    EXPECT_TRUE(model->items().empty());
    EXPECT_EQ(model->countOfItemsForRemove(), 0);
    EXPECT_EQ(model->calculateTotalSize(), 0u);
    EXPECT_FALSE(model->isPossibleToRemove());
    EXPECT_FALSE(start(model));
    EXPECT_FALSE(model->isFullyRemoved());
    EXPECT_FALSE(model->isAlreadyUseRemove());

    bool called = false;
    model->checkAlreadyRemovedItemsWithCompletion([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_TRUE(listener->removingAtCall.empty());
}

TEST_F(RunModelFixture, FilesGoneOutsideTheProgramAreTakenOverAsRemoved) {
    auto item = appItem(alpha, {alphaOwn, shared});
    auto model = readyModel({item});
    auto run = start(model);
    run->finish(engineItems({alphaOwn}));  // the application is split into its rows
    ASSERT_EQ(model->items().size(), 2u);
    ASSERT_TRUE(platform::removeItem(alphaOwn->getPath()));

    bool called = false;
    model->checkAlreadyRemovedItemsWithCompletion([&] { called = true; });
    EXPECT_FALSE(called);  // on the next turn
    platform::drainMainQueue();
    EXPECT_TRUE(called);
    EXPECT_TRUE(model->isFullyRemoved());
    EXPECT_EQ(model->items(), std::vector<RemoveDisplayItemPtr>{item});
}

// Knowledge-base scripts for an application with two versions of its bundle,
// for one without a version, and for the remains entry.
constexpr const char* kScripts = R"(
<customScripts>
  <scripts vId="bi:com.example.versions">
    <preremoval><script>echo before</script></preremoval><postremoval><script>echo after</script></postremoval>
  </scripts>
  <scripts vId="bi:com.example.plain"><preremoval><script>echo plain</script></preremoval></scripts>
  <scripts vId="bi:com.example.gone"><preremoval><script>echo remains</script></preremoval></scripts>
</customScripts>
)";

class RunModelScriptsTest : public RunModelFixture {
protected:
    void SetUp() override {
        setUpWithKnowledgeBase(kScripts);
        resetModel();
        buildApplications();
        RemoverDisplayInfo::setRemoveRunFactoryForTesting([this] {
            runs.push_back(std::make_shared<FakeRemoveRun>());
            return runs.back();
        });
    }
    std::shared_ptr<AppDependencyItem> bundle(const std::string& path, const std::string& id,
                                              std::optional<std::string> version) {
        platform::PlistDict info{{"CFBundleIdentifier", id}};
        if (version) info.emplace("CFBundleShortVersionString", *version);
        writeBundle(path, info);
        auto file = AppDependencyItemGenerator::GetInstance().createWithDepItem(bundleItem(path));
        setSize(file, 10);
        return file;
    }
};

TEST_F(RunModelScriptsTest, ScriptsRunOncePerVersionAndABundleWithoutOneIsUnknownVersion) {
    auto versions = AppsListManager::GetInstance().getList()->addAppWithIdentifier(
        DomainBundleIdentifier::initWithBundleId("com.example.versions"));
    auto plain = AppsListManager::GetInstance().getList()->addAppWithIdentifier(
        DomainBundleIdentifier::initWithBundleId("com.example.plain"));
    auto v1 = bundle("/Applications/Versions.app", "com.example.versions", "1.0");
    auto v2 = bundle("/Applications/Old/Versions.app", "com.example.versions", "2.0");
    auto v2again = bundle("/Applications/Copy/Versions.app", "com.example.versions", "2.0");
    auto noVersion = bundle("/Applications/Plain.app", "com.example.plain", std::nullopt);
    for (const auto& b : {v1, v2, v2again}) give(versions, b);
    give(plain, noVersion);
    sizeEverything();

    auto model = readyModel({appItem(versions, {v1, v2, v2again}, Type::Uninstall), appItem(plain, {noVersion})});
    auto run = start(model);
    ASSERT_TRUE(run);
    EXPECT_EQ(model->affectedApps(), (std::map<std::string, std::set<std::string>>{
                                         {"bi:com.example.versions", {"1.0", "2.0"}},
                                         {"bi:com.example.plain", {RemoverDisplayInfo::kUnknownVersion}}}));
    EXPECT_EQ(run->data->compoundBashScriptBeforeRemove->scripts().size(), 3u);  // two versions, and plain once
    EXPECT_EQ(run->data->compoundBashScriptAfterRemove->scripts().size(), 2u);

    // A retry runs the scripts of what is still there only.
    run->finish(engineItems({noVersion}));
    auto retry = start(model);
    ASSERT_TRUE(retry);
    EXPECT_EQ(model->affectedApps(), (std::map<std::string, std::set<std::string>>{
                                         {"bi:com.example.plain", {RemoverDisplayInfo::kUnknownVersion}}}));
    EXPECT_EQ(retry->data->compoundBashScriptBeforeRemove->scripts().size(), 1u);
    EXPECT_TRUE(retry->data->compoundBashScriptAfterRemove->scripts().empty());
}

// A remains entry whose try was stopped part way is listed by its files; the
// next try of what is left still runs the entry's scripts.
TEST_F(RunModelScriptsTest, ARemainsEntryStoppedPartWayKeepsItsScriptsForTheNextTry) {
    auto more = item(std::string(kCaches) + "com.example.gone.more");
    give(remains, more);
    sizeEverything();
    auto model = readyModel({appItem(remains, {remainsOwn, more})});
    auto run = start(model);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->items().size(), 2u);
    EXPECT_EQ(run->data->compoundBashScriptBeforeRemove->scripts().size(), 1u);
    model->stopRemove();
    run->report({run->items()[0]});
    auto done = std::move(run->completion);
    done();
    ASSERT_EQ(model->items().size(), 2u);

    auto retry = start(model);
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->items().size(), 1u);
    EXPECT_EQ(retry->data->compoundBashScriptBeforeRemove->scripts().size(), 1u);
}

}  // namespace


namespace {

class RunModelEngineTest : public RunModelFixture {
protected:
    void SetUp() override {
        RunModelFixture::SetUp();
        RemoverDisplayInfo::setRemoveRunFactoryForTesting(nullptr);  // the real multi-step remover
        setHelperMessageSinkForTesting([](const std::shared_ptr<FileMessage>&) {});
    }
    void TearDown() override {
        setHelperMessageSinkForTesting(nullptr);
        RunModelFixture::TearDown();
    }
    std::shared_ptr<ScriptedSheetPresenter> presenter = ScriptedSheetPresenter::install();
    std::shared_ptr<platform::Window> window = makeTestWindow();
};

TEST_F(RunModelEngineTest, ARunMovesTheTickedFilesIntoTheTrash) {
    auto model = readyModel({appItem(alpha, {alphaOwn, withRemains})});
    ASSERT_TRUE(model->isPossibleToRemove());
    model->removeWithMainWindow(window);
    ASSERT_TRUE(model->isRemoving());
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return !model->isRemoving(); }, 20));
    platform::drainMainQueue();

    EXPECT_TRUE(model->isFullyRemoved());
    EXPECT_EQ(model->getTotalRemovedCountOfItems(), 2);
    EXPECT_EQ(model->getTotalRemovedSize(), 200u);
    const std::string trash = root.home() + "/.Trash/";
    for (const auto& file : {alphaOwn, withRemains}) {
        EXPECT_FALSE(platform::fileInfo(file->getPath())) << file->getPath();
        EXPECT_TRUE(platform::fileInfo(trash + platform::lastPathComponent(file->getPath()))) << file->getPath();
    }
    // What was not ticked stays.
    EXPECT_TRUE(platform::fileInfo(shared->getPath()));
    EXPECT_EQ(listener->removingAtCall.back(), false);
}

// Moves to the Trash go as across devices, and a test hears each stage of
// them, while one lives.
struct ObservedCrossDeviceMoves {
    explicit ObservedCrossDeviceMoves(std::function<void(platform::CrossDeviceMoveStage)> observer) {
        platform::setTrashCrossDeviceForTesting(true);
        platform::setCrossDeviceMoveObserverForTesting(std::move(observer));
    }
    ~ObservedCrossDeviceMoves() {
        platform::setCrossDeviceMoveObserverForTesting(nullptr);
        platform::setTrashCrossDeviceForTesting(false);
    }
};

// The user stops the run while the second of four files is on its way to
// the Trash (its copy there under its name, the original not yet gone). The
// results name as removed exactly the files that left their place, and as
// not removed exactly those still in place.
TEST_F(RunModelEngineTest, AStopWhileAFileMovesListsWhatLeftItsPlaceAsRemovedAndOnlyWhatStaysAsNotRemoved) {
    std::vector files{alphaOwn, withRemains};
    for (const char* name : {"com.example.alpha.more", "com.example.alpha.last"}) {
        files.push_back(item(std::string(kCaches) + name));
        give(alpha, files.back());
        setSize(files.back(), 100);
    }
    auto model = readyModel({appItem(alpha, {files.begin(), files.end()}, Type::Uninstall)});
    ASSERT_TRUE(model->isPossibleToRemove());

    std::atomic<int> placed{0};
    ObservedCrossDeviceMoves moves([&](platform::CrossDeviceMoveStage stage) {
        if (stage != platform::CrossDeviceMoveStage::Placed || ++placed != 2) return;
        // The stop reaches the run on the main queue, as Escape does, while
        // this move waits for it.
        std::promise<void> stopped;
        platform::mainQueue().async([&] {
            model->stopRemove();
            stopped.set_value();
        });
        stopped.get_future().wait();
    });
    model->removeWithMainWindow(window);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return !model->isRemoving(); }, 20));
    platform::drainMainQueue();

    std::set<std::string> gone, inPlace;
    for (const auto& file : files) (platform::fileInfo(file->getPath()) ? inPlace : gone).insert(file->getPath());
    ASSERT_EQ(gone.size(), 2u) << "the move under way when the stop came finishes, and no other starts";
    EXPECT_TRUE(model->isRemoveStopedLastTry());
    EXPECT_EQ(removedAndNotRemoved(*model), std::make_pair(gone, inPlace));
    EXPECT_EQ(model->getRemovedCountOfItemsLastTry(), 2);
}

}  // namespace

namespace {

// The knowledge base's scripts on the real path: the knowledge base names a
// user script and an administrator script for an application, the run model
// gathers them, the removal run takes them through both routes of the shell
// tasks. Each writes into the tree and then to a path outside it; confined
// to the tree, the second write never lands.
class KnowledgeBaseScriptsInARunTest : public RunModelFixture {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "brisqo-outside-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(tmpl.data()));
        outside = tmpl;
        const std::string scripts =
            "<customScripts><scripts vId=\"bi:com.example.alpha\">"
            "<preremoval><script>printf user > \"$BRISQO_ROOT/ran-as-user\"; printf user > '" + outside +
            "/by-user'</script></preremoval>"
            "<postremoval><script useAdminPrivileges=\"true\">printf root > \"$BRISQO_ROOT/ran-as-root\"; "
            "printf root > '" + outside + "/by-root'</script></postremoval>"
            "</scripts></customScripts>";
        setUpWithKnowledgeBase(scripts);
        resetModel();
        buildApplications();
        sizeEverything();
        routes = std::make_unique<ShellTaskRoutes>(root, "com.quorvel.Brisqo-Pro");
        // The helper runs an administrator script only from the knowledge
        // base it reads itself, its own bundle's: a copy of the helper in a
        // bundle that carries this test's knowledge base.
        namespace fs = std::filesystem;
        const fs::path helper = BRISQO_TEST_ROOT_HELPER;
        const std::string bundle = outside + "-helper/Test.app/Contents";
        fs::create_directories(bundle + "/Helpers");
        fs::create_directories(bundle + "/Resources");
        fs::copy_file(helper, bundle + "/Helpers/brisqo-root-helper");
        fs::copy(helper.parent_path() / "shims", bundle + "/Helpers/shims",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        fs::copy_file(root.phys(std::string(kProgramBundlePath) + "/Contents/Resources/auth.cer"),
                      bundle + "/Resources/auth.cer");
        BashSudoLauncher::setHelperProgram(bundle + "/Helpers/brisqo-root-helper");
        // The shell tasks watch their processes on the clock: a real one here.
        platform::setClock(nullptr);
        RemoverDisplayInfo::setRemoveRunFactoryForTesting(nullptr);  // the real multi-step remover
        setHelperMessageSinkForTesting([](const std::shared_ptr<FileMessage>&) {});
    }
    void TearDown() override {
        setHelperMessageSinkForTesting(nullptr);
        routes.reset();
        std::error_code helperEc;
        std::filesystem::remove_all(outside + "-helper", helperEc);
        RunModelFixture::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(outside, ec);
    }
    std::string outside;
    std::unique_ptr<ShellTaskRoutes> routes;
    std::shared_ptr<ScriptedSheetPresenter> presenter = ScriptedSheetPresenter::install();
    std::shared_ptr<platform::Window> window = makeTestWindow();
};

TEST_F(KnowledgeBaseScriptsInARunTest, AScriptWritingOutsideTheTreeWritesNothingThereOnEitherRoute) {
    // The application's bundle goes, so its scripts run.
    writeBundle("/Applications/Tools/Alpha.app", {{"CFBundleIdentifier", "com.example.alpha"}});
    auto bundle = AppDependencyItemGenerator::GetInstance().createWithDepItem(bundleItem("/Applications/Tools/Alpha.app"));
    setSize(bundle, 10);
    give(alpha, bundle);
    auto model = readyModel({appItem(alpha, {bundle, alphaOwn}, Type::Uninstall)});
    ASSERT_TRUE(model->isPossibleToRemove());
    model->removeWithMainWindow(window);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return !model->isRemoving(); }, 60));
    platform::drainMainQueue();

    EXPECT_FALSE(std::filesystem::exists(outside + "/by-user")) << "the user's script wrote outside the tree";
    EXPECT_FALSE(std::filesystem::exists(outside + "/by-root")) << "the administrator's script wrote outside the tree";
    const bool ranAsUser = std::filesystem::exists(root.phys("/ran-as-user"));
    const bool ranAsRoot = std::filesystem::exists(root.phys("/ran-as-root"));
    if (!ranAsUser || !ranAsRoot)
        GTEST_SKIP() << "this machine refuses a private mount namespace (unshare): the scripts were not run (user "
                     << ranAsUser << ", root " << ranAsRoot << ")";
    EXPECT_EQ(routes->promptCount(), 1u);
}

}  // namespace
