/*
 * Implements the real clock, which keeps one timer thread sleeping until the earliest deadline,
 * the manual clock, which moves only through setNow and fireNextDue, and the process-wide current
 * clock. Both clocks keep callbacks in a map ordered by deadline, then id, so callbacks with equal
 * deadlines fire in the order they were scheduled. SystemClock's thread and its callers share
 * State under one mutex, and every callback runs with that lock released. setCurrentClock swaps a
 * shared slot under a mutex and publishes a raw pointer that currentClock reads without locking.
 */
#include "platform/dispatch/Clock.hpp"

#include <time.h>

#include <atomic>
#include <condition_variable>
#include <thread>
#include <vector>

namespace kavri::platform {

// The timer thread captures this State by shared_ptr, so the State outlives the SystemClock when
// the destructor detaches the thread.
struct SystemClock::State {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    uint64_t nextId = 1;
    struct Key {
        TimePoint deadline;
        uint64_t id;
        bool operator<(const Key& other) const {
            // Ids are unique, so keys never collide; for two entries at one deadline with ids 3
            // and 5, id 3 comes first.
            return deadline != other.deadline ? deadline < other.deadline : id < other.id;
        }
    };
    std::map<Key, std::function<void()>> entries;
    std::thread thread;

    // After every wake the loop checks again from the top, because schedule may have added an
    // earlier entry, cancel may have removed the first one, or the wake may be spurious.
    void run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (entries.empty()) {
                wake.wait(lock);
                continue;
            }
            auto first = entries.begin();
            if (first->first.deadline > std::chrono::steady_clock::now()) {
                // A copy: wait_until reads the deadline again after waking, and a cancel() while
                // the lock is released may have erased the entry that holds it.
                const TimePoint deadline = first->first.deadline;
                wake.wait_until(lock, deadline);
                continue;
            }
            // The callback is moved out and its entry erased before the lock is released. A cancel
            // of its id during the call then finds nothing, and a callback that schedules or
            // cancels does not deadlock on the mutex.
            auto fire = std::move(first->second);
            entries.erase(first);
            lock.unlock();
            fire();
            lock.lock();
        }
    }
};

SystemClock::SystemClock() : state_(std::make_shared<State>()) {
    state_->thread = std::thread([state = state_] { state->run(); });
}

SystemClock::~SystemClock() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // The last owner can be dropped inside a callback, so the destructor can run on the timer
    // thread itself, and joining its own thread would throw. The detached thread sees stopping and
    // leaves run.
    if (state_->thread.get_id() == std::this_thread::get_id()) {
        state_->thread.detach();
    } else {
        state_->thread.join();
    }
}

TimePoint SystemClock::now() const {
    return std::chrono::steady_clock::now();
}

Duration SystemClock::sinceBoot() const {
    timespec reading{};
    // CLOCK_BOOTTIME keeps counting while the system is suspended, unlike steady_clock.
    clock_gettime(CLOCK_BOOTTIME, &reading);
    return std::chrono::seconds(reading.tv_sec) + std::chrono::nanoseconds(reading.tv_nsec);
}

uint64_t SystemClock::wallMillis() const {
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

double SystemClock::wallMillisWithFraction() const {
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(sinceEpoch).count();
}

uint64_t SystemClock::schedule(TimePoint deadline, std::function<void()> fire) {
    uint64_t id;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextId++;
        state_->entries.emplace(State::Key{deadline, id}, std::move(fire));
    }
    state_->wake.notify_all();
    return id;
}

void SystemClock::cancel(uint64_t id) {
    std::lock_guard lock(state_->mutex);
    for (auto it = state_->entries.begin(); it != state_->entries.end(); ++it) {
        if (it->first.id == id) {
            state_->entries.erase(it);
            return;
        }
    }
}

// The clock starts 24 hours after steady_clock's epoch. The offset makes the wall reading start at
// wallMillisAtStart: with the default 1,700,000,000,000 and 86,400,000 monotonic ms, the offset is
// 1,699,913,600,000.
ManualClock::ManualClock(uint64_t wallMillisAtStart) : now_(TimePoint(std::chrono::hours(24))), wallOffsetMillis_(0) {
    auto monotonicMillis = std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch()).count();
    wallOffsetMillis_ = static_cast<int64_t>(wallMillisAtStart) - monotonicMillis;
}

