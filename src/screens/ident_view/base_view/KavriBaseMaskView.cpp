#include "screens/ident_view/base_view/KavriBaseMaskView.hpp"

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

#include "platform/dispatch/Mutex.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Screen.hpp"
#include "theme/helper/KavriImageDrawing.hpp"

namespace kavri {
namespace {

std::atomic<int> maskImagesDrawnSoFar{0};

}  // namespace

/// Mask images by geometry, the most recently used first, shared by the mask views alive at a
/// time and gone with the last of them. An overlay builds its new mask view before it lets the
/// old one go, so a switch keeps them. Each is a full-screen bitmap (about 11 MB at 375 × 812
/// points @3x), so only a few are kept: enough for the card and the face masks in both
/// highlight states.
class SharedMaskImages {
public:
    /// Everything a mask image is drawn from.
    struct Geometry {
        platform::Size size;
        double scale = 0;
        platform::BezierPath hole;
        double strokeWidth = 0;
        std::optional<platform::Color> strokeColor;
        platform::Color fillColor;
        bool operator==(const Geometry&) const = default;
    };

    /// The images of the mask views alive now; a new set when none is.
    static std::shared_ptr<SharedMaskImages> join() {
        static platform::Mutex mutex;
        static std::weak_ptr<SharedMaskImages> current;
        platform::MutexLock lock(mutex);
        auto images = current.lock();
        if (!images) current = images = std::make_shared<SharedMaskImages>();
        return images;
    }

    std::shared_ptr<platform::Image> image(const Geometry& geometry,
                                           const std::function<std::shared_ptr<platform::Image>()>& draw) {
        platform::MutexLock lock(mutex_);
        auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return entry.geometry == geometry; });
        if (found != entries_.end()) {
            std::rotate(entries_.begin(), found, found + 1);
            return entries_.front().image;
        }
        auto image = draw();
        ++maskImagesDrawnSoFar;
        if (entries_.size() == capacity) entries_.pop_back();
        entries_.insert(entries_.begin(), Entry{geometry, image});
        return image;
    }

private:
    struct Entry {
        Geometry geometry;
        std::shared_ptr<platform::Image> image;
    };
    static constexpr size_t capacity = 4;

    platform::Mutex mutex_;
    std::vector<Entry> entries_ GUARDED_BY(mutex_);
};

std::shared_ptr<SharedMaskImages> KavriBaseMaskView::joinSharedImages() {
    return SharedMaskImages::join();
}

std::shared_ptr<platform::Image> KavriBaseMaskView::createMaskImage(const std::optional<platform::Color>&) {
    return nullptr;
}

int KavriBaseMaskView::maskImagesDrawn() {
    return maskImagesDrawnSoFar;
}

std::shared_ptr<platform::Image> KavriBaseMaskView::drawMaskImage(const platform::BezierPath& hole, double strokeWidth,
                                                                  const std::optional<platform::Color>& strokeColor,
                                                                  const platform::Color& fillColor) const {
    const SharedMaskImages::Geometry geometry{
        bounds().size, platform::Screen::main().scale(), hole, strokeWidth, strokeColor, fillColor};
    return sharedImages_->image(geometry, [&] {
        return KavriImageDrawing::draw(geometry.size, geometry.scale, [&](platform::GraphicsContext& context) {
            if (strokeColor) {
                // The fill below darkens the outer half of the outline.
                context.setStrokeColor(*strokeColor);
                context.setLineWidth(strokeWidth);
                context.stroke(hole);
            }
            auto outside = platform::BezierPath::rect({0, 0, geometry.size.width, geometry.size.height});
            outside.append(hole);
            outside.usesEvenOddFillRule = true;
            context.setFillColor(fillColor);
            context.fill(outside);
        });
    });
}

std::shared_ptr<platform::Image> KavriBaseMaskView::chooseMashImage() {
    auto& cache = isHighlighted ? hightlightedMaskImage_ : defaultMaskImage_;
    const auto size = bounds().size;
    const auto hole = maskRect();
    const double scale = platform::Screen::main().scale();
    if (!cache.image || cache.size != size || cache.hole != hole || cache.scale != scale) {
        cache.image = createMaskImage(isHighlighted ? std::optional(highlightedStrokeColor) : std::nullopt);
        cache.size = size;
        cache.hole = hole;
        cache.scale = scale;
    }
    return cache.image;
}

void KavriBaseMaskView::draw(platform::GraphicsContext& context, const platform::Rect& rect) {
    platform::View::draw(context, rect);
    const auto image = chooseMashImage();
    if (!image || image->pixelWidth() == 0 || image->pixelHeight() == 0) return;
    context.drawImage(*image, {0, 0, bounds().width(), bounds().height()});
}

void KavriBaseMaskView::addViewAtRect(const std::shared_ptr<platform::View>& view, const platform::Rect& hole,
                                      double marginLeft, double marginTop, double marginRight, double marginBottom) {
    view->translatesAutoresizingMaskIntoConstraints = false;
    addSubview(view);
    platform::LayoutConstraint::activate({view->topAnchor().constraint(topAnchor(), hole.minY() + marginTop),
                                          view->centerXAnchor().constraint(centerXAnchor()),
                                          view->widthAnchor().constraint(hole.width() + (marginRight - marginLeft)),
                                          view->heightAnchor().constraint(hole.height() + (marginBottom - marginTop))});
}

void KavriBaseMaskView::addViewAtMaskShape(const std::shared_ptr<platform::View>& view, double marginLeft,
                                           double marginTop, double marginRight, double marginBottom) {
    addViewAtRect(view, maskRect(), marginLeft, marginTop, marginRight, marginBottom);
}

void KavriBaseMaskView::addView(const std::shared_ptr<platform::View>& view, const platform::Rect& frame) {
    view->translatesAutoresizingMaskIntoConstraints = false;
    addSubview(view);
    platform::LayoutConstraint::activate({view->topAnchor().constraint(topAnchor(), frame.minY()),
                                          view->leadingAnchor().constraint(leadingAnchor(), frame.minX()),
                                          view->widthAnchor().constraint(frame.width()),
                                          view->heightAnchor().constraint(frame.height())});
}

}  // namespace kavri
