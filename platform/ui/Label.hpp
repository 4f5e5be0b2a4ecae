#pragma once

#include <optional>

#include "platform/ui/AttributedString.hpp"
#include "platform/ui/TextLayout.hpp"
#include "platform/ui/View.hpp"

namespace kavri::platform {

/// Read-only text. Its intrinsic size is the measured text; with more than one line allowed
/// the text wraps at preferredMaxLayoutWidth or, without one, at the width layout gives it.
/// The text is centred vertically in the bounds.
class Label : public View {
public:
    explicit Label(const Rect& frame = {});

    const std::string& text() const { return attributed_.string; }
    void setText(const std::string& text);
    /// Setting attributed text replaces the plain text; the label's font and colour remain the
    /// defaults for characters without their own.
    const AttributedString& attributedText() const { return attributed_; }
    void setAttributedText(const AttributedString& text);

    const Font& font() const { return style_.font; }
    void setFont(const Font& font);
    const Color& textColor() const { return style_.color; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return style_.alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return style_.numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return style_.lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    double preferredMaxLayoutWidth = 0;
    const TextStyle& textStyle() const { return style_; }

    Size intrinsicContentSize() const override;
    bool intrinsicHeightDependsOnWidth() const override { return style_.numberOfLines != 1; }
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    std::string visibleText() const override { return attributed_.string; }

private:
    Size measure(double width) const;

    AttributedString attributed_;
    TextStyle style_;
    mutable std::optional<std::pair<double, Size>> cache_;  // width -> measured size
};

}  // namespace kavri::platform
