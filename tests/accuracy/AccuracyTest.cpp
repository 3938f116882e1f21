// The scan on a Mac laid out from real application layouts: the facts in
// corpus-facts.json were derived (derive_facts.py) from the zap lists of
// Homebrew casks, laid out with seed 1. The test lays that Mac out again, runs
// brisqo-scan on it and scores what the scan gives to which application.
// corpus-facts-heldback.json holds the half of the casks that the knowledge
// base is never tuned on: its figures tell how the rules generalise to
// applications no one tuned for.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "accuracy/CorpusLayout.h"
#include "accuracy/CorpusScore.h"
#include "support/SourceTree.h"

namespace fs = std::filesystem;

namespace {

// The figures the knowledge base reached on every cask, less a small margin
// for changes of the engine that move a file or two.
constexpr double kPrecisionFloor = 0.99;      // reached: 0.999
constexpr double kRecallFloor = 0.92;         // reached: 0.950
constexpr double kRemainsRecallFloor = 0.76;  // reached: 0.797

// On the held-back half, the floors the rules must keep on layouts they were
// not tuned on.
constexpr double kHeldBackPrecisionFloor = 0.99;  // reached: 1.000
constexpr double kHeldBackRecallFloor = 0.90;     // reached: 0.928

// Files the scan gives to an installed application although the facts give
// them to another one, where the facts are wrong.
struct KnownError {
    const char* path;
    const char* listedFor;
};
const KnownError kKnownErrors[] = {
    // The two Samsung portable SSD tools: the folder is named like the
    // identifier of the one the scan gives it to (com.samsung.portablessd),
    // and only the other one's zap list names it.
    {"/Users/appleseed/Library/Application Support/Portable_SSD", "/Applications/SamsungPortableSSD.app"},
};

// One scan per facts file and process: the suites below lay out their own Mac
// in their own temporary folder, so ctest may run them side by side.
template <const char* FactsFile>
class CorpusScanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        auto read = readCorpusFacts((brisqoSourceDir() / "tests/accuracy" / FactsFile).string(), &error);
        ASSERT_TRUE(read) << error;
        facts = new CorpusFacts(std::move(*read));
        std::string tmpl = (fs::temp_directory_path() / "brisqo-accuracy-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder = new std::string(tmpl);
        ASSERT_TRUE(layOutCorpus(*facts, *folder + "/root", &error)) << error;

        const std::string command =
            "BRISQO_ROOT='" + *folder + "/root' '" + BRISQO_SCAN_TOOL + "' --no-sizes 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[1 << 16];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        ASSERT_EQ(pclose(pipe), 0);
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        score = new CorpusScore(scoreCorpusScan(*facts, lines));
        report();
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (folder) fs::remove_all(*folder, ec);
        delete folder;
        delete facts;
        delete score;
        folder = nullptr;
        facts = nullptr;
        score = nullptr;
    }

    // The figures and the largest groups of misses, for whoever works on the
    // knowledge base.
    static void report() {
        std::printf("precision %.3f (%d right, %d dangerous, %d wrong, %d ignored)\n", score->precision(),
                    score->right, score->dangerous, score->wrong, score->ignored);
        std::printf("recall %.3f (%d of %d)\n", score->recall(), score->found, score->trueFiles);
        std::printf("files of another installed application taken: %d\n", score->takenFromInstalled());
        std::printf("remains recall %.3f (%d of %d)\n", score->remainsRecall(), score->remainsFound,
                    score->remainsFiles);
        std::printf("leftovers that belong to an installed application: %zu\n", score->leftoversOfInstalled.size());
        std::vector<std::pair<std::string, size_t>> groups;
        for (const auto& [folder, names] : score->missesByFolder) groups.emplace_back(folder, names.size());
        std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        for (size_t i = 0; i < groups.size() && i < 8; ++i)
            std::printf("  %3zu missed in %s\n", groups[i].second, groups[i].first.c_str());
        std::fflush(stdout);
    }

    static CorpusFacts* facts;
    static CorpusScore* score;
    static std::string* folder;
};

template <const char* FactsFile>
CorpusFacts* CorpusScanTest<FactsFile>::facts = nullptr;
template <const char* FactsFile>
CorpusScore* CorpusScanTest<FactsFile>::score = nullptr;
template <const char* FactsFile>
std::string* CorpusScanTest<FactsFile>::folder = nullptr;

// No file of one installed application is given to another (but for the
// known errors of the facts), and files listed by two applications are marked
// shared: offered to both and ticked by neither.
void expectNoFileGoesToAnotherApplication(const CorpusScore& score) {
    for (const auto& taken : score.taken) {
        if (!taken.ofInstalled) continue;
        const bool known = std::any_of(std::begin(kKnownErrors), std::end(kKnownErrors), [&](const KnownError& e) {
            return taken.path == e.path && taken.listedFor == e.listedFor;
        });
        EXPECT_TRUE(known) << taken.path << " listed for " << taken.listedFor << ", belongs to " << taken.owner;
    }
    for (const auto& path : score.sharedMarkMismatches) ADD_FAILURE() << "shared mark wrong on " << path;
}

constexpr char kAllCasks[] = "corpus-facts.json";
constexpr char kHeldBackCasks[] = "corpus-facts-heldback.json";
using AccuracyTest = CorpusScanTest<kAllCasks>;
using HeldBackAccuracyTest = CorpusScanTest<kHeldBackCasks>;

// One test per suite, as the scan is run once: precision and recall do not
// fall on every cask ...
TEST_F(AccuracyTest, TheScanOfRealLayoutsKeepsItsAccuracy) {
    ASSERT_TRUE(score);
    expectNoFileGoesToAnotherApplication(*score);
    EXPECT_GE(score->precision(), kPrecisionFloor);
    EXPECT_GE(score->recall(), kRecallFloor);
    EXPECT_GE(score->remainsRecall(), kRemainsRecallFloor);
}

// ... nor on the casks the rules were never tuned on.
TEST_F(HeldBackAccuracyTest, TheRulesGeneraliseToLayoutsHeldBackFromTuning) {
    ASSERT_TRUE(score);
    expectNoFileGoesToAnotherApplication(*score);
    EXPECT_GE(score->precision(), kHeldBackPrecisionFloor);
    EXPECT_GE(score->recall(), kHeldBackRecallFloor);
}

}  // namespace
