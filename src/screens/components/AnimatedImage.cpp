/*
 * Animates an image view in three ways that share the frame list and the current index. A frame
 * sequence set by setImages() is stepped by tick() every delay seconds, either bouncing or
 * looping. A GIF is loaded through the loader or from a bundle data asset, and showGifFrames()
 * turns it into the same tick chain at the GIF's pace. A cross-dissolve cycle is driven by
 * nextAnimation(). Each scheduled step holds the view weakly and stops when it is gone. Clearing
 * isImagesAnimating_ makes the next animate() blank the image and end the chain.
 */
#include "screens/components/AnimatedImage.hpp"

#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "theme/KavriGifLoader.hpp"
#include "theme/extension/UIImageGifExtension.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

AnimatedImage::AnimatedImage(const platform::Rect& frame) : platform::ImageView(frame) {}

void AnimatedImage::setImages(const std::vector<std::string>& imageNames, bool colorize, bool isGif,
                              const std::shared_ptr<KavriGifLoader>& gifLoader) {
    if (isGif) {
        // In GIF mode only the first name is used, colorize is ignored and the frame callback does
        // nothing.
        if (!imageNames.empty()) startGifAnimaiton(gifLoader, imageNames.front(), [](int64_t) {});
        return;
    }
    // Images are appended to any already held, so a second call extends the sequence rather than
    // replacing it.
    for (const auto& name : imageNames) {
        auto image = KavriBundleHelper::shared().image(name);
        if (!image) continue;
        images_.push_back(colorize ? image->withRenderingMode(platform::ImageRenderingMode::alwaysTemplate) : image);
    }
    if (images_.empty()) return;
    setImage(images_.front());
    current_ = 0;
    direction_ = 1;
    // The sequence is only marked active here; the ticks start with the caller's animate().
    isImagesAnimating_ = true;
}

void AnimatedImage::animate() {
    // An inactive sequence clears the shown image and schedules nothing, which is how
    // stopCurrentGifAnimation() ends a running chain.
    if (!isImagesAnimating_) {
        setImage(nullptr);
        return;
    }
    // With fewer than two frames there is nothing to step through, so no tick is scheduled.
    if (images_.size() < 2) return;
    std::weak_ptr<View> weak = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(platform::seconds(delay), [weak] {
        if (auto view = std::static_pointer_cast<AnimatedImage>(weak.lock())) view->tick();
    });
}

void AnimatedImage::tick() {
    const auto count = static_cast<int64_t>(images_.size());
    if (count == 0) return;
    current_ += direction_;
    if (autoreverse) {
        // With 3 frames, the index runs 0, 1, 2. The step to 3 turns back to 1 with direction -1,
        // then goes to 0. The step to -1 turns back to 1 going forwards again, giving 0 1 2 1 0 1
        // 2.
        if (direction_ > 0 && current_ >= count) {
            current_ = count - 2;
            direction_ = -1;
        } else if (direction_ < 0 && current_ < 0) {
            current_ = 1;
            direction_ = 1;
        }
    } else if (current_ >= count || current_ < 0) {
        // Also brings back a sequence that ran backwards when autoreverse was turned off.
        current_ = 0;
        direction_ = 1;
    }
    if (current_ < 0 || current_ >= count) current_ = 0;  // a lone frame stays where it is
    setImage(images_[static_cast<size_t>(current_)]);
    // The callback receives the index just shown.
    if (animationCallback_) animationCallback_(current_);
    setNeedsDisplay();
    // Each tick schedules the next one, so one animate() call keeps a single chain going.
    animate();
}

void AnimatedImage::startGifAnimaiton(const std::shared_ptr<KavriGifLoader>& gifLoader, const std::string& imageGifName,
                                      AnimationCallback animationCallback) {
    // A GIF start already under way makes further starts no-ops until stopCurrentGifAnimation().
    if (isGifAnimating_) return;
    isGifAnimating_ = true;
    animationCallback_ = std::move(animationCallback);
    if (gifLoader) {
        std::weak_ptr<View> weak = weak_from_this();
        gifLoader->loadGifAssetFile(imageGifName, [weak](std::optional<DecodedGif> decoded) {
            if (!decoded || weak.expired()) return;
            // The loader may answer on a background thread; views are touched on the main queue.
            platform::DispatchQueue::main().async([weak, decoded = std::move(*decoded)]() mutable {
                if (auto view = std::static_pointer_cast<AnimatedImage>(weak.lock())) {
                    view->showGifFrames(std::move(decoded.images), static_cast<double>(decoded.duration));
                }
            });
        });
        return;
    }
    // Without a loader, the GIF is read and decoded synchronously from the bundle's data asset.
    auto bytes = KavriBundleHelper::shared().bundle.dataAsset(imageGifName);
    if (!bytes) return;
    auto decoded = UIImageGifExtension::loadGifInfo(*bytes);
    if (!decoded) return;
    showGifFrames(std::move(decoded->images), static_cast<double>(decoded->duration));
}

void AnimatedImage::showGifFrames(std::vector<std::shared_ptr<platform::Image>> frames, double durationMillis) {
    images_ = std::move(frames);
    gifDuration_ = durationMillis;
    // With no frames, animate() either blanks the image (sequence inactive) or does nothing (fewer
    // than two frames).
    if (images_.empty()) {
        animate();
        return;
    }
    isImagesAnimating_ = true;
    if (animationCallback_) animationCallback_(0);
    setImage(images_.front());
    // The GIF's total milliseconds are spread evenly over the frames; for example, 1200 ms over 12
    // frames gives a delay of 0.1 s.
    delay = gifDuration_ / static_cast<double>(images_.size()) / 1000.0;
    animate();
}

void AnimatedImage::stopCurrentGifAnimation() {
    isGifAnimating_ = false;
    isImagesAnimating_ = false;
}

void AnimatedImage::animateWithAlphaContent() {
    // Starting at -1 makes the first transition show frame 0.
    nextAnimation(-1);
}

void AnimatedImage::nextAnimation(int64_t index) {
    // A cycle needs at least two images.
    if (images_.size() < 2) return;
    const auto count = static_cast<int64_t>(images_.size());
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        0.4, 0, platform::AnimationCurve::easeInOut,
        [weak, index, count] {
            if (auto view = std::static_pointer_cast<AnimatedImage>(weak.lock())) {
                // The shown frame wraps with the modulo; with 3 images, indexes -1, 0, 1 and 2
                // show frames 0, 1, 2 and 0.
                view->setImage(view->images_[static_cast<size_t>((index + 1) % count)]);
            }
        },
        [weak, index](bool) {
            // A released view ends the cycle; otherwise the next transition is queued after a
            // one-second pause.
            if (weak.expired()) return;
            platform::DispatchQueue::main().asyncAfter(platform::seconds(1.0), [weak, index] {
                if (auto view = std::static_pointer_cast<AnimatedImage>(weak.lock())) view->nextAnimation(index + 1);
            });
        });
}

}  // namespace kavri
