#include "platform/ui/TextView.hpp"

#include "platform/ui/Application.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/ScrollView.hpp"

namespace kavri::platform {

TextView::TextView(const Rect& frame) : View(frame) {
    isAccessibilityElement = true;
    accessibilityTraits = traitStaticText;
}

void TextView::setText(const std::string& text) {
    setAttributedText(AttributedString(text));
}

void TextView::setAttributedText(const AttributedString& text) {
    attributed_ = text;
    contentChanged();
}

TextStyle TextView::style() const {
    return {font, textColor, textAlignment, 0, LineBreakMode::byWordWrapping};
}

AttributedString TextView::displayed() const {
    AttributedString shown = attributed_;
    for (const auto& run : attributed_.runs) {
        if (run.attributes.link.empty()) continue;
        TextAttributes look = linkTextAttributes;
        look.link = run.attributes.link;
        shown.addAttributes(look, run.range);
    }
    return shown;
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (auto d = delegate.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!View::becomeFirstResponder()) return false;
    Application::shared().keyboardWillShow();
    ScrollView::scrollToShow(*this);
    caret_.restart(*this);
    if (auto d = delegate.lock()) d->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    View::resignFirstResponder();
    caret_.stop(*this);
    Application::shared().keyboardWillHide();
    if (auto d = delegate.lock()) d->textViewDidEndEditing(*this);
    return true;
}

void TextView::replace(TextRange range, const std::string& replacement) {
    if (auto d = delegate.lock(); d && !d->textViewShouldChangeText(*this, range, replacement)) return;
    // Typed text takes no attributes of its own.
    attributed_.string = replacingCharacters(attributed_.string, range, replacement);
    contentChanged();
    if (isFirstResponder()) caret_.restart(*this);
    if (auto d = delegate.lock()) d->textViewDidChange(*this);
}

void TextView::insertText(const std::string& characters) {
    if (!isEditable) return;
    replace({attributed_.length(), 0}, characters);
}

void TextView::deleteBackward() {
    if (!isEditable || attributed_.string.empty()) return;
    replace(lastCharacterRange(attributed_.string), "");
}

bool TextView::interactWithLink(size_t utf16Offset) {
    if (!isSelectable && !isEditable) return false;
    for (auto it = attributed_.runs.rbegin(); it != attributed_.runs.rend(); ++it) {
        const auto& run = *it;
        if (run.attributes.link.empty() || utf16Offset < run.range.location || utf16Offset >= run.range.end()) {
            continue;
        }
        auto d = delegate.lock();
        if (!d || d->textViewShouldInteractWithURL(*this, run.attributes.link, run.range)) {
            Application::shared().open(run.attributes.link);
        }
        return true;
    }
    return false;
}

void TextView::tapAt(Point point) {
    Rect b = insetRect(bounds(), textContainerInset);
    TextLayout layout(displayed(), style(), b.width());
    if (auto index = layout.characterIndexAt({point.x - b.x(), point.y - b.y()})) {
        if (interactWithLink(*index)) return;
    }
    if (isEditable) becomeFirstResponder();
}

Size TextView::intrinsicContentSize() const {
    if (isScrollEnabled) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    double width = bounds().width() - textContainerInset.left - textContainerInset.right;
    Size text = TextLayout(displayed(), style(), width).size();
    return {kNoIntrinsicMetric, text.height + textContainerInset.top + textContainerInset.bottom};
}

void TextView::draw(GraphicsContext& context, const Rect& rect) {
    if (attributed_.string.empty() && !caret_.isShown()) return;
    Rect b = insetRect(rect, textContainerInset);
    TextLayout layout(displayed(), style(), b.width());
    if (!attributed_.string.empty()) layout.draw(context.cairo(), b.origin);
    if (caret_.isShown()) caret_.draw(context, layout.caretRect(attributed_.length()), b.origin, b.maxX(), tintColor());
}

}  // namespace kavri::platform
