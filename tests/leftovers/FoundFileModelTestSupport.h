#pragma once

#include <deque>
#include <memory>
#include <string>

#include "BundleTreeTestSupport.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "catalogue/SingleAppItem.h"
#include "foundation/FileItem.h"
#include "foundation/FileItemData.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DependenciesContainer.h"
#include "leftovers/SizeCalculation.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"

// A queue that keeps its blocks until the test runs them, one at a time.
class HeldQueue : public platform::DispatchQueue {
public:
    const std::string& label() const override { return m_label; }
    void async(platform::Block block) override { blocks.push_back(std::move(block)); }
    void sync(platform::Block block) override { block(); }
    bool isCurrent() const override { return false; }
    // Runs the oldest block; false when there is none.
    bool runOne() {
        if (blocks.empty()) return false;
        auto block = std::move(blocks.front());
        blocks.pop_front();
        block();
        return true;
    }

    std::deque<platform::Block> blocks;

private:
    std::string m_label = "held";
};

// Fresh program-wide model state on top of the knowledge-base fixture: an
// empty item registry, new lists, and a size calculator that measures only
// when the test runs its queue.
class FoundFileModelFixture : public BundleTreeFixture {
protected:
    void SetUp() override {
        BundleTreeFixture::SetUp();
        resetModel();
    }
    void TearDown() override {
        resetModel();
        BundleTreeFixture::TearDown();
    }
    void resetModel() {
        platform::drainMainQueue();
        SizeCalculation::GetInstance().cancelAllCalculations();
        SizeCalculation::GetInstance().setCachedSizes({});
        SizeCalculation::GetInstance().setWorkQueueForTesting(sizeQueue);
        AppDependencyItemGenerator::GetInstance().clearCache();
        AppsListManager::resetForTesting();
    }

    // The registry's item for a file (written when missing) of the group.
    std::shared_ptr<AppDependencyItem> item(const std::string& path, int32_t group = APP_DEP_GROUP_CACHES) {
        if (!platform::fileInfo(path)) root.write(path, "data");
        return AppDependencyItemGenerator::GetInstance().createWithDepItem(fileItem(path, group));
    }
    // A folder item: the folder and the given files inside it.
    std::shared_ptr<AppDependencyItem> folderItem(const std::string& path, int32_t group,
                                                  std::initializer_list<const char*> files) {
        root.mkdir(path);
        for (const char* file : files) root.write(path + "/" + file, "data");
        return AppDependencyItemGenerator::GetInstance().createWithDepItem(fileItem(path, group));
    }
    static std::shared_ptr<SingleAppItem> entry(const std::string& bundleId) {
        return SingleAppItem::initWithIdentifier(DomainBundleIdentifier::initWithBundleId(bundleId));
    }
    // An installed application: an entry with its executable.
    std::shared_ptr<SingleAppItem> app(const std::string& bundleId, const std::string& appPath) {
        auto e = entry(bundleId);
        e->getDependencies()->addDependencyItem(item(appPath, APP_DEP_GROUP_EXECUTABLES));
        return e;
    }
    static void setSize(const std::shared_ptr<AppDependencyItem>& item, uint64_t size) {
        item->getFileItemData()->onSizeCalculated(size);
    }

    std::shared_ptr<HeldQueue> sizeQueue = std::make_shared<HeldQueue>();
};
