/*
 * Plays a vector animation frame by frame from display link ticks and draws the current frame
 * through a cached image. A segment is clamped to the animation's frames, and each tick turns the
 * time elapsed since the first tick into a frame according to the loop mode. finish is the single
 * exit from playback: it stops the link and hands the pending completion its result. Colour
 * overrides are stored per key path and reapplied to a private copy of each new animation.
 * Application notifications pause, stop or suspend playback in the background.
 */
#include "platform/ui/AnimationView.hpp"

#include <cairo.h>

#include <cmath>

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/ImageView.hpp"

namespace kavri::platform {

AnimationView::AnimationView(const Rect& frame) : View(frame) {
    contentMode = ContentMode::scaleAspectFit;
    isUserInteractionEnabled = false;
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(
        this, [this](const Notification&) { enterBackground(); }, Application::didEnterBackgroundNotification);
    center.addObserver(
        this, [this](const Notification&) { enterForeground(); }, Application::willEnterForegroundNotification);
}

AnimationView::~AnimationView() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (link_) link_->invalidate();
}

void AnimationView::setAnimation(std::shared_ptr<LottieAnimation> animation) {
    // The old segment's completion hears false before the animation changes underneath it.
    if (playing_) finish(false);
    animation_ = std::move(animation);
    ownsAnimation_ = false;
    // Reapplies stored colours; each applyColor goes through ownedAnimation, so the new animation
    // is copied before it is recoloured.
    for (auto& [keyPath, color] : colors_) applyColor(keyPath, color);
    frame_ = 0;
    // −1 never equals a rounded frame, so the next draw renders anew.
    cachedFrame_ = -1;
    contentChanged();
}

void AnimationView::setColor(const std::string& keyPath, const Color& color) {
    colors_[keyPath] = color;
    applyColor(keyPath, color);
    cachedFrame_ = -1;
    setNeedsDisplay();
}

LottieAnimation* AnimationView::ownedAnimation() {
    if (!animation_) return nullptr;
    if (!ownsAnimation_) {
        // The copy is taken only when copy() yields one; otherwise the shared animation stays in
        // use.
        if (auto own = animation_->copy()) animation_ = std::move(own);
        ownsAnimation_ = true;
    }
    // The caller changes it: the frame is drawn anew.
    cachedFrame_ = -1;
    setNeedsDisplay();
    return animation_.get();
}

void AnimationView::applyColor(const std::string& keyPath, const Color& color) {
    if (auto* own = ownedAnimation()) own->setColor(keyPath, color);
}

void AnimationView::play(Completion completion) {
    play(0, 1, loopMode, std::move(completion));
}

void AnimationView::play(double fromProgress, double toProgress, LottieLoopMode mode, Completion completion) {
    // Progress maps onto frames 0...totalFrames−1: with 60 frames, progress 0.5 gives frame 29.5.
    double last = animation_ ? static_cast<double>(animation_->totalFrames() - 1) : 0;
    playFrames(std::clamp(fromProgress, 0.0, 1.0) * last, std::clamp(toProgress, 0.0, 1.0) * last, mode,
               std::move(completion));
}

void AnimationView::playFrames(double fromFrame, double toFrame, LottieLoopMode mode, Completion completion) {
    if (!animation_) {
        // Nothing to play: the completion hears that nothing finished.
        if (completion) completion(false);
        return;
    }
    if (playing_) finish(false);
    startSegment(fromFrame, toFrame, mode, std::move(completion));
}

void AnimationView::startSegment(double fromFrame, double toFrame, LottieLoopMode mode, Completion completion) {
    double last = static_cast<double>(animation_->totalFrames() - 1);
    fromFrame_ = std::clamp(fromFrame, 0.0, last);
    toFrame_ = std::clamp(toFrame, 0.0, last);
    segmentMode_ = mode;
    completion_ = std::move(completion);
    frame_ = fromFrame_;
    elapsedBeforeStart_ = 0;
    // No start time yet: the first tick fixes it, so time spent before the first tick is not
    // counted.
    startTime_.reset();
    playing_ = true;
    if (!link_) {
        link_ = std::make_unique<DisplayLink>([this](double timestamp) { tick(timestamp); });
    }
    link_->start();
    setNeedsDisplay();
}

