#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Geometry.hpp"
#include "platform/ui/AttributedString.hpp"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace kavri::platform {

enum class TextAlignment { natural, left, center, right, justified };
enum class LineBreakMode {
    byWordWrapping,
    byCharWrapping,
    byClipping,
    byTruncatingHead,
    byTruncatingTail,
    byTruncatingMiddle
};

/// The defaults a view gives text without its own attributes, and how it lays it out.
struct TextStyle {
    Font font = Font::systemFont(17);
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::natural;
    /// 0: as many lines as the text needs.
    int numberOfLines = 1;
    LineBreakMode lineBreakMode = LineBreakMode::byTruncatingTail;
};

/// Text laid out with Pango in the font registry's fonts: measured in points, drawn with
/// Cairo. A width ≤ 0 lays the text out on unbounded lines.
class TextLayout {
public:
    TextLayout(const AttributedString& text, const TextStyle& style, double width);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    /// The size the text takes, rounded up to whole points, within the line limit.
    Size size() const { return size_; }
    /// Draws the text with its top left at `origin` (the alignment applies within the width).
    void draw(cairo_t* cr, Point origin) const;
    /// The UTF-16 offset of the character at `point` (relative to the text's top left).
    std::optional<size_t> characterIndexAt(Point point) const;
    /// The insertion point nearest to `point` (relative to the text's top left) as a UTF-16
    /// offset: where a click there puts the caret, on the text or beside it.
    size_t insertionIndexAt(Point point) const;
    /// Where the Home and End keys take an insertion point at a UTF-16 offset: the start of its
    /// line, and its end before a line break or, on a line that wraps, before the character it
    /// wraps after (the offset after that one is shown at the start of the next line).
    TextRange lineRangeAt(size_t utf16Offset) const;
    /// The insertion point before the character at a UTF-16 offset (the text's length: after
    /// the last): a zero-width rectangle the height of its line, relative to the text's top left.
    Rect caretRect(size_t utf16Offset) const;

private:
    std::string string_;
    PangoLayout* layout_;
    Size size_;
};

}  // namespace kavri::platform
