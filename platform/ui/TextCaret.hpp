#pragma once

#include <memory>

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Geometry.hpp"
#include "platform/ui/Color.hpp"

namespace kavri::platform {

class GraphicsContext;
class Timer;
class View;

/// The insertion point of a text input while it has the focus: shown at once when editing
/// begins and again after every change, then blinking, half a second shown and half a second
/// hidden, as the phone's caret does, until editing ends. Each turn asks its view to draw
/// again. Main thread only.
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
};

}  // namespace kavri::platform
