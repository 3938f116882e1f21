#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A chain of asynchronous steps run one after the other. Each step receives a
// completion that it must call once when it is done; the next step starts
// inside that call, on whatever thread made it. A step that never calls its
// completion stops the chain there. A started chain keeps itself alive until
// its last step has completed (the completion holds it).
class ChainMethod : public std::enable_shared_from_this<ChainMethod> {
public:
    using Completion = std::function<void()>;
    using Step = std::function<void(Completion)>;

    // An empty chain, not started.
    static std::shared_ptr<ChainMethod> create();

    // Appends a step and answers the chain, so that calls can be strung
    // together. A step added after the chain was started is ignored.
    ChainMethod& add(Step step);
    // Runs the chain once; later calls do nothing.
    void start();
    // Advances to the following step: what each step's completion calls.
    void next();

private:
    struct Private {};

public:
    explicit ChainMethod(Private) {}

private:
    std::mutex m_mutex;
    std::vector<Step> actions;
    int64_t actionIndex = -1;
    bool wasUsed = false;
};
