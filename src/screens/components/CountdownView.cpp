/*
 * Draws a circular countdown: a filled disc, an arc for the remaining share of maxValue, and the
 * current value as a bold centred number. Every setter stores its value and calls update(), which
 * throws away the previous layers and label and rebuilds them from the current frame width. A
 * width that halves to a non-finite or out-of-range value leaves the view empty.
 */
#include "screens/components/CountdownView.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "theme/KavriFontAssets.hpp"

namespace kavri {

namespace {

/// Half a width as whole points; a width that gives no finite half of 64 bits draws nothing.
std::optional<int64_t> halfWidth(double width) {
    // The half is truncated toward zero; for example, a width of 101 gives a radius of 50.
    const double half = std::trunc(width / 2);
    // 9.2e18 keeps the value inside the int64_t range before the cast; NaN and infinities also
    // give no half.
    if (!std::isfinite(half) || std::fabs(half) >= 9.2e18) return std::nullopt;
    return static_cast<int64_t>(half);
}

}  // namespace

CountdownView::CountdownView(const platform::Rect& frame) : platform::View(frame) {
    setBackgroundColor(platform::Color::clear());
    // The view draws once at construction, with the default colours and values.
    update();
}

void CountdownView::setBackColor(const platform::Color& color) {
    backColor_ = color;
    update();
}

void CountdownView::setForeColor(const platform::Color& color) {
    foreColor_ = color;
    update();
}

void CountdownView::setMaxValue(int64_t value) {
    maxValue_ = value;
    update();
}

void CountdownView::setCurrentValue(int64_t value) {
    currentValue_ = value;
    update();
}

float CountdownView::percentage() const {
    // Zero for a zero maximum or a value outside 0...max; for example, 3 of 10 gives 0.3.
    if (maxValue_ == 0 || currentValue_ < 0 || currentValue_ > maxValue_) return 0;
    return static_cast<float>(currentValue_) / static_cast<float>(maxValue_);
}

void CountdownView::update() {
    // Old layers and the label are removed first, so repeated updates never stack drawings.
    if (layerBackground_) layerBackground_->removeFromSuperlayer();
    if (layerForeground_) layerForeground_->removeFromSuperlayer();
    if (label_) label_->removeFromSuperview();
    layerBackground_ = nullptr;
    layerForeground_ = nullptr;
    label_ = nullptr;

    const auto size = frame().size;
    auto half = halfWidth(size.width);
    // With no usable half width, the view stays empty of layers and label.
    if (!half) return;
    const double radius = static_cast<double>(*half);
    // The centre and radius come from the width only, so the circle fits a square frame; the
    // height is used only for the label's frame.
    const platform::Point center{radius, radius};
    constexpr double pi = std::numbers::pi;

    layerBackground_ = std::make_shared<platform::ShapeLayer>();
    layerBackground_->path = platform::BezierPath::arc(center, radius, 0, 2 * pi, true);
    layerBackground_->fillColor = backColor_;
    layerBackground_->strokeColor = platform::Color::clear();
    layerBackground_->lineWidth = 0;
    layer()->addSublayer(layerBackground_);

    // Equal values, including 0 of 0, draw the full ring.
    if (maxValue_ == currentValue_) {
        startAngle_ = 0;
        endAngle_ = 2 * pi;
    } else {
        const double share = 2 * pi * static_cast<double>(percentage());
        // For example, a share of 0.25 gives 2π·0.25 = π/2, so the start angle is 2π − π/2 − π/2 =
        // π and the end angle is −π/2.
        startAngle_ = 2 * pi - share - pi / 2;
        endAngle_ = -pi / 2;
    }
    layerForeground_ = std::make_shared<platform::ShapeLayer>();
    // A 4-point stroke centred 2 points inside the radius spans from radius−4 to the radius, so
    // the ring stays within the disc's edge.
    layerForeground_->path = platform::BezierPath::arc(center, radius - 2, startAngle_, endAngle_, true);
    layerForeground_->fillColor = platform::Color::clear();
    layerForeground_->strokeColor = foreColor_;
    layerForeground_->lineWidth = 4;
    layer()->addSublayer(layerForeground_);

    label_ = std::make_shared<platform::Label>(platform::Rect{0, 0, size.width, size.height});
    label_->setTextColor(foreColor_);
    label_->setTextAlignment(platform::TextAlignment::center);
    label_->setFont(FontFaces::toFont(FontFace::Bold, 28));
    // The label shows currentValue_ as it is, even when it lies outside the range that
    // percentage() accepts.
    label_->setText(std::to_string(currentValue_));
    addSubview(label_);
}

}  // namespace kavri
