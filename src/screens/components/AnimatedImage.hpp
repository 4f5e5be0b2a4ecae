#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.hpp"

namespace kavri {

class KavriGifLoader;

/// An image view that plays a list of frames: a frame sequence at a fixed pace, forwards and
/// backwards in turn or looping; a GIF asset at the GIF's own pace; or a cross-dissolve cycle.
/// Ticks, transitions and loader completions hold the view weakly, so a released view ends
/// every chain. Main queue only.
class AnimatedImage : public platform::ImageView {
public:
    using AnimationCallback = std::function<void(int64_t frameIndex)>;

    explicit AnimatedImage(const platform::Rect& frame = {});

    /// Seconds between two frames of the sequence.
    double delay = 0.2;
    /// True: forwards and backwards in turn; false: loops forwards.
    bool autoreverse = true;

    /// With `isGif`, starts the GIF of the first name (through `gifLoader` when given) and
    /// nothing else. Otherwise appends the bundle images of the names (missing ones skipped;
    /// with `colorize` as template images drawn in the tint) and, when there is at least one,
    /// shows the first and makes the sequence active without starting it: call animate().
    void setImages(const std::vector<std::string>& imageNames, bool colorize, bool isGif,
                   const std::shared_ptr<KavriGifLoader>& gifLoader = nullptr);
    /// Starts (or continues) the frame sequence: one chain of ticks per call.
    void animate();
    /// Starts the GIF animation of an asset; ignored while a GIF start is active.
    void startGifAnimaiton(const std::shared_ptr<KavriGifLoader>& gifLoader, const std::string& imageGifName,
                           AnimationCallback animationCallback);
    void stopCurrentGifAnimation();
    /// Cross-fades from each image to the next (0.4 s), pausing 1.0 s on each, until released.
    void animateWithAlphaContent();

    const std::vector<std::shared_ptr<platform::Image>>& frameImages() const { return images_; }
    int64_t currentFrameIndex() const { return current_; }
    bool isGifAnimating() const { return isGifAnimating_; }
    bool isImagesAnimating() const { return isImagesAnimating_; }
    double gifDuration() const { return gifDuration_; }

private:
    void tick();
    void showGifFrames(std::vector<std::shared_ptr<platform::Image>> frames, double durationMillis);
    void nextAnimation(int64_t index);

    std::vector<std::shared_ptr<platform::Image>> images_;
    int64_t current_ = 0;
    int64_t direction_ = 1;
    double gifDuration_ = 0;  // milliseconds
    AnimationCallback animationCallback_;
    bool isGifAnimating_ = false;
    bool isImagesAnimating_ = false;
};

}  // namespace kavri
