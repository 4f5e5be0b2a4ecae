/*
 * Drives a view tree the way a person's hands would, for tests. Lookups walk the tree depth-first
 * from a root, parents before their subviews, and return the first match. Taps are real touches
 * through Touch at a view's centre, so they reach whatever is hit there and are answered as a
 * person's tap would be. Typing, deletion, caret moves, paste and return go to the window's first
 * responder, handled as a TextField or a TextView; with any other responder they return false.
 */
#include "platform/ui/UiTestDriver.hpp"

#include <algorithm>
#include <functional>

#include "platform/foundation/Utf8.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/TableView.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/TextView.hpp"
#include "platform/ui/Touch.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {
namespace {

void collect(View& view, const std::function<bool(const View&)>& match, std::vector<std::shared_ptr<View>>& out) {
    // A view is added before its subviews, so front() of the result is the first match in
    // depth-first order.
    if (match(view)) out.push_back(view.shared_from_this());
    for (auto& sub : view.subviews()) collect(*sub, match, out);
}

/// UTF-8 text split into code points (a stray byte stands alone).
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // At least one byte and never past the end: a lead byte announcing more bytes than remain
        // is cut to what remains.
        size_t n = std::min(std::max<size_t>(Utf8::leadLength(lead), 1), text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

/// Runs the action for the kind of text input that is the window's first responder; false when
/// the first responder (if any) takes no text.
bool onFocusedText(Window& window, const std::function<void(TextField&)>& onField,
                   const std::function<void(TextView&)>& onTextView) {
    auto responder = window.firstResponder();
    // A text field is tried before a text view.
    if (auto* field = dynamic_cast<TextField*>(responder.get())) {
        onField(*field);
        return true;
    }
    if (auto* view = dynamic_cast<TextView*>(responder.get())) {
        onTextView(*view);
        return true;
    }
    return false;
}

}  // namespace

std::vector<std::shared_ptr<View>> UiTestDriver::findAll(View& root, const std::function<bool(const View&)>& match) {
    std::vector<std::shared_ptr<View>> out;
    collect(root, match, out);
    return out;
}

std::shared_ptr<View> UiTestDriver::findByIdentifier(View& root, const std::string& identifier) {
    auto found = findAll(root, [&](const View& v) { return v.accessibilityIdentifier == identifier; });
    return found.empty() ? nullptr : found.front();
}

std::shared_ptr<View> UiTestDriver::findByLabel(View& root, const std::string& label) {
    auto found = findAll(root, [&](const View& v) { return v.accessibilityLabel == label; });
    return found.empty() ? nullptr : found.front();
}

std::shared_ptr<View> UiTestDriver::findByText(View& root, const std::string& text) {
    auto found = findAll(root, [&](const View& v) {
        // A button's title label is part of the button: report the button.
        if (auto parent = v.superview(); parent && dynamic_cast<Control*>(parent.get())) return false;
        return v.visibleText() == text;
    });
    return found.empty() ? nullptr : found.front();
}

bool UiTestDriver::isVisible(const View& view) {
    for (auto v = view.shared_from_this(); v; v = v->superview()) {
        // Any hidden ancestor, or one with alpha under 0.01, hides the view; frames and position
        // on screen are not checked.
        if (v->isHidden() || v->alpha() < 0.01) return false;
    }
    return true;
}

std::vector<std::string> UiTestDriver::visibleTexts(View& root) {
    std::vector<std::string> texts;
    // Texts come in tree order; a view hidden by itself or by an ancestor is left out.
    for (auto& v : findAll(root, [](const View& v) { return !v.visibleText().empty(); })) {
        if (isVisible(*v)) texts.push_back(v->visibleText());
    }
    return texts;
}

bool UiTestDriver::tap(const std::shared_ptr<View>& view) {
    if (!view) return false;
    View& root = view->rootView();
    // The tree is laid out before the bounds are read, so the centre is current. The tap lands on
    // whatever is topmost at that point, which may be another view.
    root.layoutIfNeeded();
    Rect b = view->bounds();
    return tapAt(root, view->convertPoint({b.midX(), b.midY()}, &root));
}

bool UiTestDriver::tapAt(View& root, Point point) {
    Touch touch(root, point);  // a finger that lands and lifts on the spot
    // Released where it landed, so the touch never drags.
    return touch.release(point);
}

bool UiTestDriver::type(const std::shared_ptr<TextField>& field, const std::string& text) {
    if (!field) return false;
    // The focus is checked again after tapping, since a tap can be answered without giving the
    // field the focus.
    if (!field->isFirstResponder() && !tap(field)) return false;
    if (!field->isFirstResponder()) return false;
    return typeIntoFirstResponder(*field->window(), text);
}

bool UiTestDriver::type(const std::shared_ptr<TextView>& view, const std::string& text) {
    if (!view) return false;
    if (!view->isFirstResponder()) {
        if (!tap(view) || !view->isFirstResponder()) return false;
    }
    return typeIntoFirstResponder(*view->window(), text);
}

bool UiTestDriver::typeIntoFirstResponder(Window& window, const std::string& text) {
    const auto nothing = [](auto&) {};
    if (!onFocusedText(window, nothing, nothing)) return false;
    // Each code point is its own insertText, and so its own question to the delegate. A tab moves
    // the focus, and later characters go to the new first responder; if that takes no text, they
    // are dropped while the result stays true.
    for (auto& c : characters(text)) {
        if (c == "\t") {
            window.focusNextTextField(false);
            continue;
        }
        onFocusedText(
            window, [&](TextField& field) { field.insertText(c); }, [&](TextView& view) { view.insertText(c); });
    }
    return true;
}

bool UiTestDriver::deleteBackward(Window& window) {
    return onFocusedText(
        window, [](TextField& field) { field.deleteBackward(); }, [](TextView& view) { view.deleteBackward(); });
}

bool UiTestDriver::deleteForward(Window& window) {
    return onFocusedText(
        window, [](TextField& field) { field.deleteForward(); }, [](TextView& view) { view.deleteForward(); });
}

bool UiTestDriver::moveCaret(Window& window, CaretMovement movement) {
    return onFocusedText(
        window, [&](TextField& field) { field.moveCaret(movement); },
        [&](TextView& view) { view.moveCaret(movement); });
}

bool UiTestDriver::paste(Window& window, const std::string& text) {
    return onFocusedText(
        window, [&](TextField& field) { field.paste(text); }, [&](TextView& view) { view.insertText(text); });
}

bool UiTestDriver::pressReturn(Window& window) {
    // A return typed into a text view is a line break.
    return onFocusedText(
        window, [](TextField& field) { field.pressReturn(); }, [](TextView& view) { view.insertText("\n"); });
}

bool UiTestDriver::pressTab(Window& window, bool backwards) {
    // Moves the focus without typing anything and returns what focusNextTextField reports.
    return window.focusNextTextField(backwards);
}

void UiTestDriver::scroll(ScrollView& view, double dy) {
    view.scrollBy(0, dy);
}

bool UiTestDriver::tapRow(const std::shared_ptr<TableView>& table, IndexPath indexPath) {
    if (!table) return false;
    table->layoutIfNeeded();
    // Scrolls the row into view without animation before asking for its cell; no cell gives false.
    table->scrollToRow(indexPath, TableViewScrollPosition::none, false);
    auto cell = table->cellForRow(indexPath);
    return cell && tap(cell);
}

}  // namespace kavri::platform
