#pragma once

#include <memory>
#include <vector>

#include "platform/ui/View.hpp"

namespace kavri::platform {

enum class StackAlignment { fill, leading, center, trailing };
enum class StackDistribution { fill, fillEqually, equalSpacing };

/// Lines up its arranged subviews along an axis with spacing; hidden ones take no room. Along
/// the axis each takes its intrinsic size (fill gives the room left to the last), or an equal
/// share (fillEqually); across the axis they fill or are aligned at their intrinsic size. Its
/// own intrinsic size is that of its content.
class StackView : public View {
public:
    explicit StackView(const Rect& frame = {});
    explicit StackView(const std::vector<std::shared_ptr<View>>& arranged);

    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
    void addArrangedSubview(const std::shared_ptr<View>& view);
    void insertArrangedSubview(const std::shared_ptr<View>& view, size_t index);
    /// Stops arranging the view; it stays a subview, as with the platform's stack views.
    void removeArrangedSubview(const std::shared_ptr<View>& view);

    LayoutAxis axis = LayoutAxis::horizontal;
    double spacing = 0;
    StackAlignment alignment = StackAlignment::fill;
    StackDistribution distribution = StackDistribution::fill;

    Size intrinsicContentSize() const override;
    void layoutSubviews() override;

private:
    std::vector<View*> visible() const;
    static Size naturalSize(const View& view);

    std::vector<std::shared_ptr<View>> arranged_;
};

}  // namespace kavri::platform
