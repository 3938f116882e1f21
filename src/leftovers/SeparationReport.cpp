/*
 * Builds the plain-text separation report from the DependenciesTreeSeparator's state and saves it
 * to a file. createReport writes fixed sections through the TreeSeparatorReport helpers: global
 * facts, separator dictionaries, skip paths and identifiers, the domain tree, created groups,
 * system paths, partly and fully not separated paths, and the status history. While the engine is
 * not usable, only the global facts and status are written. saveReport asks the shared
 * ReportSavePanel for a path, then writes and opens the file from its callback.
 */
#include "leftovers/SeparationReport.h"

#include <algorithm>
#include <mutex>
#include <unicode/coll.h>
#include <unicode/locid.h>

#include "foundation/Consts.h"
#include "leftovers/AppsGroupInfo.h"
#include "foundation/ConstStrings.h"
#include "knowledge/BundleFilePathPrefixTree.h"
#include "knowledge/KnowledgeBase.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppReport.h"
#include "leftovers/AppsGroupInfo.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "leftovers/RootTreeNode.h"
#include "leftovers/SeparatedBundleItem.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "platform/Text.h"

namespace {

// What a missing text prints as in a formatted line.
constexpr std::string_view kNull = "(null)";

// Every line ends in one newline; an empty line gives the blank line that closes each section.
void appendLine(std::string& text, std::string_view line) {
    text += line;
    text += '\n';
}

// The platform's localized comparison of texts.
void sortLocalized(std::vector<std::string>& texts) {
    // Uses an English collator; if it cannot be created, the texts fall back to plain byte order.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getEnglish(), status));
    if (U_FAILURE(status) || !collator) {
        std::sort(texts.begin(), texts.end());
        return;
    }
    // The stable sort keeps texts the collator finds equal in their input order.
    std::stable_sort(texts.begin(), texts.end(), [&](const std::string& a, const std::string& b) {
        UErrorCode s = U_ZERO_ERROR;
        return collator->compareUTF8(a, b, s) == UCOL_LESS;
    });
}

// The panel slot is a function-local static made on first use; g_panelMutex guards each read and
// write of it.
std::mutex g_panelMutex;
std::shared_ptr<ReportSavePanel>& panelSlot() {
    static std::shared_ptr<ReportSavePanel> panel;
    return panel;
}

}  // namespace

std::string TreeSeparatorReport::operatingSystemVersionString() {
    // An unreadable dictionary or missing ProductVersion gives an empty string, so the line reads
    // just "OS "; ProductVersion V with ProductBuildVersion B gives "Version V (Build B)".
    auto dict = platform::readPropertyListDictionary("/System/Library/CoreServices/SystemVersion.plist");
    if (!dict) return {};
    auto version = platform::plistString(*dict, "ProductVersion");
    if (!version) return {};
    std::string text = "Version " + *version;
    if (auto build = platform::plistString(*dict, "ProductBuildVersion")) text += " (Build " + *build + ")";
    return text;
}

void TreeSeparatorReport::appendGlobalInfo(std::string& text) {
    // Opens the report with the app, OS and knowledge-base versions, then a blank line.
    const auto& consts = Consts::GetInstance();
    appendLine(text, consts.getAppName() + " v" + consts.getAppReleaseVersionWithBuildNumber());
    appendLine(text, "OS " + operatingSystemVersionString());
    appendLine(text, "KB v" + KnowledgeBase::sharedInstance().versionDescription());
    appendLine(text, "");
}

void TreeSeparatorReport::appendSeparatorInfo(std::string& text,
                                              const std::array<const SeparatorByName::Dictionary*, 4>& separatorInfo) {
    appendLine(text, " === Apps Info ===");
    // Each of the four entries ends with a dashed line even when it is null, so the section always
    // has four.
    for (const auto* dictionary : separatorInfo) {
        if (dictionary) {
            // The dictionary's keys are already in plain text order.
            for (const auto& [key, nodes] : dictionary->entries()) {
                std::vector<std::string> names;
                names.reserve(nodes.size());
                for (const auto& node : nodes)
                    if (node) names.push_back(node->getFullName());
                // Names are sorted bytewise: key k with nodes b and a prints as "k -> a; b;".
                std::sort(names.begin(), names.end());
                std::string line = key + " ->";
                for (const auto& name : names) line += " " + name + ";";
                appendLine(text, line);
            }
        }
        appendLine(text, "- - - - - - -");
    }
    appendLine(text, "");
}

