#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leftovers/SeparatorByName.h"
#include "leftovers/SeparatorDictionary.h"

class AppsGroupInfo;
class BundleTreeNode;
class DepFileItem;
class DependenciesTreeSeparator;

// The sections of the plain-text separation report. Each operation appends
// one section to the text it is given; every line ends with a line feed.
class TreeSeparatorReport {
public:
    using DepFiles = std::vector<std::shared_ptr<DepFileItem>>;

    // "<name> v<version (build)>", "OS <system version>", "KB v<version>", blank.
    static void appendGlobalInfo(std::string& text);
    // The four name tables of the name separator, keys in plain text order.
    static void appendSeparatorInfo(std::string& text,
                                    const std::array<const SeparatorByName::Dictionary*, 4>& separatorInfo);
    static void appendSkipPathsAndSkipUniqueIdentifiers(std::string& text, const std::vector<std::string>& skipPaths,
                                                        const std::vector<std::string>& skipUniqueIdentifiers);
    // The domain tree in pre-order, sub-nodes by ascending name.
    static void appendTreeSeparation(std::string& text, const std::shared_ptr<BundleTreeNode>& root);
    static void appendGroups(std::string& text, const std::vector<std::shared_ptr<AppsGroupInfo>>& groups);
    static void appendSystemPaths(std::string& text, const DepFiles& items);
    static void appendPartlyNotSeparatedPaths(std::string& text, const SeparatorDictionary<DepFileItem>& items);
    static void appendFullyNotSeparatedPaths(std::string& text, const DepFiles& items);
    static void appendStatusHistory(std::string& text, const std::vector<std::string>& statusHistory);

    // The paths of the files in the platform's localized order, one per line.
    static void printPathsInSetIntoString(const DepFiles& items, std::string& text);
    // A node's block and the blocks of every node below it.
    static void printInfoOfTreeIntoString(const std::shared_ptr<BundleTreeNode>& tree, std::string& text);

    // The operating system's version as the process information gives it:
    // "Version 13.6 (Build 22G120)"; empty when the system file cannot be read.
    static std::string operatingSystemVersionString();
};

// Where the user chooses the file of the report and where it is opened
// afterwards; the interface installs its panels, tests a stand-in.
class ReportSavePanel {
public:
    virtual ~ReportSavePanel() = default;
    // Opens the panel; the completion gets the chosen path (logical), or
    // nothing when the user cancelled, once the panel closes.
    virtual void chooseReportPath(std::string_view suggestedName, std::string_view fileType,
                                  std::function<void(std::optional<std::string>)> completion) = 0;
    virtual void openWithDefaultApplication(const std::string& path) = 0;

    static std::shared_ptr<ReportSavePanel> shared();
    static void setShared(std::shared_ptr<ReportSavePanel> panel);
};

// The engine's report operations: the state of the separation engine after
// its last run, as text and as a file. Main thread.
class SeparationReport {
public:
    // The sections in their fixed order; an empty text without an engine.
    // Before a run has delivered its entries, and while a scan runs, only the
    // global facts and the status lines. Always UTF-8: a byte of a path that
    // is not shows as U+FFFD.
    static std::string createReport(const std::shared_ptr<DependenciesTreeSeparator>& engine);
    // The report of the current engine.
    static std::string createReport();
    // UTF-8, atomically; nothing for no text or no path; a write error is ignored.
    static void saveReportToFile(const std::optional<std::string>& text, const std::optional<std::string>& path);
    // Builds the report of the current engine and writes it to the path.
    static void saveReportAtPath(const std::string& path);
    // Asks the save panel for a file ("report", type "txt"); only when the
    // user confirms is the report built, written and opened (when the panel
    // closes, on the main thread).
    static void saveReport();
};
