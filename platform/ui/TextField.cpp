#include "platform/ui/TextField.hpp"

#include "platform/ui/Application.hpp"
#include "platform/ui/GraphicsContext.hpp"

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
    if (auto d = delegate.lock()) d->textFieldDidBeginEditing(*this);
    sendActions(editingDidBegin);
    setNeedsLayout();
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate.lock(); d && !d->textFieldShouldEndEditing(*this)) return false;
    Control::resignFirstResponder();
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
    if (shown.string.empty() || textRect.width() <= 0) return;
    TextLayout layout(shown, style, textRect.width());
    layout.draw(context.cairo(), {textRect.x(), textRect.midY() - layout.size().height / 2});
}

}  // namespace kavri::platform
