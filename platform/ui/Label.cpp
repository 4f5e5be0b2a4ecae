/*
 * Draws text in a view and measures it for layout. Setters that change the text's measured size
 * drop the one cached measurement and call contentChanged(); colour and alignment only redraw.
 * draw() lays the text out again at the bounds' width and centres it vertically.
 */
#include "platform/ui/Label.hpp"

#include "platform/ui/GraphicsContext.hpp"

namespace kavri::platform {

Label::Label(const Rect& frame) : View(frame) {
    isUserInteractionEnabled = false;
    isAccessibilityElement = true;
    accessibilityTraits = traitStaticText;
}

void Label::setText(const std::string& text) {
    setAttributedText(AttributedString(text));
}

void Label::setAttributedText(const AttributedString& text) {
    attributed_ = text;
    cache_.reset();
    contentChanged();
}

void Label::setFont(const Font& font) {
    style_.font = font;
    cache_.reset();
    contentChanged();
}

void Label::setTextColor(const Color& color) {
    style_.color = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    style_.alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // A negative line count becomes 0.
    style_.numberOfLines = std::max(0, lines);
    cache_.reset();
    contentChanged();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    style_.lineBreakMode = mode;
    cache_.reset();
    contentChanged();
}

Size Label::measure(double width) const {
    // Only the last width is remembered, so alternating widths measure each time.
    if (cache_ && cache_->first == width) return cache_->second;
    Size size = attributed_.string.empty() ? Size{0, 0} : TextLayout(attributed_, style_, width).size();
    cache_ = {width, size};
    return size;
}

Size Label::intrinsicContentSize() const {
    double width = 0;
    // A single-line label is measured at width 0; others at preferredMaxLayoutWidth, or at the
    // bounds' width when that is not set.
    if (style_.numberOfLines != 1) width = preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : bounds().width();
    return measure(width);
}

Size Label::sizeThatFits(Size size) const {
    return measure(style_.numberOfLines == 1 ? 0 : size.width);
}

void Label::draw(GraphicsContext& context, const Rect& rect) {
    if (attributed_.string.empty()) return;
    TextStyle style = style_;
    TextLayout layout(attributed_, style, rect.width());
    Size size = layout.size();
    // Centres vertically: text 20 high in bounds 50 high starts 15 below the top.
    double top = rect.y() + std::max(0.0, (rect.height() - size.height) / 2);
    // Text taller than the bounds is clipped to whole lines by the bounds, from the top.
    if (size.height > rect.height()) top = rect.y();
    layout.draw(context.cairo(), {rect.x(), top});
}

}  // namespace kavri::platform
