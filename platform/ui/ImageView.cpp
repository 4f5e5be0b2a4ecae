/*
 * Places an image in a view's bounds by content mode and steps through frame animations with a
 * repeating timer. startAnimating() schedules the timer, and advanceFrame() moves frameIndex_ on
 * each tick until the repeat count is used up. displayedImage() picks what draw() paints, and
 * draw() tints it when either the view's image or the shown frame is alwaysTemplate.
 */
#include "platform/ui/ImageView.hpp"

#include <algorithm>

#include "platform/ui/GraphicsContext.hpp"

namespace kavri::platform {

Rect imageRect(ContentMode mode, Size s, const Rect& b) {
    // An image with no positive size cannot be scaled, so it fills the bounds.
    if (s.width <= 0 || s.height <= 0) return b;
    switch (mode) {
        case ContentMode::scaleToFill: return b;
        case ContentMode::scaleAspectFit:
        case ContentMode::scaleAspectFill: {
            double sx = b.width() / s.width, sy = b.height() / s.height;
            // Fit takes the smaller factor so the whole image shows, fill the larger so the bounds
            // are covered: a 200x100 image in 100x100 bounds becomes 100x50 for fit and 200x100,
            // centred and overflowing, for fill.
            double k = mode == ContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            double w = s.width * k, h = s.height * k;
            return {b.midX() - w / 2, b.midY() - h / 2, w, h};
        }
        case ContentMode::center: return {b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height};
        case ContentMode::top: return {b.midX() - s.width / 2, b.minY(), s.width, s.height};
        case ContentMode::bottom: return {b.midX() - s.width / 2, b.maxY() - s.height, s.width, s.height};
        case ContentMode::left: return {b.minX(), b.midY() - s.height / 2, s.width, s.height};
        case ContentMode::right: return {b.maxX() - s.width, b.midY() - s.height / 2, s.width, s.height};
    }
    return b;
}

ImageView::ImageView(const Rect& frame) : View(frame) {
    isUserInteractionEnabled = false;
}

ImageView::ImageView(std::shared_ptr<Image> image) : ImageView(Rect{}) {
    // The view takes the image's size in points as its frame.
    if (image) setFrame({{0, 0}, image->size()});
    image_ = std::move(image);
}

ImageView::~ImageView() {
    if (timer_) timer_->invalidate();
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    contentChanged();
}

void ImageView::startAnimating() {
    if (timer_ || animationImages.empty()) return;
    frameIndex_ = 0;
    framesShown_ = 1;
    // Without a duration each frame lasts 1/30 s, so 12 frames make a 0.4 s cycle.
    double cycle = animationDuration > 0 ? animationDuration : animationImages.size() / 30.0;
    double perFrame = cycle / static_cast<double>(animationImages.size());
    // The timer holds only a weak reference, so a released view ends its timer on the next tick
    // instead of being kept alive.
    std::weak_ptr<View> weakSelf = weak_from_this();
    timer_ = Timer::scheduledTimer(seconds(perFrame), true, [weakSelf](Timer& timer) {
        auto self = std::static_pointer_cast<ImageView>(weakSelf.lock());
        if (!self) return timer.invalidate();
        self->advanceFrame();
    });
    setNeedsDisplay();
}

void ImageView::advanceFrame() {
    size_t count = animationImages.size();
    if (count == 0) return stopAnimating();
    // framesShown_ counts the frame shown at start, so with 4 frames and a repeat count of 2 the
    // animation stops on the tick after the 8th frame is shown.
    if (animationRepeatCount > 0 && framesShown_ >= count * static_cast<size_t>(animationRepeatCount)) {
        return stopAnimating();
    }
    frameIndex_ = (frameIndex_ + 1) % count;
    ++framesShown_;
    setNeedsDisplay();
}

void ImageView::stopAnimating() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    frameIndex_ = 0;
    setNeedsDisplay();
}

std::shared_ptr<Image> ImageView::displayedImage() const {
    // While animating the current frame wins; an index past a shortened animationImages falls
    // through to the image.
    if (timer_ && frameIndex_ < animationImages.size()) return animationImages[frameIndex_];
    if (image_ && !image_->images().empty()) return image_->images().front();
    return image_;
}

Size ImageView::intrinsicContentSize() const {
    if (!image_) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    return image_->size();
}

void ImageView::draw(GraphicsContext& context, const Rect& rect) {
    auto shown = displayedImage();
    if (!shown) return;
    bool templated = image_ && image_->renderingMode() == ImageRenderingMode::alwaysTemplate;
    if (!templated) templated = shown->renderingMode() == ImageRenderingMode::alwaysTemplate;
    context.save();
    if (clipsToBounds()) context.clip(BezierPath::rect(rect));
    context.drawImage(*shown, imageRect(contentMode, shown->size(), rect),
                      templated ? std::optional<Color>(tintColor()) : std::nullopt);
    context.restore();
}

}  // namespace kavri::platform
