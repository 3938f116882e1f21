// Knowledge-base search rules: filters, the walk, and nested rules.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "BundleTreeTestSupport.h"
#include "foundation/FileItem.h"
#include "knowledge/KBXMLRules.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/SearchRule.h"
#include "leftovers/SearchSubRule.h"

namespace {

// Records every file a rule hands over: "<how> <path> g<group>[ d<domain>][ p<parent>]".
class RecordingSeparator : public DepItemsSeparator {
public:
    // Records the full path of each tree root the rule saves.
    void saveFileItemsTree(const std::shared_ptr<FileItem>& root) override { trees.push_back(root->buildFullPath()); }
    bool addSystemDepItem(const std::shared_ptr<DepFileItem>& item) override { return record("system", item, nullptr, nullptr); }
    bool addDepItemToDomainIdentifier(const std::shared_ptr<DepFileItem>& item, const DomainIdentifierPtr& domain) override {
        return record("domain", item, domain, nullptr);
    }
    bool addDepItemWithParentDepItem(const std::shared_ptr<DepFileItem>& item,
                                     const std::shared_ptr<DepFileItem>& parent) override {
        return record("add", item, nullptr, parent);
    }

    std::vector<std::string> handed;
    std::vector<std::string> trees;
    std::string refusedPath;  // the separator refuses this file

private:
    // Every handed file is recorded; the return value tells the rule whether the file was placed,
    // false only for refusedPath.
    bool record(const char* how, const std::shared_ptr<DepFileItem>& item, const DomainIdentifierPtr& domain,
                const std::shared_ptr<DepFileItem>& parent) {
        std::string line = std::string(how) + " " + item->getPath() + " g" + std::to_string(item->getGroupType());
        if (domain) line += " d" + domain->uniqueIdentifier();
        if (parent) line += " p" + parent->getPath();
        handed.push_back(line);
        return item->getPath() != refusedPath;
    }
};

class SearchRuleTest : public BundleTreeFixture {
protected:
    std::shared_ptr<SearchRule> rule(const std::string& xml) {
        // documents keeps each parsed document for the fixture's lifetime, so pugixml elements
        // stay valid after this returns.
        documents.emplace_back(std::make_unique<pugi::xml_document>());
        EXPECT_TRUE(documents.back()->load_string(xml.c_str()));
        // first_child is the outer rule element; a null element or failed parse gives a null rule.
        auto element = KBXMLRule::initWithElement(documents.back()->first_child());
        EXPECT_TRUE(element);
        return element ? SearchRule::initWithKBXMLRule(*element) : nullptr;
    }
    // A new separator for each walk, carrying the current refusedPath.
    std::vector<std::string> walk(const std::string& xml) {
        RecordingSeparator separator;
        separator.refusedPath = refusedPath;
        rule(xml)->findDependenciesForSeparator(separator);
        return separator.handed;
    }