void TreeSeparatorReport::appendSkipPathsAndSkipUniqueIdentifiers(std::string& text,
                                                                  const std::vector<std::string>& skipPaths,
                                                                  const std::vector<std::string>& skipUniqueIdentifiers) {
    appendLine(text, " === Skip Paths ===");
    for (const auto& path : skipPaths) appendLine(text, path);
    appendLine(text, "");
    appendLine(text, " === Skip Unique Identifiers ===");
    for (const auto& identifier : skipUniqueIdentifiers) appendLine(text, identifier);
    appendLine(text, "");
}

void TreeSeparatorReport::printInfoOfTreeIntoString(const std::shared_ptr<BundleTreeNode>& tree, std::string& text) {
    if (!tree) return;
    // Preorder: a node prints itself before its sub-trees, each in map order.
    tree->printInfoOfTreeIntoString(text);
    // Sub-trees are keyed by their names, so the map's order is the plain text order.
    for (const auto& [name, subTree] : tree->getSubTrees()) printInfoOfTreeIntoString(subTree, text);
}

void TreeSeparatorReport::appendTreeSeparation(std::string& text, const std::shared_ptr<BundleTreeNode>& root) {
    appendLine(text, " === Tree Separation ===");
    printInfoOfTreeIntoString(root, text);
}

void TreeSeparatorReport::appendGroups(std::string& text, const std::vector<std::shared_ptr<AppsGroupInfo>>& groups) {
    appendLine(text, " === Created Groups ===");
    appendLine(text, "");
    for (const auto& group : groups) {
        if (!group) continue;
        appendLine(text, "Group " + group->uniqueIdentifier());
        appendLine(text, " bundles:");
        for (const auto& separated : group->separatedBundles()) {
            // A null entry or bundle prints its path as "(null)", and a bundle without an ID
            // prints "(null)" in its place.
            const auto& bundle = separated ? separated->bundle() : nullptr;
            std::string path = bundle ? bundle->getPath() : std::string(kNull);
            std::string identifier =
                bundle && bundle->getBundleID() ? *bundle->getBundleID() : std::string(kNull);
            appendLine(text, "  - " + path + " " + identifier);
        }
        // The combined folder part appears only with a group path, and the extra dependencies only
        // when there are some.
        if (group->groupPath()) {
            appendLine(text, " combined folder " + *group->groupPath() + ":");
            for (const auto& item : group->filesFromFolderCombining())
                if (item) appendLine(text, "  - " + item->getPath());
        }
        auto extra = group->extraDependencies();
        if (!extra.empty()) {
            appendLine(text, " extra dependencies:");
            for (const auto& item : extra)
                if (item) appendLine(text, "  - " + item->getPath());
        }
        appendLine(text, "");
    }
}

void TreeSeparatorReport::printPathsInSetIntoString(const DepFiles& items, std::string& text) {
    std::vector<std::string> paths;
    paths.reserve(items.size());
    for (const auto& item : items)
        if (item) paths.push_back(item->getPath());
    // These paths use the localized order, unlike the bytewise sort of the apps info section.
    sortLocalized(paths);
    for (const auto& path : paths) appendLine(text, path);
}

void TreeSeparatorReport::appendSystemPaths(std::string& text, const DepFiles& items) {
    appendLine(text, " === System Paths ===");
    printPathsInSetIntoString(items, text);
    appendLine(text, "");
}

void TreeSeparatorReport::appendPartlyNotSeparatedPaths(std::string& text,
                                                        const SeparatorDictionary<DepFileItem>& items) {
    appendLine(text, " === Not Separated Paths #partly ===");
    for (const auto& [key, files] : items.entries()) {
        // Each key gets a "-> key" header, then its sorted paths and a blank line.
        appendLine(text, "-> " + key);
        printPathsInSetIntoString(files, text);
        appendLine(text, "");
    }
}

