#pragma once

#include "platform/ui/View.hpp"

namespace kavri::platform {

/// A horizontal bar filled to its progress (0...1) over a track.
class ProgressView : public View {
public:
    explicit ProgressView(const Rect& frame = {});

    double progress() const { return progress_; }
    /// Clamps to 0...1 (a value that is not a number counts as 0).
    void setProgress(double progress, bool animated = false);
    std::optional<Color> progressTintColor;
    Color trackTintColor = Color::white(0.9);

    Size intrinsicContentSize() const override { return {kNoIntrinsicMetric, 4}; }
    void draw(GraphicsContext& context, const Rect& rect) override;

private:
    double progress_ = 0;
};

}  // namespace kavri::platform
