#pragma once

#include <memory>

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Geometry.hpp"
#include "platform/ui/Color.hpp"

namespace kavri::platform {

class GraphicsContext;
class Timer;
class View;

/// Where the arrow, Home and End keys of a hardware keyboard move an insertion point: by one
/// character, or to the start or end of its line.
enum class CaretMovement { left, right, lineStart, lineEnd };

/// The insertion point of a text input: where typing goes, a UTF-16 offset into its view's text
/// that the view keeps on a character boundary. While the view has the focus it is shown at once
/// when editing begins and again after every change or move, then blinks, half a second shown and
/// half a second hidden, as the phone's caret does, until editing ends. Each turn asks its view
/// to draw again. Main thread only.
class TextCaret {
public:
    /// How long the caret stays shown, and then hidden, in each blink.
    static constexpr Duration kBlinkPhase = milliseconds(500);
    /// Its width in points.
    static constexpr double kWidth = 2;

    TextCaret() = default;
    ~TextCaret();
    TextCaret(const TextCaret&) = delete;
    TextCaret& operator=(const TextCaret&) = delete;

    size_t position() const { return position_; }
    void setPosition(size_t utf16Offset) { position_ = utf16Offset; }
    /// The scroll offset that brings the span [from, to] of content `length` long into a
    /// window `visible` long that starts at `offset`: the smallest change from `offset` that shows
    /// the span (its start when it is longer than the window), kept within the content.
    static double offsetShowing(double offset, double from, double to, double visible, double length);

    /// Shows the caret and starts its blinking over (editing began, or the text changed).
    void restart(View& view);
    /// Hides it for good (editing ended).
    void stop(View& view);
    bool isShown() const { return shown_; }
    /// While shown: a bar `kWidth` wide in `color` over `line` (the insertion point of a text
    /// laid out at `origin`, relative to it: see TextLayout::caretRect), no further right than
    /// `maxX`.
    void draw(GraphicsContext& context, const Rect& line, Point origin, double maxX, const Color& color) const;

private:
    std::shared_ptr<Timer> timer_;
    bool shown_ = false;
    size_t position_ = 0;
};

}  // namespace kavri::platform
