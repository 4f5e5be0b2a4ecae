/*
 * Builds a search entry from an icon, a text field and a one-point underline, laid out once from
 * the initial bounds. FieldDelegate relays the text field's editing events to the search field.
 * Starting an edit makes it active, ending one returns it to normal unless it is disabled, and
 * each accepted change reports the whole new text to the listener in delegate. setStyle recolours
 * the icon and underline and moves the text field in or out of first responder to match the state.
 */
#include "screens/components/KavriSearchField.hpp"

#include "platform/ui/AttributedString.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/UIImageViewExtension.hpp"

namespace kavri {

using Role = KavriStyle::Color;

/// The text field's delegate: the field holds it weakly, the search field owns it and outlives
/// the text field it serves.
class KavriSearchField::FieldDelegate : public platform::TextFieldDelegate {
public:
    explicit FieldDelegate(KavriSearchField& owner) : owner_(owner) {}
    void textFieldDidBeginEditing(platform::TextField&) override { owner_.editingBegan(); }
    void textFieldDidEndEditing(platform::TextField&) override { owner_.editingEnded(); }
    bool textFieldShouldChangeCharacters(platform::TextField&, platform::TextRange range,
                                         const std::string& replacement) override {
        return owner_.shouldChangeCharacters(range, replacement);
    }

private:
    KavriSearchField& owner_;
};

KavriSearchField::KavriSearchField(const platform::Rect& frame) : platform::View(frame) {
    configure();
}

void KavriSearchField::configure() {
    const auto bounds = this->bounds();
    const double width = bounds.width(), height = bounds.height();
    // Example: bounds of 300 by 44 give the icon x 270 and y 12, the text field x 10 and width
    // 260, and the underline y 43 and width 300.
    icon_ = std::make_shared<platform::ImageView>(platform::Rect{
        width - iconRightMargin - iconSize.width, (height - iconSize.height) / 2, iconSize.width, iconSize.height});
    icon_->autoresizingMask = platform::flexibleLeftMargin | platform::flexibleTopMargin;
    addSubview(icon_);

    textField_ = std::make_shared<platform::TextField>(
        platform::Rect{textFieldMargin, 0, icon_->frame().x() - textFieldMargin, height});
    textField_->font = FontFaces::toFont(FontFace::Regular, 14);
    textField_->textColor = KavriStyle::color(Role::Text);
    textField_->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;
    fieldDelegate_ = std::make_shared<FieldDelegate>(*this);
    textField_->delegate = fieldDelegate_;
    addSubview(textField_);

    bottomLine_ =
        std::make_shared<platform::View>(platform::Rect{0, height - bottomLineHeight, width, bottomLineHeight});
    bottomLine_->autoresizingMask = platform::flexibleTopMargin | platform::flexibleWidth;
    addSubview(bottomLine_);

    setStyle(state_);
}

void KavriSearchField::setState(State state) {
    state_ = state;
    setStyle(state_);
}

void KavriSearchField::setStyle(State state) {
    const auto role = state == State::active ? Role::Primary : state == State::disabled ? Role::Gray3 : Role::Gray2;
    UIImageViewExtension::loadStyledImage(*icon_, iconName, role);
    bottomLine_->setBackgroundColor(KavriStyle::color(role));
    // The first-responder checks stop re-entry. Becoming first responder can report that editing
    // began, which calls setState(active) again, and by then the field is already first responder.
    if (state == State::active) {
        if (!textField_->isFirstResponder()) textField_->becomeFirstResponder();
    } else if (textField_->isFirstResponder()) {
        textField_->resignFirstResponder();
    }
    textField_->isUserInteractionEnabled = state != State::disabled;
}

void KavriSearchField::editingBegan() {
    setState(State::active);
}

void KavriSearchField::editingEnded() {
    // setState(disabled) stores the state before resigning, so an end of editing reported from
    // that resign leaves the state disabled.
    if (state_ == State::disabled) return;
    setState(State::normal);
}

bool KavriSearchField::shouldChangeCharacters(platform::TextRange range, const std::string& replacement) {
    const auto& current = textField_->text();
    // A range that ends past the current UTF-16 length is rejected. Example: with text "ab", a
    // range at 1 of length 1 and replacement "x" reports "ax" before the field itself applies the
    // change.
    if (range.end() > platform::utf16Length(current)) return false;
    const auto newText = platform::replacingCharacters(current, range, replacement);
    if (auto listener = delegate.lock()) listener->searchTextDidChange(newText);
    return true;
}

std::string KavriSearchField::text() const {
    return textField_->text();
}

void KavriSearchField::setText(const std::string& text) {
    textField_->setText(text);
}

std::string KavriSearchField::placeholder() const {
    return textField_->placeholder;
}

void KavriSearchField::setPlaceholder(const std::string& placeholder) {
    textField_->placeholder = placeholder;
}

}  // namespace kavri
