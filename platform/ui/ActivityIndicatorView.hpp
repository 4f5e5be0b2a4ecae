#pragma once

#include "platform/ui/View.hpp"

namespace kavri::platform {

/// A spinner: drawn as a ring of spokes while animating; hidden when stopped if
/// hidesWhenStopped is on.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(const Rect& frame = {});

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped = true;
    Color color = Color::gray();

    Size intrinsicContentSize() const override { return {20, 20}; }
    void draw(GraphicsContext& context, const Rect& rect) override;

private:
    bool animating_ = false;
};

}  // namespace kavri::platform
