#pragma once

#include <memory>
#include <vector>

#include "SharedFilesTestSupport.h"
#include "leftovers/MultyStepRemover.h"
#include "leftovers/RemovalOwnershipCheck.h"
#include "review/RemoveDisplayAppItem.h"
#include "review/RemoveDisplayAppItemFactory.h"
#include "review/RemoverDisplayInfo.h"

// A try of the engine that the test drives: it reports what the test says,
// and ends with the errors the test gives.
class FakeRemoveRun : public RemoverDisplayInfoRemoveRun {
public:
    void startUsingCompletion(std::shared_ptr<MultyStepRemoverData> started, std::function<void()> done) override {
        data = std::move(started);
        completion = std::move(done);
    }
    void stop() override { stopped = true; }
    std::optional<UnifiedRemoveErrorInfos> getNotRemovedInfo() const override { return errors; }

    // The engine items handed over.
    std::vector<std::shared_ptr<UnifiedRemoveItem>> items() const { return data->unifiedRemoverItems.value_or(std::vector<std::shared_ptr<UnifiedRemoveItem>>{}); }
    void report(const std::vector<std::shared_ptr<UnifiedRemoveItem>>& removed) const {
        if (auto listener = data->unifiedRemoverProgressListener.lock()) listener->onUnifiedRemoverDidRemoveItems(nullptr, removed);
    }
    // Reports every item but the failed ones, then ends with their errors.
    void finish(const std::vector<std::shared_ptr<UnifiedRemoveItem>>& failed = {}) {
        std::vector<std::shared_ptr<UnifiedRemoveItem>> removed;
        for (const auto& item : items())
            if (std::find(failed.begin(), failed.end(), item) == failed.end()) removed.push_back(item);
        report(removed);
        errors = UnifiedRemoveErrorInfos{};
        for (const auto& item : failed)
            errors->push_back(UnifiedRemoveErrorInfo::initWithItemError(item, platform::Error{"test", 13, "denied", nullptr}));
        auto done = std::move(completion);
        if (done) done();
    }

    std::shared_ptr<MultyStepRemoverData> data;
    std::function<void()> completion;
    std::optional<UnifiedRemoveErrorInfos> errors;
    bool stopped = false;
};

class RecordingRunListener : public RemoverDisplayInfoListener {
public:
    void onRemoverDisplayInfoChanged(const std::shared_ptr<RemoverDisplayInfo>& info) override {
        removingAtCall.push_back(info->isRemoving());
    }
    std::vector<bool> removingAtCall;
};

// The shared-files applications with every file sized, and a run model whose
// tries reach fake engines.
class RunModelFixture : public SharedFilesFixture {
protected:
    void SetUp() override {
        SharedFilesFixture::SetUp();
        RemoverDisplayInfo::setRemoveRunFactoryForTesting([this] {
            runs.push_back(std::make_shared<FakeRemoveRun>());
            return runs.back();
        });
        sizeEverything();
        // The runs built here stand for selections the user made through the
        // shared-files question, answering Yes for Alpha's and Beta's files.
        for (const auto& file : {shared, sharedHelper}) RemovalOwnershipCheck::noteConfirmedPath(file->getPath());
    }
    void TearDown() override {
        // A try a test left running still holds its model through its
        // completion, as a real engine does until it ends.
        for (const auto& run : runs) run->completion = nullptr;
        RemoverDisplayInfo::setRemoveRunFactoryForTesting(nullptr);
        RemovalOwnershipCheck::resetForTesting();
        SharedFilesFixture::TearDown();
    }
    void sizeEverything() {
        auto& manager = AppsListManager::GetInstance();
        for (const auto& list : {manager.getList(), manager.getLeftovers()})
            list->iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool&) {
                entry->getDependencies()->iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& file) {
                    if (file->isNeedCalculateSize()) setSize(file, 100);
                });
            });
    }
    static std::shared_ptr<RemoveDisplayAppItem> appItem(const AppsContainerPtr& entry,
                                                        std::vector<std::shared_ptr<AppDependencyItem>> files,
                                                        RemoveDisplayAppItemRemoveType type = RemoveDisplayAppItemRemoveType::CleanUp) {
        RemoveDisplayAppItemFactory factory;
        factory.setItem(entry);
        factory.setDependencies(std::move(files));
        factory.setType(type);
        return std::dynamic_pointer_cast<RemoveDisplayAppItem>(factory.buildRemoveDisplayAppItem());
    }
    // A model of the items, checked ready.
    std::shared_ptr<RemoverDisplayInfo> readyModel(const std::vector<RemoveDisplayItemPtr>& items) {
        auto model = RemoverDisplayInfo::init();
        for (const auto& item : items) model->addRemoveDisplayItem(item);
        model->setListener(listener);
        model->checkPosibilityOfRemoveWithListener(nullptr);
        platform::drainMainQueue();
        return model;
    }
    std::shared_ptr<FakeRemoveRun> start(const std::shared_ptr<RemoverDisplayInfo>& model) {
        size_t before = runs.size();
        model->removeWithMainWindow({});
        return runs.size() > before ? runs.back() : nullptr;
    }

    std::vector<std::shared_ptr<FakeRemoveRun>> runs;
    std::shared_ptr<RecordingRunListener> listener = std::make_shared<RecordingRunListener>();
};
