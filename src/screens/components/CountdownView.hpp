#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Label.hpp"
#include "platform/ui/ShapeLayer.hpp"
#include "platform/ui/View.hpp"

namespace kavri {

/// A filled disc with a ring showing the remaining share of a countdown (ending at the top,
/// clockwise) and the remaining count in its middle. Drawn from the width it has when drawn:
/// the radius is half the width, truncated to whole points. Main queue only.
class CountdownView : public platform::View {
public:
    explicit CountdownView(const platform::Rect& frame = {});

    /// Each change redraws the view.
    void setBackColor(const platform::Color& color);
    void setForeColor(const platform::Color& color);
    void setMaxValue(int64_t value);
    void setCurrentValue(int64_t value);

    const std::shared_ptr<platform::ShapeLayer>& layerBackground() const { return layerBackground_; }
    const std::shared_ptr<platform::ShapeLayer>& layerForeground() const { return layerForeground_; }
    const std::shared_ptr<platform::Label>& label() const { return label_; }
    /// The angles of the ring's arc, in radians (0 right, -pi/2 up).
    double ringStartAngle() const { return startAngle_; }
    double ringEndAngle() const { return endAngle_; }

private:
    void update();
    float percentage() const;

    platform::Color backColor_ = platform::Color::rgba(1.0, 0.5, 0.0);  // the platform's orange
    platform::Color foreColor_ = platform::Color::whiteColor();
    int64_t maxValue_ = 30;
    int64_t currentValue_ = 30;
    std::shared_ptr<platform::ShapeLayer> layerBackground_;
    std::shared_ptr<platform::ShapeLayer> layerForeground_;
    std::shared_ptr<platform::Label> label_;
    double startAngle_ = 0;
    double endAngle_ = 0;
};

}  // namespace kavri
