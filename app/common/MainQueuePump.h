#pragma once

#include <QObject>

#include <memory>

// Drains the platform's main queue on the Qt event loop. While it exists, every
// block queued on the main queue from any thread is run on the main thread by
// the event loop, in order. Create one per program, on the main thread, after
// the application object.
class MainQueuePump : public QObject {
    Q_OBJECT
public:
    explicit MainQueuePump(QObject* parent = nullptr);
    ~MainQueuePump() override;
    MainQueuePump(const MainQueuePump&) = delete;
    MainQueuePump& operator=(const MainQueuePump&) = delete;

protected:
    bool event(QEvent* event) override;

private:
    // Shared with the waker, which other threads may still be calling while
    // the pump goes away.
    struct State;
    std::shared_ptr<State> m_state;
};