void AnimationView::tick(double timestamp) {
    if (!playing_ || !animation_) return;
    if (!startTime_) {
        // The first tick only sets the clock origin; subtracting elapsedBeforeStart_ resumes a
        // suspended segment where it stopped.
        startTime_ = timestamp - elapsedBeforeStart_;
        return;
    }
    double span = std::abs(toFrame_ - fromFrame_);
    double direction = toFrame_ >= fromFrame_ ? 1 : -1;
    // Frames run since the start: 1.5 s at 30 fps and speed 1 gives 45 frames.
    double framesRun = (timestamp - *startTime_) * animation_->frameRate() * animationSpeed;
    // A zero-length segment ends on its first counted tick.
    if (span == 0) return finish(true);
    switch (segmentMode_) {
        case LottieLoopMode::playOnce:
            // For frames 10 to 40 (span 30), 30 frames run reaches frame 40 and finishes.
            if (framesRun >= span) {
                frame_ = toFrame_;
                return finish(true);
            }
            frame_ = fromFrame_ + direction * framesRun;
            break;
        case LottieLoopMode::loop: frame_ = fromFrame_ + direction * std::fmod(framesRun, span); break;
        case LottieLoopMode::autoReverse: {
            // Span 30 and 45 frames run gives phase 45, past the span, so the frame is 30 − 15 =
            // 15 frames from the start, on the way back.
            double phase = std::fmod(framesRun, 2 * span);
            frame_ = fromFrame_ + direction * (phase <= span ? phase : 2 * span - phase);
            break;
        }
    }
    setNeedsDisplay();
}

void AnimationView::finish(bool finished) {
    playing_ = false;
    startTime_.reset();
    if (link_) link_->invalidate();
    link_.reset();
    setNeedsDisplay();
    // The completion is moved out and the member emptied before the call, so a completion that
    // starts new playback keeps its own completion.
    if (auto completion = std::move(completion_)) {
        completion_ = nullptr;
        completion(finished);
    }
}

void AnimationView::stop() {
    if (playing_) finish(false);
    frame_ = 0;
    setNeedsDisplay();
}

void AnimationView::pause() {
    if (playing_) finish(false);
}

double AnimationView::currentProgress() const {
    // Fewer than 2 frames leaves no span to divide by, so progress reads 0.
    if (!animation_ || animation_->totalFrames() < 2) return 0;
    return frame_ / static_cast<double>(animation_->totalFrames() - 1);
}

void AnimationView::setCurrentProgress(double progress) {
    if (playing_) finish(false);
    double last = animation_ ? static_cast<double>(animation_->totalFrames() - 1) : 0;
    frame_ = std::clamp(progress, 0.0, 1.0) * last;
    setNeedsDisplay();
}

void AnimationView::enterBackground() {
    if (!playing_) return;
    switch (backgroundBehavior) {
        case LottieBackgroundBehavior::stop: stop(); break;
        case LottieBackgroundBehavior::pause: pause(); break;
        case LottieBackgroundBehavior::pauseAndRestore: {
            // Keep the segment and the completion; resume from the same frame in the foreground.
            resumeInForeground_ = true;
            // Time spent in this segment so far, measured on the current clock, kept for the
            // restart after the foreground.
            double now = std::chrono::duration<double>(currentClock().now().time_since_epoch()).count();
            elapsedBeforeStart_ = startTime_ ? now - *startTime_ : 0;
            startTime_.reset();
            if (link_) link_->setPaused(true);
            break;
        }
    }
}

void AnimationView::enterForeground() {
    if (!resumeInForeground_) return;
    resumeInForeground_ = false;
    // The segment may have ended in the meantime; only a still-playing one resumes.
    if (playing_ && link_) link_->setPaused(false);
}

Size AnimationView::intrinsicContentSize() const {
    if (!animation_) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    return animation_->size();
}

void AnimationView::draw(GraphicsContext& context, const Rect& rect) {
    if (!animation_) return;
    Rect target = imageRect(contentMode, animation_->size(), rect);
    double dx = 1, dy = 0;
    cairo_user_to_device_distance(context.cairo(), &dx, &dy);
    // Device pixels per point from the transform's length for a unit x step; a 2× transform makes
    // a 100×50 target render at 200×100.
    double scale = std::max(1.0, std::hypot(dx, dy));
    int w = static_cast<int>(std::lround(target.width() * scale));
    int h = static_cast<int>(std::lround(target.height() * scale));
    // Frames are rendered at whole numbers: frame 12.4 draws 12.
    size_t frame = static_cast<size_t>(std::lround(frame_));
    // Re-renders when the rounded frame or the pixel size changes; otherwise the cached image is
    // drawn again.
    if (!cached_ || cachedFrame_ != static_cast<double>(frame) || cached_->pixelWidth() != w ||
        cached_->pixelHeight() != h) {
        cached_ = animation_->render(frame, w, h, scale);
        cachedFrame_ = static_cast<double>(frame);
    }
    if (cached_) context.drawImage(*cached_, target);
}

}  // namespace kavri::platform
