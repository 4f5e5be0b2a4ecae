#pragma once

#include <memory>
#include <vector>

#include "basics/Lock.hpp"
#include "platform/motion/MotionManager.hpp"

namespace kavri {

/// What the motion service would report: whether the phone is held still.
enum class KavriMotionResult { still, moving };

/// A screen that wants motion verdicts. The service never calls it: motion tracking is not
/// started, and the screens work without it.
class KavriMotionServiceListener {
public:
    virtual ~KavriMotionServiceListener() = default;
    virtual void onMotionResult(KavriMotionResult result) = 0;
};

/// Holds the motion manager, the still-phone constants and the registered listeners. Listeners
/// are kept in registration order, each object at most once; `lock` guards the list for the
/// whole of each operation.
class KavriMotionService {
public:
    static constexpr double STILL_THRESHOLD = 0.7;
    /// Seconds.
    static constexpr double UPDATE_INTERVAL = 0.5;

    void addListener(const std::shared_ptr<KavriMotionServiceListener>& listener);
    /// Removes every entry that is this very object.
    void removeListener(const std::shared_ptr<KavriMotionServiceListener>& listener);
    std::vector<std::shared_ptr<KavriMotionServiceListener>> listeners() const;

private:
    platform::MotionManager motionManager_;
    std::vector<std::shared_ptr<KavriMotionServiceListener>> listeners_ GUARDED_BY(lock_);
    mutable Lock lock_;
};

}  // namespace kavri
