/*
 * Tests how SpecificRemoveInfo turns selection definitions into per-entry custom selections. It
 * covers shared files that need confirmation, the chosen copy among two bundles, the
 * without-common-files and select-for-reset options, group members and whole-group folders,
 * entries that are gone, and count and size totals. chosen() flattens the request through
 * iterateCustomSelections into a map from unique identifier to sorted paths, so comparisons ignore
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SharedFilesTestSupport.h"
#include "review/SpecificRemoveInfo.h"

namespace {

class RemoveRequestFixture : public SharedFilesFixture {
protected:
    using Definition = SpecificRemoveInfoCustomSelectionDefinition;

    static std::shared_ptr<Definition> definition(const AppsContainerPtr& entry, bool confirmed = false) {
        auto d = Definition::initWithItem(entry);
        // Without this flag the definition carries no confirmation, and shared files are left out.
        if (confirmed) d->setSharedFilesConfirmation(SharedFilesConfirmation::Given);
        return d;
    }
    // The request as the collector reads it: entry identity -> chosen paths.
    static std::map<std::string, std::vector<std::string>> chosen(const SpecificRemoveDescription& request) {
        std::map<std::string, std::vector<std::string>> out;
        request.iterateCustomSelections([&](const AppsContainerPtr& entry,
                                            const std::vector<std::shared_ptr<AppDependencyItem>>& items) {
            auto& paths = out[entry->domainIdentifier()->uniqueIdentifier()];
            for (const auto& i : items) paths.push_back(i->getPath());
            // Sorting after each visit keeps paths sorted even if the same identifier is visited
            // more than once and its paths are merged.
            std::sort(paths.begin(), paths.end());
        });
        return out;
    }
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(RemoveRequestFixture, ASharedFileIsTakenOnlyWithConfirmationAndThenUnderEveryEntryThatListsIt) {
    const std::string alphaApp = "/Applications/Alpha.app", helper = "/Applications/Shared Helper.app";
    const std::string prefs = std::string(kPrefs) + "com.example.shared.plist";
    const std::string own = std::string(kCaches) + "com.example.alpha", common = std::string(kCaches) + "com.example.common";

    SpecificRemoveInfo confirmed;
    confirmed.addCustomSelectionsThatRepresentDefinitions({definition(alpha, true)});
    confirmed.setIgnoringSelection(true);
    EXPECT_TRUE(confirmed.ignoringSelection());
    auto confirmedChoice = chosen(confirmed);
    // Confirmed Alpha also takes the helper and the shared preferences, and those two are listed
    // under Beta as well.
    EXPECT_EQ(confirmedChoice["bi:com.example.alpha"], sorted({alphaApp, helper, prefs, own, common}));
    EXPECT_EQ(confirmedChoice["bi:com.example.beta"], sorted({helper, prefs}));
    EXPECT_EQ(confirmedChoice.size(), 2u);
    // 5 paths under Alpha plus 2 under Beta give 7.
    EXPECT_EQ(confirmed.calculateDependencyInfo()->count(), 7);  // a file under two entries counts twice

    SpecificRemoveInfo unconfirmed;
    // Unconfirmed, the helper and the shared preferences drop out, leaving Alpha's three paths.
    unconfirmed.addCustomSelectionsThatRepresentDefinitions({definition(alpha)});
    EXPECT_EQ(chosen(unconfirmed), (std::map<std::string, std::vector<std::string>>{
                                       {"bi:com.example.alpha", sorted({alphaApp, own, common})}}));

    // With Beta in the same request nothing is anyone else's.
    SpecificRemoveInfo both;
    both.addCustomSelectionsThatRepresentDefinitions({definition(alpha), definition(beta)});
    auto bothChoice = chosen(both);
    EXPECT_EQ(bothChoice["bi:com.example.alpha"], sorted({alphaApp, helper, prefs, own, common}));
    // With Beta in the request, Alpha takes the shared files without confirmation, and the shared
    // preferences appear only once under Beta.
    EXPECT_EQ(std::count(bothChoice["bi:com.example.beta"].begin(), bothChoice["bi:com.example.beta"].end(), prefs), 1);
}

TEST_F(RemoveRequestFixture, OfTwoCopiesTheRequestTakesTheOneItNames) {
    auto studio = studioInTwoCopies();
    const std::string prefs = std::string(kPrefs) + "com.example.studio.plist";
    const std::string listed = *studio->getInteractiveURL();
    // Whichever of the two copies is not the one the entry's interactive URL points to.
    const std::string other = listed == kStudioCopies[0] ? kStudioCopies[1] : kStudioCopies[0];
    // The copy that stays keeps the preferences named after the identifier
    // both carry: the removal would refuse them, so they are not chosen.
    const std::pair<std::optional<std::string>, std::vector<std::string>> rows[] = {
        {std::nullopt, {listed}},  // the list's Uninstall: the copy the entry is named after
        {listed, {listed}},
        {other, {other}},          // the other copy dropped
    };
    for (const auto& [named, expected] : rows) {
        // No bundle named falls back to the listed copy, and each named copy yields only its own
        // path; the preferences stay because the other copy remains.
        SCOPED_TRACE(named.value_or("no bundle named"));
        auto d = definition(studio);
        d->setChosenBundle(named);
        SpecificRemoveInfo request;
        request.addCustomSelectionsThatRepresentDefinitions({d});
        EXPECT_EQ(chosen(request)["bi:com.example.studio"], sorted(expected));
    }
    // Both copies dropped: both go.
    auto first = definition(studio), second = definition(studio);
    first->setChosenBundle(kStudioCopies[0]);
    second->setChosenBundle(kStudioCopies[1]);
    SpecificRemoveInfo both;
    both.addCustomSelectionsThatRepresentDefinitions({first, second});
    // With both copies chosen, nothing keeps the preferences, so three paths are taken.
    EXPECT_EQ(chosen(both)["bi:com.example.studio"], sorted({kStudioCopies[0], kStudioCopies[1], prefs}));
}

TEST_F(RemoveRequestFixture, WithoutCommonFilesAndSelectForResetNarrowTheChoice) {
    auto withoutCommon = definition(alpha, true);
    // Even with confirmation, this keeps the helper and the shared preferences out, leaving the
    // same three paths as an unconfirmed Alpha.
    withoutCommon->setWithoutCommonFiles(true);
    SpecificRemoveInfo keep;
    keep.addCustomSelectionsThatRepresentDefinitions({withoutCommon});
    EXPECT_EQ(chosen(keep), (std::map<std::string, std::vector<std::string>>{
                                {"bi:com.example.alpha", sorted({"/Applications/Alpha.app", std::string(kCaches) + "com.example.alpha",
                                                                 std::string(kCaches) + "com.example.common"})}}));

    auto reset = definition(alpha, true);
    reset->setSelectForReset(true);
    SpecificRemoveInfo service;
    service.addCustomSelectionsThatRepresentDefinitions({reset});
    // Select-for-reset leaves no executables-group item in any selection, and the last check shows
    // it takes fewer items than Alpha lists.
    for (const auto& selection : service.customSelections())
        for (const auto& i : selection->dependencies())
            EXPECT_FALSE(AppDependencyGroup::IsAppDepItemInGroupWithType(i, APP_DEP_GROUP_EXECUTABLES)) << i->getPath();
    ASSERT_FALSE(service.customSelections().empty());
    EXPECT_LT(int64_t(service.customSelections()[0]->dependencies().size()),
              alpha->getDependencies()->getTotalCountOfDependencies());
}

TEST_F(RemoveRequestFixture, AMemberGivesItsGroupsSelectionAndAWholeGroupItsFolder) {
    SpecificRemoveInfo request;
    request.addCustomSelectionsThatRepresentDefinitions({definition(member)});
    ASSERT_EQ(request.customSelections().size(), 1u);
    // A member's definition yields a selection for its group, Suite, but no folder, because the
    // group is not taken whole.
    EXPECT_EQ(request.customSelections()[0]->item(), suite);
    EXPECT_TRUE(request.emptyFolderPathsForRemove().empty());

    // The whole group, confirmed: its folder once, and Beta's part of the bridge file.
    SpecificRemoveInfo whole;
    whole.addCustomSelectionsThatRepresentDefinitions({definition(suite, true)});
    // The folder is listed once, and Beta gets only the bridge preferences.
    EXPECT_EQ(whole.emptyFolderPathsForRemove(), std::vector<std::string>{"/Applications/Suite"});
    EXPECT_EQ(chosen(whole)["bi:com.example.beta"],
              std::vector<std::string>{std::string(kPrefs) + "com.suite.beta-bridge.plist"});
    // Unconfirmed the bridge file stays, so the group is not whole.
    SpecificRemoveInfo partial;
    partial.addCustomSelectionsThatRepresentDefinitions({definition(suite)});
    EXPECT_TRUE(partial.emptyFolderPathsForRemove().empty());
    EXPECT_EQ(partial.customSelections().size(), 1u);
}

TEST_F(RemoveRequestFixture, GoneEntriesAndEmptyChoicesAddNothing) {
    // An entry gone from the lists is dropped without an error.
    AppsListManager::GetInstance().forceRemoveFromModelAppItem(alpha);
    platform::drainMainQueue();
    SpecificRemoveInfo gone;
    // A removed entry, a null definition and a definition with a null item are all skipped, and
    // none yields a selection for Alpha.
    gone.addCustomSelectionsThatRepresentDefinitions({definition(alpha), nullptr, definition(nullptr)});
    for (const auto& selection : gone.customSelections()) EXPECT_NE(selection->item(), alpha);

    // Every file shared and common files kept: nothing to remove.
    auto twin = AppsListManager::GetInstance().getList()->addAppWithIdentifier(
        DomainBundleIdentifier::initWithBundleId("com.example.twin"));
    // The twin lists only files other entries share, so with common files kept no selection
    // remains.
    give(twin, suiteAndBeta);
    auto onlyShared = definition(twin, true);
    onlyShared->setWithoutCommonFiles(true);
    SpecificRemoveInfo nothing;
    nothing.addCustomSelectionsThatRepresentDefinitions({onlyShared});
    EXPECT_TRUE(nothing.customSelections().empty());
    auto info = nothing.calculateDependencyInfo();
    EXPECT_EQ(info->count(), 0);
    EXPECT_EQ(info->size(), 0);
    // An empty request counts as fully sized: zero count, zero size and isSizeCalculated true.
    EXPECT_TRUE(info->isSizeCalculated());
}

TEST_F(RemoveRequestFixture, CountAndSizeOfTheChoice) {
    SpecificRemoveInfo request;
    request.addCustomSelection(SpecificRemoveInfoCustomSelection::initWithItemAndDependencies(alpha, {alphaOwn, shared}));
    setSize(alphaOwn, 300);
    auto info = request.calculateDependencyInfo();
    EXPECT_EQ(info->count(), 2);
    // The shared file has no size yet, so it adds nothing and the total is not yet calculated;
    // once it is sized, 300 + 45 gives 345.
    EXPECT_EQ(info->size(), 300);  // an unknown size adds nothing
    EXPECT_FALSE(info->isSizeCalculated());
    setSize(shared, 45);
    info = request.calculateDependencyInfo();
    EXPECT_EQ(info->size(), 345);
    EXPECT_TRUE(info->isSizeCalculated());
}

TEST_F(RemoveRequestFixture, DefaultsAndWhatTheAccessorsHandOut) {
    SpecificRemoveInfo request;
    EXPECT_FALSE(request.ignoringSelection());
    EXPECT_TRUE(request.displayRemoveDialogAnimated());
    EXPECT_FALSE(request.dragAndDrop());
    request.addEmptyFolderPathForGroup(suite);
    request.addEmptyFolderPathForGroup(suite);  // duplicates are kept, as added
    auto paths = request.emptyFolderPathsForRemove();
    // The accessor hands out a copy, so clearing it leaves the two stored paths in place.
    paths.clear();
    EXPECT_EQ(request.emptyFolderPathsForRemove().size(), 2u);

    request.customSelections().push_back(SpecificRemoveInfoCustomSelection::initWithItemAndDependencies(beta, {}));
    // customSelections hands out the stored list itself, so a push_back on the result changes the
    // request.
    EXPECT_EQ(request.customSelections().size(), 1u);  // the live list
}

}  // namespace
