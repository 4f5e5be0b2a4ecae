#pragma once

#include <memory>
#include <string>

#include "platform/ui/AttributedString.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/TextCaret.hpp"
#include "platform/ui/TextInputTraits.hpp"
#include "platform/ui/TextLayout.hpp"

namespace kavri::platform {

class TextField;

/// What a text field asks and tells its delegate. Ranges count UTF-16 code units.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldChangeCharacters(TextField&, TextRange, const std::string&) { return true; }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextFieldViewMode { never, whileEditing, unlessEditing, always };

/// One line of editable text. Typing goes through insertText/deleteBackward at the end of the
/// text (the caret of a person typing), asks the delegate about each change with its UTF-16
/// range, and sends editingChanged; becoming and resigning first responder sends
/// editingDidBegin / editingDidEnd and shows and hides the keyboard; a field taking the focus is
/// scrolled into sight (ScrollView::scrollToShow). While editing, a blinking
/// caret in the tint colour marks the end of the text, and text longer than the field slides
/// left so that its end stays in sight.
class TextField : public Control {
public:
    explicit TextField(const Rect& frame = {});

    const std::string& text() const { return text_; }
    /// Sets the text without asking the delegate or sending events, as code does.
    void setText(const std::string& text);
    std::string placeholder;
    std::optional<AttributedString> attributedPlaceholder;
    Font font = Font::systemFont(17);
    Color textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::natural;
    bool isSecureTextEntry = false;
    KeyboardType keyboardType = KeyboardType::defaultType;
    ReturnKeyType returnKeyType = ReturnKeyType::defaultKey;
    std::weak_ptr<TextFieldDelegate> delegate;

    std::shared_ptr<View> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    std::shared_ptr<View> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode = TextFieldViewMode::never;
    TextFieldViewMode rightViewMode = TextFieldViewMode::never;

    bool isEditing() const { return isFirstResponder(); }
    /// Whether the blinking caret is in its shown half now.
    bool isCaretShown() const { return caret_.isShown(); }
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    /// Typing: replaces nothing, appends `characters` when the delegate agrees.
    void insertText(const std::string& characters);
    /// Backspace: removes the last character (a whole UTF-16 surrogate pair) when the delegate agrees.
    void deleteBackward();
    /// The return key: asks the delegate and sends editingDidEndOnExit.
    void pressReturn();

    /// A tap starts editing.
    void handleTap(bool inside = true) override;
    Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    /// The text as shown: the placeholder when empty, masked for secure entry.
    std::string visibleText() const override;

private:
    std::string placeholderText() const;
    bool shows(TextFieldViewMode mode) const;
    void replace(TextRange range, const std::string& replacement);

    std::string text_;
    TextCaret caret_;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
};

}  // namespace kavri::platform
