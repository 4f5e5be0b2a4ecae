/*
 * Runs work on serial queues with one worker thread each, a concurrent global pool, and a main
 * queue that MainRunLoop drains on whichever thread drives it. Background items enter
 * Impl::enqueue, and a count of them is kept in LoopState, whose mutex also guards the main deque,
 * so runUntilIdle can wait for both under one lock. A thread-local pointer set around each item
 * tells isCurrent() and sync() which queue the caller is running.
 */
#include "platform/dispatch/DispatchQueue.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/MainRunLoop.hpp"
#include "platform/dispatch/MainThread.hpp"

namespace kavri::platform {

namespace {

/// State of the main loop and the count of background work, under one mutex so that the main
/// loop can wait for "main queue empty and nothing running elsewhere" without lost wake-ups.
struct LoopState {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> mainItems;
    // Serial and concurrent items not yet finished; raised before the push and lowered after the
    // item runs and frees its captures, so runUntilIdle never reads zero while such work is
    // pending.
    size_t backgroundPending = 0;
    // Set by stop(); run() clears it on return, and runOnce and runUntilIdle ignore it.
    bool stopRequested = false;
    std::atomic<uint64_t> mainItemsStarted{0};
    // Atomic rather than under the mutex: isMainThread() is asked at the entry of every
    // main-only operation of a debug build.
    std::atomic<std::thread::id> mainThread;
};

LoopState& loopState() {
    // Never destroyed: background threads may still finish items during static destruction.
    static LoopState* state = new LoopState();
    return *state;
}

// The process's main thread is the framework's main thread until a run loop is driven elsewhere.
const bool mainThreadRecorded = [] {
    // Records the thread that runs this file's dynamic initialisation; becomeMainThread replaces
    // it when a loop is driven.
    loopState().mainThread = std::this_thread::get_id();
    return true;
}();

void backgroundItemQueued() {
    std::lock_guard lock(loopState().mutex);
    ++loopState().backgroundPending;
}

void backgroundItemDone() {
    auto& state = loopState();
    std::lock_guard lock(state.mutex);
    // Only the drop to zero notifies: that is what runUntilIdle waits for.
    if (--state.backgroundPending == 0) state.wake.notify_all();
}

// Set per item by CurrentQueueScope; isCurrent() compares it.
thread_local const DispatchQueue::Impl* currentQueue = nullptr;
// Set when main() first builds the main queue, so runMainItem can mark main items as running on
// it.
const DispatchQueue::Impl* mainQueueImpl = nullptr;

struct CurrentQueueScope {
    const DispatchQueue::Impl* previous;
    explicit CurrentQueueScope(const DispatchQueue::Impl* impl) : previous(currentQueue) { currentQueue = impl; }
    ~CurrentQueueScope() { currentQueue = previous; }
};

}  // namespace

// Each worker's lambda holds a shared_ptr to the Impl, so a detached worker keeps the deque and
// mutex alive.
struct DispatchQueue::Impl : std::enable_shared_from_this<DispatchQueue::Impl> {
    enum class Kind { Serial, Main, Concurrent };

    Impl(Kind kind, std::string label) : kind(kind), label(std::move(label)) {}

    const Kind kind;
    const std::string label;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> items;
    bool stopping = false;
    std::vector<std::thread> threads;

    void start(size_t threadCount) {
        for (size_t i = 0; i < threadCount; ++i) {
            threads.emplace_back([self = shared_from_this()] { self->workerLoop(); });
        }
    }

    void enqueue(std::function<void()> work) {
        if (kind == Kind::Main) {
            MainRunLoop::shared().post(std::move(work));
            return;
        }
        // Counted before the push, so a worker that finishes the item at once never decrements
        // first.
        backgroundItemQueued();
        {
            std::lock_guard lock(mutex);
            items.push_back(std::move(work));
        }
        wake.notify_one();
    }

    void workerLoop() {
        CurrentQueueScope scope(this);
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stopping || !items.empty(); });
            if (items.empty()) return;  // stopping, and everything queued has run
            auto work = std::move(items.front());
            items.pop_front();
            // Unlocked while the item runs so enqueue and other workers proceed; a serial queue's
            // single worker still keeps order.
            lock.unlock();
            work();
            work = nullptr;  // release captures before the item counts as done
            backgroundItemDone();
            lock.lock();
        }
    }

    void shutdown() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (auto& thread : threads) {
            // A queue destroyed from its own item cannot join its own thread; that worker is
            // detached and returns after draining the deque.
            if (thread.get_id() == std::this_thread::get_id()) {
                thread.detach();
            } else {
                thread.join();
            }
        }
        threads.clear();
    }
};

DispatchQueue::DispatchQueue(std::string label) : impl_(std::make_shared<Impl>(Impl::Kind::Serial, std::move(label))) {
    impl_->start(1);
}

