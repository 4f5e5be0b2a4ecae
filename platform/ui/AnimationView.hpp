#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/dispatch/DisplayLink.hpp"
#include "platform/ui/LottieAnimation.hpp"
#include "platform/ui/View.hpp"

namespace kavri::platform {

enum class LottieLoopMode { playOnce, loop, autoReverse };
/// What a playing animation does when the application goes to the background.
enum class LottieBackgroundBehavior { stop, pause, pauseAndRestore };

/// Plays a vector animation: a progress range (0...1) or frame range, once or in a loop, driven
/// by the display link on the current clock. stop() ends playback at frame 0; pause() keeps the
/// frame. In the background it stops, pauses, or pauses and resumes in the foreground. The
/// renderer draws the current frame; colour overrides apply by key path.
class AnimationView : public View {
public:
    using Completion = std::function<void(bool finished)>;

    explicit AnimationView(const Rect& frame = {});
    ~AnimationView() override;

    const std::shared_ptr<LottieAnimation>& animation() const { return animation_; }
    /// Replaces the animation: playback stops and the view shows frame 0 of the new one.
    void setAnimation(std::shared_ptr<LottieAnimation> animation);

    void play(Completion completion = nullptr);
    void play(double fromProgress, double toProgress, LottieLoopMode loopMode, Completion completion = nullptr);
    void playFrames(double fromFrame, double toFrame, LottieLoopMode loopMode, Completion completion = nullptr);
    /// Ends playback at frame 0; a pending completion hears finished = false.
    void stop();
    /// Holds the current frame; a pending completion hears finished = false.
    void pause();
    bool isAnimationPlaying() const { return playing_; }

    double currentProgress() const;
    void setCurrentProgress(double progress);
    double currentFrame() const { return frame_; }
    LottieLoopMode loopMode = LottieLoopMode::playOnce;
    LottieBackgroundBehavior backgroundBehavior = LottieBackgroundBehavior::pause;
    double animationSpeed = 1;

    /// A colour override kept across animation changes (for example "**.Color"). It applies to
    /// this view's own copy of the animation, so views sharing one animation keep their colours.
    void setColor(const std::string& keyPath, const Color& color);
    /// The shown animation as this view's own copy, made at the first call after setAnimation(),
    /// for changes (colours, hidden layers) that must not reach other views showing the same
    /// animation; none without an animation. Frame and playback are kept, and the view draws
    /// the frame anew. The next setAnimation() drops the copy with its changes.
    LottieAnimation* ownedAnimation();

    Size intrinsicContentSize() const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

private:
    void applyColor(const std::string& keyPath, const Color& color);
    void startSegment(double fromFrame, double toFrame, LottieLoopMode mode, Completion completion);
    void tick(double timestamp);
    void finish(bool finished);
    void enterBackground();
    void enterForeground();

    std::shared_ptr<LottieAnimation> animation_;
    std::map<std::string, Color> colors_;
    bool ownsAnimation_ = false;  // animation_ is this view's copy (made when it is recoloured)
    std::unique_ptr<DisplayLink> link_;
    bool playing_ = false;
    double frame_ = 0;
    double fromFrame_ = 0, toFrame_ = 0;
    LottieLoopMode segmentMode_ = LottieLoopMode::playOnce;
    std::optional<double> startTime_;
    double elapsedBeforeStart_ = 0;
    Completion completion_;
    bool resumeInForeground_ = false;
    mutable std::shared_ptr<Image> cached_;
    mutable double cachedFrame_ = -1;
};

}  // namespace kavri::platform