void TreeSeparatorReport::appendFullyNotSeparatedPaths(std::string& text, const DepFiles& items) {
    appendLine(text, " === Not Separated Paths #fully ===");
    printPathsInSetIntoString(items, text);
    appendLine(text, "");
}

void TreeSeparatorReport::appendStatusHistory(std::string& text, const std::vector<std::string>& statusHistory) {
    appendLine(text, " === Status ===");
    for (const auto& status : statusHistory) appendLine(text, status);
    appendLine(text, "");
}

std::shared_ptr<ReportSavePanel> ReportSavePanel::shared() {
    // Returns a copy made under the lock, so the caller keeps its panel alive even if setShared
    // replaces it.
    std::lock_guard lock(g_panelMutex);
    return panelSlot();
}

void ReportSavePanel::setShared(std::shared_ptr<ReportSavePanel> panel) {
    std::lock_guard lock(g_panelMutex);
    panelSlot() = std::move(panel);
}

std::string SeparationReport::createReport(const std::shared_ptr<DependenciesTreeSeparator>& engine) {
    std::string text;
    if (!engine) return text;
    TreeSeparatorReport::appendGlobalInfo(text);
    // While a run is changing the engine on its queue, its tree and lists are
    // not read from here: the report then holds the global facts and the
    // status lines of the scan so far.
    if (!engine->isCanBeUsed()) {
        TreeSeparatorReport::appendStatusHistory(text, AppReport::shared().buildStatusHistory());
        return platform::replacingInvalidUtf8(text);
    }
    TreeSeparatorReport::appendSeparatorInfo(text, engine->separatorByName().getInnerData());
    std::vector<std::string> skipPaths;
    // Without a skip tree or identifier list, the section still prints its headers, only with no
    // entries.
    if (auto tree = engine->skipTree()) skipPaths = tree->getAllPaths();
    std::vector<std::string> skipIdentifiers;
    if (auto identifiers = engine->skipUniqueIdentifiers())
        skipIdentifiers.assign(identifiers->begin(), identifiers->end());
    TreeSeparatorReport::appendSkipPathsAndSkipUniqueIdentifiers(text, skipPaths, skipIdentifiers);
    TreeSeparatorReport::appendTreeSeparation(text, engine->rootTreeElement());
    TreeSeparatorReport::appendGroups(text, engine->createdGroups());
    TreeSeparatorReport::appendSystemPaths(text, engine->systemItems().items());
    TreeSeparatorReport::appendPartlyNotSeparatedPaths(text, engine->partlyNotProcessedItems());
    TreeSeparatorReport::appendFullyNotSeparatedPaths(text, engine->fullyNotProcessedItems().items());
    TreeSeparatorReport::appendStatusHistory(text, AppReport::shared().buildStatusHistory());
    // The report is UTF-8 text even where a path in it is not.
    return platform::replacingInvalidUtf8(text);
}

// Reports on the engine's shared instance.
std::string SeparationReport::createReport() { return createReport(DependenciesTreeSeparator::GetInstance()); }

void SeparationReport::saveReportToFile(const std::optional<std::string>& text, const std::optional<std::string>& path) {
    // Nothing is written for a missing text or a missing or empty path; the write's result is
    // discarded.
    if (!text || !path || path->empty()) return;
    (void)platform::writeFileAtomically(*path, *text);
}

void SeparationReport::saveReportAtPath(const std::string& path) { saveReportToFile(createReport(), path); }

void SeparationReport::saveReport() {
    auto panel = ReportSavePanel::shared();
    // Without a registered panel nothing happens.
    if (!panel) return;
    std::weak_ptr<ReportSavePanel> weakPanel = panel;
    // The callback holds the panel only weakly, builds the report when the path is chosen, and
    // opens the file only if the panel still exists; no path or an empty one does nothing.
    panel->chooseReportPath(ConstStrings::reportFileName(), "txt", [weakPanel](std::optional<std::string> path) {
        if (!path || path->empty()) return;
        saveReportToFile(createReport(), *path);
        if (auto panel = weakPanel.lock()) panel->openWithDefaultApplication(*path);
    });
}
