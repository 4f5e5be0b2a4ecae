#pragma once

#include <memory>
#include <string>

#include "platform/ui/AttributedString.hpp"
#include "platform/ui/TextCaret.hpp"
#include "platform/ui/TextInputTraits.hpp"
#include "platform/ui/TextLayout.hpp"
#include "platform/ui/View.hpp"

namespace kavri::platform {

class TextView;

/// What a text view asks and tells its delegate. Ranges count UTF-16 code units.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool textViewShouldChangeText(TextView&, TextRange, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) {}
    /// A tap on a link; returning true lets the application open the URL.
    virtual bool textViewShouldInteractWithURL(TextView&, const std::string&, TextRange) { return true; }
};

/// Multi-line text, editable or not, with links: runs with a link attribute draw with
/// linkTextAttributes and report taps to the delegate. Taking the focus, it is scrolled into
/// sight (ScrollView::scrollToShow); while editing, a blinking caret in the tint colour marks
/// where typing goes (after the last character when editing begins; a tap puts it at the tapped
/// character, the arrow, Home and End keys move it; it stands only between the characters a person
/// sees, CR LF being one: see CaretStops), and text taller than the view scrolls
/// (when scrolling is enabled) so that the caret's line stays in sight; the text is drawn within
/// the bounds.
class TextView : public View {
public:
    explicit TextView(const Rect& frame = {});

    const std::string& text() const { return attributed_.string; }
    void setText(const std::string& text);
    const AttributedString& attributedText() const { return attributed_; }
    void setAttributedText(const AttributedString& text);
    Font font = Font::systemFont(17);
    Color textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::natural;
    /// Attributes that link runs are drawn with (colour, underline).
    TextAttributes linkTextAttributes{std::nullopt, Color::rgba(0, 122.0 / 255, 1), false, {}};
    EdgeInsets textContainerInset{8, 0, 8, 0};
    bool isEditable = true;
    bool isSelectable = true;
    bool isScrollEnabled = true;
    /// The label of the return key while this view is edited; a return typed still becomes a
    /// line break.
    ReturnKeyType returnKeyType = ReturnKeyType::defaultKey;
    std::weak_ptr<TextViewDelegate> delegate;

    bool canBecomeFirstResponder() const override { return isEditable; }
    /// Whether the blinking caret is in its shown half now.
    bool isCaretShown() const { return caret_.isShown(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    /// Where typing goes: a UTF-16 offset into the text, between two characters a person sees;
    /// setText puts it after the last character.
    size_t caretPosition() const { return caret_.position(); }
    /// Typing or pasting at the caret: one change the delegate is asked about, the caret after
    /// the inserted text.
    void insertText(const std::string& characters);
    /// Backspace and the Delete key: what CaretStops::backspaceRange and deleteRange say before,
    /// respectively after, the caret (the character a person sees).
    void deleteBackward();
    void deleteForward();
    /// The arrow keys move over a character a person sees, Home and End to the ends of the caret's
    /// line as shown
    /// (see TextLayout::lineRangeAt).
    void moveCaret(CaretMovement movement);

    /// A tap at `point` (bounds coordinates): follows a link there, else starts editing with the
    /// caret at the insertion point nearest to it.
    void tapAt(Point point);
    /// Follows the link at a UTF-16 offset; returns whether there was one.
    bool interactWithLink(size_t utf16Offset);

    Size intrinsicContentSize() const override;
    bool intrinsicHeightDependsOnWidth() const override { return true; }
    void draw(GraphicsContext& context, const Rect& rect) override;
    std::string visibleText() const override { return attributed_.string; }

private:
    AttributedString displayed() const;
    TextStyle style() const;
    void replace(TextRange range, const std::string& replacement);
    /// Puts the caret at the caret stop at or before `utf16Offset`.
    void placeCaret(size_t utf16Offset);
    /// Puts the caret at `stop`, one of the text's caret stops already (CaretStops).
    void showCaretAt(size_t stop);
    /// The text as laid out within the insets, and its top left in the bounds (scrolled).
    std::unique_ptr<TextLayout> layoutText() const;
    Point textOrigin() const;
    /// While editing, scrolls the least that shows the caret's line with the insets around it;
    /// always keeps the scroll within the text.
    void keepCaretInSight(const TextLayout& layout);

    AttributedString attributed_;
    TextCaret caret_;
    /// How far the text is scrolled up, in points.
    double contentOffsetY_ = 0;
};

}  // namespace kavri::platform
