#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace kavri::platform {

enum class AnimationCurve { easeInOut, easeIn, easeOut, linear };

/// One call of View::animate, as tests inspect it.
struct RecordedAnimation {
    double duration = 0;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::easeInOut;
    /// How many views the animation block changed.
    size_t changedViews = 0;
};

/// Runs view animations the headless way: the animation block's changes are applied at once
/// (what a renderer or a test sees right after the call is the final state), and the
/// completion runs on the main queue when delay + duration have passed on the current clock,
/// with finished = true, or earlier with finished = false when a changed view's layer drops its
/// animations. Main thread only.
class Animator {
public:
    using Completion = std::function<void(bool finished)>;

    static Animator& shared();

    void animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& animations,
                 Completion completion = nullptr);
    /// Runs `changes` without attributing them to an enclosing animation block.
    void performWithoutAnimation(const std::function<void()>& changes);

    /// Called by views whose animatable properties change.
    void noteChange(const void* view);
    /// Ends every running animation that changed `view`: completions report false.
    void interrupt(const void* view);

    const std::vector<RecordedAnimation>& recorded() const { return recorded_; }
    void clearRecorded() { recorded_.clear(); }
    size_t runningCount() const { return running_.size(); }

private:
    struct Running {
        std::set<const void*> views;
        Completion completion;
    };
    void finish(uint64_t id, bool finished);

    std::vector<std::set<const void*>*> capturing_;
    std::map<uint64_t, Running> running_;
    std::vector<RecordedAnimation> recorded_;
    uint64_t nextId_ = 1;
};

}  // namespace kavri::platform
