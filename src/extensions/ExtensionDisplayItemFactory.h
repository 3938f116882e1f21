#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "removal/RemoverDisplayInfoSink.h"

class ExtensionDependencyItem;
class GenericExtItem;

// Makes the display items of a removal run for extension items: the file
// item of an extension or of one of its dependency files, and the grouped
// item of an extension with its files. The removal review installs the
// factory; until it does, extensions show nothing in a run.
class ExtensionDisplayItemFactory {
public:
    virtual ~ExtensionDisplayItemFactory() = default;
    virtual std::shared_ptr<RemoveDisplayItemRole> buildFileItemForExtension(const std::shared_ptr<GenericExtItem>& item) = 0;
    virtual std::shared_ptr<RemoveDisplayItemRole> buildFileItemForDependency(
        const std::shared_ptr<ExtensionDependencyItem>& item) = 0;
    virtual std::shared_ptr<RemoveDisplayItemRole> buildGroupedItem(
        const std::shared_ptr<GenericExtItem>& item, std::vector<std::shared_ptr<RemoveDisplayItemRole>> subItems) = 0;

    static std::shared_ptr<ExtensionDisplayItemFactory> shared() {
        std::lock_guard lock(state().mutex);
        return state().factory;
    }
    static void setShared(std::shared_ptr<ExtensionDisplayItemFactory> factory) {
        std::lock_guard lock(state().mutex);
        state().factory = std::move(factory);
    }

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<ExtensionDisplayItemFactory> factory;
    };
    static State& state() {
        static State s;
        return s;
    }
};
