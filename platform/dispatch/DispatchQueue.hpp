#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/Clock.hpp"

namespace kavri::platform {

/// A queue of work items, after the platform's dispatch queues.
///
/// - A serial queue (constructed with a label) runs its items one at a time, in order, on its
///   own thread.
/// - `main()` is run by the MainRunLoop on whichever thread drives that loop.
/// - `global()` is a concurrent pool.
///
/// Delayed work (asyncAfter) is timed by the current Clock. Work posted to a queue that has been
/// destroyed is dropped.
class DispatchQueue {
public:
    explicit DispatchQueue(std::string label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    static DispatchQueue& main();
    static DispatchQueue& global();

    void async(std::function<void()> work);
    void asyncAfter(Duration delay, std::function<void()> work);
    /// Runs `work` on the queue and waits for it. Called from the queue's own thread (or, for
    /// the main queue, from the thread running the main loop) it runs inline instead of
    /// deadlocking.
    void sync(const std::function<void()>& work);

    const std::string& label() const;
    /// True while the calling thread runs an item of this queue.
    bool isCurrent() const;

    struct Impl;

private:
    explicit DispatchQueue(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

/// True on the thread that drives the main loop (the process's first thread until a loop is
/// driven elsewhere). Cheap: one atomic load.
bool isMainThread();

}  // namespace kavri::platform
