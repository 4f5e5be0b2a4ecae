#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.hpp"

namespace kavri::platform {

class View;
class TextField;
class TextView;
class TableView;
class ScrollView;
class Window;
struct IndexPath;
enum class CaretMovement;

/// Drives a view tree as a person or a test script would: finds views by accessibility
/// identifier, label or shown text, taps where a view is seen on screen (the touch goes to
/// whatever is on top there, so a hidden, transparent, disabled or non-interactive view, or one
/// inside such an ancestor, does not answer; see Touch), types into text fields and scrolls
/// tables.
class UiTestDriver {
public:
    /// Depth-first, front-most last; hidden views included (check isVisible()).
    static std::shared_ptr<View> findByIdentifier(View& root, const std::string& identifier);
    static std::shared_ptr<View> findByLabel(View& root, const std::string& label);
    /// A view whose shown text (label, button title, field text or placeholder) equals `text`.
    static std::shared_ptr<View> findByText(View& root, const std::string& text);
    static std::vector<std::shared_ptr<View>> findAll(View& root, const std::function<bool(const View&)>& match);
    /// Whether a person can see the view: it and its ancestors are shown and not transparent.
    static bool isVisible(const View& view);
    /// The texts shown on screen, in drawing order.
    static std::vector<std::string> visibleTexts(View& root);

    /// Taps the centre of `view` as seen on screen. Returns whether something answered the tap
    /// (a control, a tap recogniser, a table row, a text view).
    static bool tap(const std::shared_ptr<View>& view);
    /// Taps at a point of the root's coordinates.
    static bool tapAt(View& root, Point point);
    /// Taps the field and types `text` one character at a time (as typeIntoFirstResponder).
    /// False when the field could not be focused.
    static bool type(const std::shared_ptr<TextField>& field, const std::string& text);
    static bool type(const std::shared_ptr<TextView>& view, const std::string& text);
    /// The keyboard on the window's first responder (a text field or a text view): `text` typed
    /// one character at a time, a tab as the Tab key (never typed: it moves the focus to the
    /// next text field). False when no text input has the focus.
    static bool typeIntoFirstResponder(Window& window, const std::string& text);
    /// The backspace key on the window's first responder (the character before the caret), and
    /// the Delete key (the one after it); false when no text input has the focus.
    static bool deleteBackward(Window& window);
    static bool deleteForward(Window& window);
    /// The arrow, Home and End keys on the window's first responder; false when no text input
    /// has the focus.
    static bool moveCaret(Window& window, CaretMovement movement);
    /// Pastes `text` into the window's first responder: one change at the caret (a text field
    /// takes line breaks as spaces). False when no text input has the focus.
    static bool paste(Window& window, const std::string& text);
    /// The return key on the window's first responder: a text field's return, a line break in a
    /// text view. False when no text input has the focus.
    static bool pressReturn(Window& window);
    /// The Tab key (Shift-Tab: `backwards`): the focus moves to the next text field of the
    /// screen (see Window::focusNextTextField). False when no text field has the focus.
    static bool pressTab(Window& window, bool backwards = false);
    /// Drags the content by dy points (positive: towards the end).
    static void scroll(ScrollView& view, double dy);
    /// Scrolls the row into view and taps it.
    static bool tapRow(const std::shared_ptr<TableView>& table, IndexPath indexPath);
};

}  // namespace kavri::platform