    std::vector<std::unique_ptr<pugi::xml_document>> documents;
    std::string refusedPath;
};

TEST_F(SearchRuleTest, FiltersDecideByDepthKindAndNameAndLaterFiltersWinForWhatTheyState) {
    root.write("/R/file.txt");
    root.mkdir("/R/Folder");
    root.mkdir("/R/Tool.app");
    root.write("/R/cache");
    struct Case {
        const char* filters;
        std::vector<std::string> expected;
    };
    // The expected lists follow name order inside a folder; the number after g is the group the
    // item was given.
    const std::vector<Case> cases = {
        // No filter states a group: nothing is handed over.
        {R"(<f deep="1" goDeeper="no"/>)", {}},
        // Folders that are not packages only.
        {R"(<f deep="1" type="folder" group="caches"/>)", {"add /R/Folder g8"}},
        {R"(<f deep="1" type="package" group="plugins"/>)", {"add /R/Tool.app g4"}},
        {R"(<f type="file" group="logs"/>)", {"add /R/cache g11", "add /R/file.txt g11"}},
        // A filter for depth 2 does not apply at depth 1.
        {R"(<f deep="2" group="logs"/>)", {}},
        // Names compare with case.
        {R"(<f name="Cache" group="caches"/>)", {}},
        {R"(<f namePrefix="file" nameSuffix=".txt" group="caches"/>)", {"add /R/file.txt g8"}},
        // The later filter's group wins; the earlier one's system flag stays.
        {R"(<f name="cache" group="caches" isSystem="yes"/><f name="cache" group="logs"/>)", {"system /R/cache g11"}},
        // A later filter that states only the walk keeps the group.
        {R"(<f name="cache" group="caches" domain="com.example.app"/><f name="cache" goDeeper="no"/>)",
         {"domain /R/cache g8 dbi:com.example.app"}},
        {R"(<f name="cache" group="caches"/><f name="cache" separate="no"/>)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filters);
        // Each case's filters sit in a rule at /R with depth 1, so only the four entries directly
        // under /R are seen.
        EXPECT_EQ(walk(std::string(R"(<rule path="/R" deep="1">)") + c.filters + "</rule>"), c.expected);
    }
}

TEST_F(SearchRuleTest, TheWalkGoesIntoFoldersToItsDepthAndPlacedEntriesBecomeParents) {
    root.write("/R/A/B/deep.txt");
    root.write("/R/A/inner.txt");
    root.write("/R/Tool.app/Contents/Info.plist");
    // With depth 2, deep.txt at depth 3 is not reached, and nothing inside Tool.app is handed
    // over.
    const std::string xml = R"(<rule path="/R" deep="2"><f group="caches"/></rule>)";
    EXPECT_EQ(walk(xml), (std::vector<std::string>{"add /R/A g8", "add /R/A/B g8 p/R/A", "add /R/A/inner.txt g8 p/R/A",
                                                   "add /R/Tool.app g8"}));

    // A file the engine does not place is no parent: those below it keep
    // the parent above.
    refusedPath = "/R/A";
    // With /R/A refused, its children are still handed over but carry no parent.
    EXPECT_EQ(walk(xml), (std::vector<std::string>{"add /R/A g8", "add /R/A/B g8", "add /R/A/inner.txt g8",
                                                   "add /R/Tool.app g8"}));

    // Not walking into a folder: nothing below it is seen.
    refusedPath.clear();
    // goDeeper no keeps the walk at the top level whatever the rule's depth.
    EXPECT_EQ(walk(R"(<rule path="/R" deep="-1"><f group="caches" goDeeper="no"/></rule>)"),
              (std::vector<std::string>{"add /R/A g8", "add /R/Tool.app g8"}));
    // A missing folder hands over nothing.
    EXPECT_TRUE(walk(R"(<rule path="/Missing" deep="1"><f group="caches"/></rule>)").empty());
}

TEST_F(SearchRuleTest, NestedRulesStartAtTheirEntryWithTheirOwnDepthAndWithoutParent) {
    root.write("~/Library/Caches/vendor/App/cache.db");
    root.write("~/Library/Caches/Other/x");
    const std::string home = root.home();
    // Only the first nested rule has a positive fdeep and a name; it matches the entry vendor
    // although its fname is Vendor, unlike filter names, which compare with case.
    const std::string xml = R"(<rule path="~/Library/Caches" deep="1">
        <f deep="1" group="caches"/>
        <f deep="1" name="vendor" goDeeper="no"/>
        <rule fdeep="1" fname="Vendor" deep="1"><f deep="1" group="application-support"/></rule>
        <rule fdeep="0" fname="Other" deep="1"><f group="logs"/></rule>
        <rule fdeep="1" deep="1"><f group="logs"/></rule>
      </rule>)";
    auto searchRule = rule(xml);
    ASSERT_TRUE(searchRule);
    // A path beginning with ~ is not a root path and is expanded to the test home.
    EXPECT_FALSE(searchRule->isRootPath());
    EXPECT_EQ(searchRule->path(), home + "/Library/Caches");
    // Nested rules without a positive depth or without a name are left out.
    ASSERT_EQ(searchRule->subRules().size(), 1u);

    RecordingSeparator separator;
    searchRule->findDependenciesForSeparator(separator);
    // Other keeps the outer rule's group, since its own nested rule was left out; vendor/App gets
    // the nested rule's group, with no parent, and cache.db lies below the nested rule's depth.
    EXPECT_EQ(separator.handed, (std::vector<std::string>{"add " + home + "/Library/Caches/Other g8",
                                                          "add " + home + "/Library/Caches/vendor g8",
                                                          "add " + home + "/Library/Caches/vendor/App g3"}));
    // One tree for the outer rule's folder and one for the nested rule's entry.
    EXPECT_EQ(separator.trees,
              (std::vector<std::string>{home + "/Library/Caches", home + "/Library/Caches/vendor"}));
    EXPECT_EQ(searchRule->subRules().front()->path(), home + "/Library/Caches/vendor");
    // A path beginning with / is a root path.
    EXPECT_TRUE(rule(R"(<rule path="/Library/Caches" deep="1"/>)")->isRootPath());
}

}  // namespace
