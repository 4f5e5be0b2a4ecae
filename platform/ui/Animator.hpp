#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kavri::platform {

class View;

enum class AnimationCurve { easeInOut, easeIn, easeOut, linear };

/// Options of an animation block (bits).
enum AnimationOptions : uint8_t {
    animationOptionsNone = 0,
    /// The views the block changes keep taking touches while it runs.
    allowUserInteraction = 1,
};

/// One call of View::animate, as tests inspect it.
struct RecordedAnimation {
    double duration = 0;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::easeInOut;
    /// How many views the animation block changed.
    size_t changedViews = 0;
    uint8_t options = animationOptionsNone;
};

/// Runs view animations the headless way: the animation block's changes are applied at once
/// (what a renderer or a test sees right after the call is the final state), and the
/// completion runs on the main queue when delay + duration have passed on the current clock,
/// with finished = true, or earlier with finished = false when a changed view's layer drops its
/// animations. Until then, unless the block allows user interaction, the views it changed take
/// no touch (their superviews still do), as a person must not press what is still moving into
/// place. Main thread only.
class Animator {
public:
    using Completion = std::function<void(bool finished)>;

    static Animator& shared();

    void animate(double duration, double delay, AnimationCurve curve, uint8_t options,
                 const std::function<void()>& animations, Completion completion = nullptr);
    void animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& animations,
                 Completion completion = nullptr) {
        animate(duration, delay, curve, animationOptionsNone, animations, std::move(completion));
    }
    /// Runs `changes` without attributing them to an enclosing animation block.
    void performWithoutAnimation(const std::function<void()>& changes);

    /// Called by views whose animatable properties change.
    void noteChange(const View& view);
    /// Ends every running animation that changed `view`: completions report false.
    void interrupt(const void* view);
    /// Whether a running animation that does not allow user interaction changed `view` itself
    /// (not only a view inside it).
    bool refusesTouches(const View& view) const;

    const std::vector<RecordedAnimation>& recorded() const { return recorded_; }
    void clearRecorded() { recorded_.clear(); }
    size_t runningCount() const { return running_.size(); }

private:
    /// The changed views by address; the weak reference tells a view still alive from a later
    /// one made at the same address.
    using ChangedViews = std::map<const void*, std::weak_ptr<const View>>;
    struct Running {
        ChangedViews views;
        uint8_t options = animationOptionsNone;
        Completion completion;
    };
    void finish(uint64_t id, bool finished);

    std::vector<ChangedViews*> capturing_;
    std::map<uint64_t, Running> running_;
    std::vector<RecordedAnimation> recorded_;
    uint64_t nextId_ = 1;
};

}  // namespace kavri::platform