DispatchQueue::DispatchQueue(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

DispatchQueue::~DispatchQueue() {
    // Only serial queues shut down; main and global are never destroyed.
    if (impl_->kind == Impl::Kind::Serial) impl_->shutdown();
}

DispatchQueue& DispatchQueue::main() {
    static DispatchQueue* queue = [] {
        auto* created = new DispatchQueue(std::make_shared<Impl>(Impl::Kind::Main, "main"));
        mainQueueImpl = created->impl_.get();
        return created;
    }();
    return *queue;
}

DispatchQueue& DispatchQueue::global() {
    static DispatchQueue* queue = [] {
        auto impl = std::make_shared<Impl>(Impl::Kind::Concurrent, "global");
        // hardware_concurrency() may return 0; at least two workers start (8 hardware threads → 8
        // workers).
        impl->start(std::max(2u, std::thread::hardware_concurrency()));
        return new DispatchQueue(impl);
    }();
    return *queue;
}

void DispatchQueue::async(std::function<void()> work) {
    impl_->enqueue(std::move(work));
}

void DispatchQueue::asyncAfter(Duration delay, std::function<void()> work) {
    auto& clock = currentClock();
    // Only a weak pointer waits on the clock, so a serial queue destroyed before the deadline
    // drops the item, which counts as background work only once enqueued.
    std::weak_ptr<Impl> weak = impl_;
    clock.schedule(clock.now() + delay, [weak, work = std::move(work)]() mutable {
        if (auto impl = weak.lock()) impl->enqueue(std::move(work));
    });
}

void DispatchQueue::sync(const std::function<void()>& work) {
    // Inline when already on this queue, or on the main loop's thread for the main queue, where
    // waiting would block the thread that must run the item.
    if (isCurrent() || (impl_->kind == Impl::Kind::Main && isMainThread())) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    // Captures locals by reference; sync returns only after done is set, which follows work().
    impl_->enqueue([&] {
        work();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

const std::string& DispatchQueue::label() const {
    return impl_->label;
}

bool DispatchQueue::isCurrent() const {
    return currentQueue == impl_.get();
}

bool isMainThread() {
    return loopState().mainThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void mainThreadViolation(const char* file, int line, const char* function) {
    std::fprintf(stderr, "%s:%d: %s: called off the main thread\n", file, line, function);
    std::abort();
}

// ---- MainRunLoop ----------------------------------------------------------------------------

MainRunLoop& MainRunLoop::shared() {
    static MainRunLoop* loop = [] {
        DispatchQueue::main();  // so that items run by the loop know their queue
        return new MainRunLoop();
    }();
    return *loop;
}

void MainRunLoop::post(std::function<void()> work) {
    auto& state = loopState();
    {
        std::lock_guard lock(state.mutex);
        state.mainItems.push_back(std::move(work));
    }
    state.wake.notify_all();
}

namespace {
void runMainItem(std::function<void()>& work) {
    loopState().mainItemsStarted.fetch_add(1, std::memory_order_relaxed);
    CurrentQueueScope scope(mainQueueImpl);
    work();
    work = nullptr;
}

void becomeMainThread(LoopState& state) {
    state.mainThread = std::this_thread::get_id();
}
}  // namespace

void MainRunLoop::run() {
    auto& state = loopState();
    std::unique_lock lock(state.mutex);
    becomeMainThread(state);
    while (true) {
        state.wake.wait(lock, [&] { return state.stopRequested || !state.mainItems.empty(); });
        // Stop wins over queued items, which stay for the next driver; clearing the flag lets a
        // later run() proceed.
        if (state.stopRequested) {
            state.stopRequested = false;
            return;
        }
        auto work = std::move(state.mainItems.front());
        state.mainItems.pop_front();
        lock.unlock();
        runMainItem(work);
        lock.lock();
    }
}

size_t MainRunLoop::runOnce() {
    auto& state = loopState();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(state.mutex);
        becomeMainThread(state);
        // Takes only what is queued now: one queued item that posts another makes runOnce return
        // 1, leaving the new one.
        batch.swap(state.mainItems);
    }
    size_t count = batch.size();
    for (auto& work : batch) runMainItem(work);
    return count;
}

uint64_t MainRunLoop::itemsStarted() const {
    return loopState().mainItemsStarted.load(std::memory_order_relaxed);
}

void MainRunLoop::stop() {
    auto& state = loopState();
    {
        std::lock_guard lock(state.mutex);
        state.stopRequested = true;
    }
    state.wake.notify_all();
}

bool MainRunLoop::runUntilIdle(std::chrono::milliseconds timeout) {
    auto& state = loopState();
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(state.mutex);
    becomeMainThread(state);
    while (true) {
        if (!state.mainItems.empty()) {
            auto work = std::move(state.mainItems.front());
            state.mainItems.pop_front();
            lock.unlock();
            runMainItem(work);
            lock.lock();
            continue;
        }
        if (state.backgroundPending == 0) return true;
        // Woken by post() or backgroundItemDone(); past the deadline it gives up only if work is
        // still pending.
        if (state.wake.wait_until(lock, deadline) == std::cv_status::timeout && state.mainItems.empty() &&
            state.backgroundPending != 0) {
            return false;
        }
    }
}

bool MainRunLoop::advance(Duration duration) {
    auto* manual = dynamic_cast<ManualClock*>(&currentClock());
    if (manual == nullptr) {
        auto& state = loopState();
        auto deadline = std::chrono::steady_clock::now() + duration;
        // Real clock: runs arriving items until the deadline and always returns true.
        while (std::chrono::steady_clock::now() < deadline) {
            runOnce();
            std::unique_lock lock(state.mutex);
            state.wake.wait_until(lock, deadline, [&] { return !state.mainItems.empty(); });
        }
        runOnce();
        return true;
    }
    auto target = manual->now() + duration;
    bool idle = runUntilIdle();
    while (manual->fireNextDue(target)) idle = runUntilIdle() && idle;
    manual->setNow(target);
    return runUntilIdle() && idle;
}

}  // namespace kavri::platform
