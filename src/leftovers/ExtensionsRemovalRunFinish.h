#pragma once

#include <memory>
#include <mutex>

// What the end of a removal run asks of the extension model: its lists drop
// what the run took away (an application's login items and agents may be
// listed as extensions too), and the browser cleaners let go of the files
// they kept, so that the next run reads them anew. The extension model
// installs itself here once its manager or a browser cleaner is made; until
// then it holds nothing to drop.
class ExtensionsRemovalRunFinish {
public:
    virtual ~ExtensionsRemovalRunFinish() = default;
    // Main queue, once per run, before the run's completion.
    virtual void removalRunFinished() = 0;

    static std::shared_ptr<ExtensionsRemovalRunFinish> shared() {
        std::lock_guard lock(state().mutex);
        return state().finish;
    }
    static void setShared(std::shared_ptr<ExtensionsRemovalRunFinish> finish) {
        std::lock_guard lock(state().mutex);
        state().finish = std::move(finish);
    }

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<ExtensionsRemovalRunFinish> finish;
    };
    static State& state() {
        static State s;
        return s;
    }
};