TimePoint ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

Duration ManualClock::sinceBoot() const {
    std::lock_guard lock(mutex_);
    return now_.time_since_epoch() + slept_;
}

uint64_t ManualClock::wallMillis() const {
    std::lock_guard lock(mutex_);
    auto monotonicMillis = std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch()).count();
    return static_cast<uint64_t>(wallOffsetMillis_ + monotonicMillis);
}

double ManualClock::wallMillisWithFraction() const {
    std::lock_guard lock(mutex_);
    return static_cast<double>(wallOffsetMillis_) +
           std::chrono::duration<double, std::milli>(now_.time_since_epoch()).count();
}

uint64_t ManualClock::schedule(TimePoint deadline, std::function<void()> fire) {
    std::lock_guard lock(mutex_);
    uint64_t id = nextId_++;
    entries_.emplace(Key{deadline, id}, std::move(fire));
    return id;
}

void ManualClock::cancel(uint64_t id) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first.id == id) {
            entries_.erase(it);
            return;
        }
    }
}

// An entry whose deadline is already behind now_ fires at the current time, because now_ never
// moves back. The callback runs outside the lock, so it may schedule or cancel.
bool ManualClock::fireNextDue(TimePoint limit) {
    std::function<void()> fire;
    {
        std::lock_guard lock(mutex_);
        if (entries_.empty() || entries_.begin()->first.deadline > limit) return false;
        auto first = entries_.begin();
        if (first->first.deadline > now_) now_ = first->first.deadline;
        fire = std::move(first->second);
        entries_.erase(first);
    }
    fire();
    return true;
}

// Targets at or before the current time change nothing.
void ManualClock::setNow(TimePoint target) {
    std::lock_guard lock(mutex_);
    if (target > now_) now_ = target;
}

// Only the offset changes, so later setNow and fireNextDue calls still move wall time in step from
// the new value.
void ManualClock::setWallMillis(uint64_t millis) {
    std::lock_guard lock(mutex_);
    auto monotonicMillis = std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch()).count();
    wallOffsetMillis_ = static_cast<int64_t>(millis) - monotonicMillis;
}

// Zero and negative spans are ignored.
void ManualClock::sleepSystem(Duration slept) {
    std::lock_guard lock(mutex_);
    if (slept > Duration::zero()) slept_ += slept;
}

std::optional<TimePoint> ManualClock::nextDeadline() const {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return std::nullopt;
    return entries_.begin()->first.deadline;
}

size_t ManualClock::scheduledCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

namespace {
std::mutex& clockMutex() {
    static std::mutex mutex;
    return mutex;
}
// Holds a SystemClock created on first use.
std::shared_ptr<Clock>& clockSlot() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
// The raw pointer read on every now() call; the shared_ptr above keeps it alive.
std::atomic<Clock*>& clockPointer() {
    static std::atomic<Clock*> pointer{clockSlot().get()};
    return pointer;
}
}  // namespace

// This read takes no lock; the acquire load pairs with the release store in setCurrentClock.
Clock& currentClock() {
    return *clockPointer().load(std::memory_order_acquire);
}

std::shared_ptr<Clock> currentClockShared() {
    std::lock_guard lock(clockMutex());
    return clockSlot();
}

void setCurrentClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(clockMutex());
    // Initialised on the first call to the clock installed at that moment, which is the system
    // clock while no test has swapped it yet. Passing nullptr restores it.
    static std::shared_ptr<Clock> systemClock = clockSlot();
    // Threads may still hold a reference from currentClock(); retired clocks stay alive.
    static std::vector<std::shared_ptr<Clock>> retired;
    // Replaced clocks are only ever added to this list, so a reference taken earlier from
    // currentClock stays valid.
    if (clockSlot() != systemClock) retired.push_back(clockSlot());
    clockSlot() = clock ? std::move(clock) : systemClock;
    clockPointer().store(clockSlot().get(), std::memory_order_release);
}

}  // namespace kavri::platform
