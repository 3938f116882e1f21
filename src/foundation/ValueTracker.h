#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ValueTracker;

class ValueTrackerListener {
public:
    virtual ~ValueTrackerListener() = default;
    virtual void onValueTrackerDidChangeValue(ValueTracker& tracker, double value) = 0;
};

// One measure that several parties offer and all of them want to see (the
// width of the widest size label of a list, for one): a rule decides whether
// an offer replaces the held value, and every registered listener is told,
// on the main queue, whenever it changed. Listeners are held weakly.
class ValueTracker : public std::enable_shared_from_this<ValueTracker> {
public:
    // Keeps the maximum of all offers (never below the initial 0).
    static std::shared_ptr<ValueTracker> createMaxValueTracker();
    // Takes every different value.
    static std::shared_ptr<ValueTracker> createNewValueTracker();

    // Registers the listener (no duplicate check) and tells it the current
    // value at once, on the calling thread.
    void registerListener(const std::shared_ptr<ValueTrackerListener>& listener);
    // Offers a value from any thread. An accepted value is held at once;
    // listeners are told later on the main queue, with the value held then.
    void updateValue(double value);

    double currentValue() const { return m_currentValue.load(); }

    struct WeakContainer {
        std::weak_ptr<ValueTrackerListener> pointer;
    };

private:
    explicit ValueTracker(std::function<bool(double oldValue, double newValue)> decisionMaker)
        : m_decisionMaker(std::move(decisionMaker)) {}
    void notifyListeners();

    std::atomic<double> m_currentValue{0};
    std::mutex m_listenersMutex;
    std::vector<WeakContainer> m_listeners;
    std::function<bool(double, double)> m_decisionMaker;
};
