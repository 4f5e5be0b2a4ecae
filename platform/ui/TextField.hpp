#pragma once

#include <memory>
#include <string>
#include <utility>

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

/// One line of editable text. Typing goes through insertText/deleteBackward/deleteForward/paste at
/// the caret, asks the delegate about each change with its UTF-16 range, and sends editingChanged;
/// the arrow, Home and End keys move the caret (moveCaret) and a tap puts it at the tapped
/// character. The caret stands and moves only between the characters a person sees (see
/// CaretStops), so that no key splits a letter from its accent or an emoji from its parts. Becoming
/// and resigning first responder sends editingDidBegin / editingDidEnd and shows and hides the
/// keyboard; a field taking the focus is scrolled into sight (ScrollView::scrollToShow). While
/// editing, a blinking caret in the tint colour marks the insertion point, and text longer than the
/// field slides sideways so that the caret stays in sight; otherwise its tail is truncated.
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

    /// Where typing goes: a UTF-16 offset into the text, between two characters a person sees.
    /// Editing starts with it after the last character; setText puts it there too.
    size_t caretPosition() const { return caret_.position(); }
    /// Typing: inserts `characters` at the caret when the delegate agrees, the caret after them
    /// (after the whole character they complete, such as an accent typed after its letter).
    void insertText(const std::string& characters);
    /// Backspace: removes what CaretStops::backspaceRange says before the caret (the character a
    /// person sees, or its last code point in scripts that delete so) when the delegate agrees.
    void deleteBackward();
    /// The Delete key: removes the character a person sees after the caret when the delegate
    /// agrees.
    void deleteForward();
    /// Pasting: inserts `text` at the caret as one change, each tab and line break (LF, CR, CR LF,
    /// the line and paragraph separators) as a space: the field holds one line.
    void paste(const std::string& text);
    /// The arrow, Home and End keys: moves the caret (the arrows over one character a person
    /// sees), asking the delegate nothing.
    void moveCaret(CaretMovement movement);
    /// The return key: asks the delegate and sends editingDidEndOnExit.
    void pressReturn();

    /// A tap starts editing.
    void handleTap(bool inside = true) override;
    /// A tap at `point` starts editing and puts the caret at the insertion point nearest to it.
    void handleTapAt(Point point) override;
    Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    /// The text as shown: the placeholder when empty, masked for secure entry.
    std::string visibleText() const override;

private:
    std::string placeholderText() const;
    bool shows(TextFieldViewMode mode) const;
    void replace(TextRange range, const std::string& replacement);
    /// Puts the caret at the caret stop at or before `utf16Offset`.
    void placeCaret(size_t utf16Offset);
    /// Puts the caret at `stop`, one of the text's caret stops already (CaretStops).
    void showCaretAt(size_t stop);
    /// The part of the bounds the text is drawn in: between the side views that show.
    Rect textArea() const;
    TextStyle textStyle() const;
    /// The text being edited laid out on one unbounded line.
    std::unique_ptr<TextLayout> wholeLine() const;
    /// The text being edited (not empty) as drawn: within the field when it fits (aligned there),
    /// else on one unbounded line slid left by `textOffset_`; and the top left it is drawn at.
    std::pair<std::unique_ptr<TextLayout>, Point> editedText() const;
    /// Slides the text just far enough to show the caret, and no further than its end needs.
    void keepCaretInSight();

    std::string text_;
    TextCaret caret_;
    /// How far the text is slid left while editing, in points.
    double textOffset_ = 0;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
};

}  // namespace kavri::platform
