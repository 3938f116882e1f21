// The applications list with 10,000 entries held in memory, each with three
// sized files and a last-use date: filling the outline under the name sort
// (flat) and under the size sort (sections), and one search keystroke. Each
// is reported with "ratio_to_QStandardItemModel": its time divided by the
// time of filling a plain QStandardItemModel with the same names and sizes,
// measured in the same iterations. Painting the rows that fill the list's
// pane is reported against a plain QTreeView painting the same names and
// sizes with Qt's own delegate.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "catalogue/BaseAppItem.h"
#include "foundation/FileItem.h"
#include "foundation/FileItemData.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/SizeCalculation.h"
#include "lists/AppsListContentPresenter.h"
#include "lists/AppsListDataDisplayController.h"
#include "lists/AppsListOutlineView.h"
#include "support/TempRoot.h"

namespace {

constexpr int kEntries = 10'000;

// Sizes stay as the benchmark sets them: nothing is measured on disk.
class IdleQueue : public platform::DispatchQueue {
public:
    const std::string& label() const override { return m_label; }
    void async(platform::Block) override {}
    void sync(platform::Block block) override { block(); }
    bool isCurrent() const override { return false; }

private:
    std::string m_label = "idle";
};

QApplication& application() {
    static int argc = 1;
    static char name[] = "brisqo-bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct ListFixture {
    TempRoot root;
    std::vector<std::pair<QString, QString>> rows;  // names and sizes for the baseline
    AppsListOutlineView* view = nullptr;
    std::unique_ptr<AppsListDataDisplayController> display;
    AppsListContentPresenter presenter;

    struct NoDelegate : AppsListDataDisplayControllerDelegate {
        AppsListVC* applicationsListViewController() override { return nullptr; }
        void onOutlineViewSelectionDidChange(AppsListDataDisplayController*) override {}
    } delegate;

    ListFixture() {
        application();
        SizeCalculation::GetInstance().setWorkQueueForTesting(std::make_shared<IdleQueue>());
        auto list = AppsListManager::GetInstance().getList();
        const auto now = std::chrono::system_clock::now();
        static const char* words[] = {"Photo", "Studio", "Code", "Mail", "Notes", "Player", "Sync", "Office"};
        for (int i = 0; i < kEntries; ++i) {
            const std::string bundleId = "com.bench.app" + std::to_string(i);
            auto entry = list->addAppWithIdentifier(DomainBundleIdentifier::initWithBundleId(bundleId));
            uint64_t total = 0;
            const std::string files[] = {"/Applications/" + bundleId + ".app",
                                         "/Users/tester/Library/Caches/" + bundleId,
                                         "/Users/tester/Library/Preferences/" + bundleId + ".plist"};
            const int32_t groups[] = {APP_DEP_GROUP_EXECUTABLES, APP_DEP_GROUP_CACHES, APP_DEP_GROUP_PREFERENCES};
            for (int f = 0; f < 3; ++f) {
                root.write(files[f]);
                auto node = FileItem::createTreeForPathWithDeep(files[f], 0);
                auto item = AppDependencyItemGenerator::GetInstance().createWithDepItem(
                    DepFileItem::initWithFileItemWithGroup(node, groups[f]));
                const uint64_t size = uint64_t(i % 97 + 1) * uint64_t(f == 0 ? 12'345'678 : 4'321);
                item->getFileItemData()->onSizeCalculated(size);
                total += size;
                entry->getDependencies()->addDependencyItem(item);
            }
            auto& info = std::dynamic_pointer_cast<BaseAppItem>(entry)->displayInfo();
            info.displayName = std::string(words[i % 8]) + " " + words[(i / 8) % 8] + " " + std::to_string(i);
            info.lastAccessDate = now - std::chrono::hours(24 * (i % 800));
            rows.emplace_back(QString::fromStdString(*info.displayName),
                              QString::fromStdString(entry->getDisplaySize()));
        }
        platform::drainMainQueue();
        view = new AppsListOutlineView;
        view->resize(380, 479);
        display = std::make_unique<AppsListDataDisplayController>(&delegate, view);
    }

    // The outline filled from the list: presentation, one model reset, the
    // expanded nodes expanded again, and the rows laid out.
    void fill(const std::string& search) {
        presenter.representListFilterStateSearch(AppsListManager::GetInstance().getList(), 0, search);
        display->showDataOfPresenter(presenter);
        view->doItemsLayout();
    }

    double baselineSeconds() const {
        const auto start = std::chrono::steady_clock::now();
        QStandardItemModel model;
        for (const auto& [name, size] : rows) model.appendRow({new QStandardItem(name), new QStandardItem(size)});
        benchmark::DoNotOptimize(model.rowCount());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

ListFixture& fixture() {
    static ListFixture* f = new ListFixture;  // kept: Qt is not torn down after main()
    return *f;
}

void run(benchmark::State& state, int displaySortType, const std::vector<std::string>& searches) {
    auto& f = fixture();
    AppsListManager::GetInstance().getList()->setDisplaySortType(displaySortType);
    f.fill(searches.front());
    double ours = 0, baseline = 0;
    size_t turn = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        f.fill(searches[++turn % searches.size()]);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ours += seconds;
        baseline += f.baselineSeconds();
    }
    state.counters["ratio_to_QStandardItemModel"] = baseline > 0 ? ours / baseline : 0;
    state.counters["rows"] = double(f.view->model()->rowCount());
}

void BM_AppsList_FillOutlineByName(benchmark::State& state) { run(state, 2, {""}); }
void BM_AppsList_FillOutlineBySize(benchmark::State& state) { run(state, 0, {""}); }
// Typing the next letter of a search that matches about an eighth of the entries.
void BM_AppsList_SearchKeystroke(benchmark::State& state) { run(state, 0, {"Phot", "Photo"}); }

// One full repaint of the visible rows (icons, dates, sizes, check boxes,
// the selected row's Uninstall button), as scrolling or a refresh does.
void BM_AppsList_PaintVisibleRows(benchmark::State& state) {
    auto& f = fixture();
    AppsListManager::GetInstance().getList()->setDisplaySortType(2);  // flat: entry rows fill the pane
    f.fill("");
    f.view->show();
    f.view->setCurrentIndex(f.view->model()->index(0, 0));
    QStandardItemModel plainModel;
    for (const auto& [name, size] : f.rows) plainModel.appendRow({new QStandardItem(name), new QStandardItem(size)});
    QTreeView plain;
    plain.setModel(&plainModel);
    plain.resize(f.view->size());
    plain.show();
    f.view->viewport()->grab();  // icons and images loaded once
    plain.viewport()->grab();
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f.view->viewport()->grab());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ours += seconds;
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plain.viewport()->grab());
        baseline += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    f.view->hide();
    state.counters["ratio_to_QTreeView"] = baseline > 0 ? ours / baseline : 0;
}

BENCHMARK(BM_AppsList_FillOutlineByName)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppsList_FillOutlineBySize)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppsList_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppsList_PaintVisibleRows)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
