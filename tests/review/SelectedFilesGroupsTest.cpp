/*
 * Tests the two groupings of a removal's selected items: by kind (applications to uninstall,
 * applications to clean up, extensions, remains) and by remove status. Each test builds display
 * items through the run-model fixture and passes a model to addItemsFrom. It then reads back
 * onlyOneGroup, the rows an outline would receive through a recording container, and the purpose
 * line data. The recording container flattens header and item calls into strings, so a whole
 * outline compares as one vector.
 */
#include <gtest/gtest.h>

#include "RemoveDisplayTestSupport.h"
#include "RunModelTestSupport.h"
#include "review/RemoveDisplayFileItem.h"
#include "review/SelectedFilesGroups.h"
#include "strings/SelectedFilesLocalizable.h"

namespace {

using Type = RemoveDisplayAppItemRemoveType;

// What an outline would list: "[name]" for a header, then the items' names.
class RecordingContainer : public RemoveDisplayItemsContainer {
public:
    void addFileGroupWithNameItems(const std::optional<std::string>& name,
                                   const std::vector<RemoveDisplayItemPtr>& items) override {
        // A group with no name, an empty name or no items adds nothing, not even its items; this
        // is why the unnamed status grouping below shows no rows at all.
        if (!name || name->empty() || items.empty()) return;
        rows.push_back("[" + *name + "]");
        addFileGroupItems(items);
    }
    // Rows with no header; the cases whose onlyOneGroup is true expect exactly this form.
    void addFileGroupItems(const std::vector<RemoveDisplayItemPtr>& items) override {
        for (const auto& item : items) rows.push_back(item->getCachedName());
    }
    std::vector<std::string> rows;
};

// Expected purpose text from the localized template, with counts in this order: applications to
// uninstall, applications to clean up, extensions, remains, then the first uninstall and cleanup
// names. For example, two extensions give title(0, 0, 2, 0, nullopt, nullopt).
std::string title(int64_t a, int64_t b, int64_t c, int64_t d, std::optional<std::string_view> uninstallName,
                  std::optional<std::string_view> cleanUpName) {
    return SelectedFilesLocalizable::
        dialogTitleWithAppsCountForUninstallingAppsCountForCleanupExtensionsCountRemainsCountFirstAppNameForUninstallFirstAppNameForCleanup(
            a, b, c, d, uninstallName, cleanUpName);
}

class SelectedFilesGroupsTest : public RunModelFixture {
protected:
    // A file item backed by a fake delegate, 50 by default; its cached name is "name of " plus the
    // path, as the expected rows show.
    RemoveDisplayItemPtr extension(const std::string& path, int64_t size = 50) {
        return RemoveDisplayFileItem::initWithDelegate(std::make_shared<FakeFileDelegate>(path, size));
    }
    // Fills a fresh container on each call, so calling it twice checks that addTo leaves the
    // grouping unchanged.
    std::vector<std::string> shown(const SelectedFilesGroups& groups) {
        RecordingContainer container;
        groups.addTo(container);
        return container.rows;
    }
};

TEST_F(SelectedFilesGroupsTest, TheGroupingByKindPlacesItemsNamesItsGroupsAndBuildsThePurposeText) {
    auto alphaUninstall = appItem(alpha, {alphaOwn}, Type::Uninstall);
    auto betaUninstall = appItem(beta, {shared}, Type::Uninstall);
    auto alphaPartly = appItem(alpha, {alphaOwn}, Type::CleanUp);
    auto remainsCleanUp = appItem(remains, {withRemains}, Type::CleanUp);
    auto remainsUninstall = appItem(remains, {withRemains}, Type::Uninstall);
    auto ext = extension("/Library/Ext/One.appex");
    auto oddUninstall = appItem(listed("com.example.odd", "/Applications/Tom & <Jerry>.app"), {alphaOwn}, Type::Uninstall);
    ASSERT_EQ(oddUninstall->getCachedName().find("Tom & <Jerry>"), 0u) << oddUninstall->getCachedName();
    const std::string odd = oddUninstall->getCachedName();
    // Only & and < are escaped: "Tom & <Jerry>" becomes "Tom &amp; &lt;Jerry>", and the rest of
    // the cached name is kept as it is.
    const std::string oddEscaped = "Tom &amp; &lt;Jerry>" + odd.substr(std::string("Tom & <Jerry>").size());
    const std::string a = alphaUninstall->getCachedName(), b = betaUninstall->getCachedName();
    const std::string r = remainsCleanUp->getCachedName(), e = ext->getCachedName();
    ASSERT_FALSE(a.empty());
    // The remains cases rely on this entry being a leftover.
    ASSERT_TRUE(remainsCleanUp->getCachedIsLeftover());

    struct Case {
        const char* what;
        std::vector<RemoveDisplayItemPtr> items;
        bool onlyOneGroup;
        std::vector<std::string> rows;
        std::string purpose;
        bool noSize = false;  // a total of 0 shows no size
    };
    // A single application shows its bold name with "Uninstalling" or "Cleanup". Remains
    // uninstalled go under APPLICATIONS UNINSTALL, not REMAINS, so the type decides, not the
    // leftover flag. In "every kind", Alpha shows up in both application groups. An empty run has
    // no group, no rows and no size.
    const Case cases[] = {
        {"one application to uninstall", {alphaUninstall}, true, {a}, "<b>" + a + "</b> Uninstalling"},
        {"two to uninstall and a remains entry",
         {alphaUninstall, remainsCleanUp, betaUninstall},
         false,
         {"[APPLICATIONS UNINSTALL]", a, b, "[REMAINS]", r},
         "<b>2 Application(s)</b> Uninstalling, <b>1 Remain(s)</b> Cleanup"},
        {"an empty run", {}, false, {}, title(0, 0, 0, 0, std::nullopt, std::nullopt), true},
        {"one partly selected application", {alphaPartly}, true, {a}, "<b>" + a + "</b> Cleanup"},
        {"a remains entry to uninstall", {remainsUninstall, ext}, false,
         {"[APPLICATIONS UNINSTALL]", r, "[EXTENSIONS]", e}, title(1, 0, 1, 0, r, std::nullopt)},
        {"every kind", {ext, alphaPartly, remainsCleanUp, alphaUninstall}, false,
         {"[APPLICATIONS UNINSTALL]", a, "[APPLICATIONS CLEANUP]", a, "[EXTENSIONS]", e, "[REMAINS]", r},
         title(1, 1, 1, 1, a, a)},
        {"extensions only", {ext, extension("/Library/Ext/Two.appex")}, true, {e, "name of /Library/Ext/Two.appex"},
         title(0, 0, 2, 0, std::nullopt, std::nullopt)},
        {"remains only", {remainsCleanUp}, true, {r}, title(0, 0, 0, 1, std::nullopt, std::nullopt)},
        {"a name with < and &", {oddUninstall}, true, {odd}, "<b>" + oddEscaped + "</b> Uninstalling"},
        {"a total of 0", {extension("/Library/Ext/Empty.appex", 0)}, true, {"name of /Library/Ext/Empty.appex"},
         title(0, 0, 1, 0, std::nullopt, std::nullopt), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelectedFilesGroupsByType groups;
        // readyModel runs the possibility check and drains the main queue, so the sizes are
        // settled before grouping.
        groups.addItemsFrom(*readyModel(c.items));
        EXPECT_EQ(groups.onlyOneGroup(), c.onlyOneGroup);
        // oneGroupItems is filled exactly when there is a single group.
        EXPECT_EQ(groups.oneGroupItems().empty(), !c.onlyOneGroup);
        EXPECT_EQ(shown(groups), c.rows);
        EXPECT_EQ(shown(groups), c.rows);  // the last result may be handed on again
        auto data = groups.buildPurposeViewData();
        EXPECT_EQ(data->purposeText(), c.purpose);
        // A total of 0, like the empty run, leaves selectedSize empty.
        EXPECT_EQ(data->selectedSize().has_value(), !c.noSize);
    }
}

// The fixture gave every file that needed a size the value 100, so the size is already known even
// though the model was never checked.
TEST_F(SelectedFilesGroupsTest, APurposeLineTakesTheSizesAsStillBeingFoundUntilTheRunIsChecked) {
    SelectedFilesGroupsByType groups;
    auto model = RemoverDisplayInfo::init();
    model->addRemoveDisplayItem(appItem(alpha, {alphaOwn}, Type::Uninstall));
    groups.addItemsFrom(*model);
    auto data = groups.buildPurposeViewData();
    EXPECT_FALSE(data->isSizeCalculated());
    EXPECT_EQ(data->selectedSize(), std::optional<uint64_t>(100));
}

TEST_F(SelectedFilesGroupsTest, TheGroupingByResultListsWhatIsLeftAboveWhatWasRemoved) {
    auto alphaItem = appItem(alpha, {alphaOwn}, Type::Uninstall);
    auto ext = extension("/Library/Ext/One.appex");
    auto model = readyModel({alphaItem, ext});
    SelectedFilesGroupsByRemoveStatus groups;
    groups.setNotRemovedItemsGroupName(SelectedFilesLocalizable::notRemovedItems());
    groups.setRemovedItemsGroupName(SelectedFilesLocalizable::removedItems());

    // A stopped run that removed nothing: one group, every item in it.
    groups.addItemsFrom(*model);
    EXPECT_EQ(shown(groups), (std::vector<std::string>{"[Not Removed Items]", alphaItem->getCachedName(), ext->getCachedName()}));
    EXPECT_TRUE(groups.removedItems().empty());

    ext->setIsMarkedAsRemoved(true);
    // Adding again regroups rather than appends: Alpha appears once, and the items not removed
    // stay above the removed ones.
    groups.addItemsFrom(*model);
    EXPECT_EQ(shown(groups), (std::vector<std::string>{"[Not Removed Items]", alphaItem->getCachedName(),
                                                       "[Successfully Removed Items]", ext->getCachedName()}));

    // Unnamed groups add nothing.
    SelectedFilesGroupsByRemoveStatus unnamed;
    unnamed.addItemsFrom(*model);
    EXPECT_TRUE(shown(unnamed).empty());
}

}  // namespace
