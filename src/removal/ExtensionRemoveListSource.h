#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "removal/RemoverDisplayInfoSink.h"

// The extensions the user has ticked for removal, as the collector of a
// removal run reads them. The extension manager registers itself as the
// source; until it does, no extension is ticked.
class ExtensionRemoveListSource {
public:
    virtual ~ExtensionRemoveListSource() = default;
    // The ticked extension items, each once. Main thread.
    virtual std::vector<std::shared_ptr<RemoveDisplayInfoRepresentable>> buildRemoveList() = 0;

    static std::shared_ptr<ExtensionRemoveListSource> shared() {
        std::lock_guard lock(state().mutex);
        return state().source;
    }
    static void setShared(std::shared_ptr<ExtensionRemoveListSource> source) {
        std::lock_guard lock(state().mutex);
        state().source = std::move(source);
    }

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<ExtensionRemoveListSource> source;
    };
    static State& state() {
        static State s;
        return s;
    }
};
