#pragma once

#include <memory>
#include <vector>

#include "platform/dispatch/Timer.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/View.hpp"

namespace kavri::platform {

/// Shows an image by its content mode; a template image (or an animated image's frames) draws
/// in the view's tint colour. Frame animations step through animationImages on the main run
/// loop's timer: animationDuration seconds per cycle (1/30 s per frame when 0), repeated
/// animationRepeatCount times (0: until stopped).
class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    explicit ImageView(std::shared_ptr<Image> image);
    ~ImageView() override;

    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);

    std::vector<std::shared_ptr<Image>> animationImages;
    double animationDuration = 0;
    int animationRepeatCount = 0;
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    /// The frame shown while animating (index into animationImages).
    size_t currentAnimationFrame() const { return frameIndex_; }

    /// The bitmap drawn now: the current animation frame, else the image (an animated image's first frame).
    std::shared_ptr<Image> displayedImage() const;

    Size intrinsicContentSize() const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

private:
    void advanceFrame();

    std::shared_ptr<Image> image_;
    std::shared_ptr<Timer> timer_;
    size_t frameIndex_ = 0;
    size_t framesShown_ = 0;
};

/// Where an image of `imageSize` lands in `bounds` under a content mode.
Rect imageRect(ContentMode mode, Size imageSize, const Rect& bounds);

}  // namespace kavri::platform
