#include "platform/ui/TextField.hpp"

#include "platform/ui/Application.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/ScrollView.hpp"

namespace kavri::platform {

TextField::TextField(const Rect& frame) : Control(frame) {
    isAccessibilityElement = true;
    contentMode = ContentMode::left;
}

void TextField::setText(const std::string& text) {
    text_ = text;
    contentChanged();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::never: return false;
        case TextFieldViewMode::always: return true;
        case TextFieldViewMode::whileEditing: return isEditing();
        case TextFieldViewMode::unlessEditing: return !isEditing();
    }
    return false;
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (auto d = delegate.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Control::becomeFirstResponder()) return false;
    Application::shared().keyboardWillShow();
    ScrollView::scrollToShow(*this);
    if (auto d = delegate.lock()) d->textFieldDidBeginEditing(*this);
    sendActions(editingDidBegin);
    caret_.restart(*this);
    setNeedsLayout();
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate.lock(); d && !d->textFieldShouldEndEditing(*this)) return false;
    Control::resignFirstResponder();
    caret_.stop(*this);
    Application::shared().keyboardWillHide();
    if (auto d = delegate.lock()) d->textFieldDidEndEditing(*this);
    sendActions(editingDidEnd);
    setNeedsLayout();
    return true;
}

void TextField::replace(TextRange range, const std::string& replacement) {
    if (auto d = delegate.lock(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement)) return;
    text_ = replacingCharacters(text_, range, replacement);
    contentChanged();
    if (isEditing()) caret_.restart(*this);
    sendActions(editingChanged);
}

void TextField::insertText(const std::string& characters) {
    if (!isEnabled()) return;
    replace({utf16Length(text_), 0}, characters);
}

void TextField::deleteBackward() {
    if (!isEnabled() || text_.empty()) return;
    replace(lastCharacterRange(text_), "");
}

void TextField::pressReturn() {
    if (auto d = delegate.lock()) d->textFieldShouldReturn(*this);
    sendActions(editingDidEndOnExit);
}

void TextField::handleTap(bool inside) {
    if (!isEnabled()) return;
    Control::handleTap(inside);
    if (inside) becomeFirstResponder();
}

std::string TextField::visibleText() const {
    if (text_.empty()) return placeholderText();
    return isSecureTextEntry ? std::string(utf16Length(text_), '*') : text_;
}

std::string TextField::placeholderText() const {
    return attributedPlaceholder ? attributedPlaceholder->string : placeholder;
}

Size TextField::intrinsicContentSize() const {
    TextStyle style{font, textColor, textAlignment, 1, LineBreakMode::byTruncatingTail};
    std::string shown = text_.empty() ? placeholderText() : text_;
    Size size = TextLayout(AttributedString(shown.empty() ? " " : shown), style, 0).size();
    if (leftView_ && shows(leftViewMode)) size.width += leftView_->frame().width();
    if (rightView_ && shows(rightViewMode)) size.width += rightView_->frame().width();
    return size;
}

void TextField::layoutSubviews() {
    Rect b = bounds();
    if (leftView_) {
        leftView_->setHidden(!shows(leftViewMode));
        Rect f = leftView_->frame();
        leftView_->setFrame({0, b.midY() - f.height() / 2, f.width(), f.height()});
    }
    if (rightView_) {
        rightView_->setHidden(!shows(rightViewMode));
        Rect f = rightView_->frame();
        rightView_->setFrame({b.width() - f.width(), b.midY() - f.height() / 2, f.width(), f.height()});
    }
}

void TextField::draw(GraphicsContext& context, const Rect& rect) {
    double left = leftView_ && shows(leftViewMode) ? leftView_->frame().maxX() : 0;
    double right = rightView_ && shows(rightViewMode) ? rect.width() - rightView_->frame().minX() : 0;
    Rect textRect{rect.x() + left, rect.y(), rect.width() - left - right, rect.height()};
    if (textRect.width() <= 0) return;
    TextStyle style{font, textColor, textAlignment, 1, LineBreakMode::byTruncatingTail};
    AttributedString shown;
    if (!text_.empty()) {
        shown = AttributedString(visibleText());
    } else if (attributedPlaceholder) {
        shown = *attributedPlaceholder;
    } else {
        shown = AttributedString(placeholder);
        style.color = Color::white(0.7);
    }
    // While editing, text longer than the field slides left, so that its end, where the typing
    // goes, stays in sight beside the caret; otherwise its tail is truncated.
    std::unique_ptr<TextLayout> layout;
    double x = textRect.x();
    if (isEditing() && !text_.empty()) {
        auto whole = std::make_unique<TextLayout>(shown, style, 0);
        const double overflow = whole->size().width + TextCaret::kWidth - textRect.width();
        if (overflow > 0) {
            layout = std::move(whole);
            x -= overflow;
        }
    }
    if (!layout) layout = std::make_unique<TextLayout>(shown, style, textRect.width());
    const double y = textRect.midY() - layout->size().height / 2;
    if (!shown.string.empty()) {
        context.save();
        context.clip(BezierPath::rect(textRect));
        layout->draw(context.cairo(), {x, y});
        context.restore();
    }
    if (!caret_.isShown()) return;
    if (!text_.empty()) {
        caret_.draw(context, layout->caretRect(shown.length()), {x, y}, textRect.maxX(), tintColor());
        return;
    }
    // Before any text the caret stands where the first character will, not after the placeholder.
    TextLayout nothing(AttributedString(""), style, textRect.width());
    caret_.draw(context, nothing.caretRect(0), {x, textRect.midY() - nothing.size().height / 2}, textRect.maxX(),
                tintColor());
}

}  // namespace kavri::platform
