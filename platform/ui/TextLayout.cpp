/*
 * Lays out an attributed string with Pango, in the font registry's measuring context, and answers
 * geometry questions about it. The constructor turns the style's font and colour into defaults for
 * the whole text and overlays each run's font, colour and underline. It then sets alignment,
 * wrapping and truncation, measures the size once and keeps it. The query methods read the kept
 * layout. They take and return UTF-16 offsets, converting them to and from the UTF-8 byte indices
 * Pango works in, and take points relative to the text's top left, scaled to Pango units.
 */
#include "platform/ui/TextLayout.hpp"

#include <pango/pangocairo.h>

#include <cmath>

#include "platform/ui/FontRegistry.hpp"

namespace kavri::platform {
namespace {

// Builds a Pango font description that the caller must free. The size is absolute, in points, and
// never below 1. The font's weight value is passed through unchanged as a Pango weight.
PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.c_str());
    pango_font_description_set_absolute_size(d, std::max(1.0, font.pointSize) * PANGO_SCALE);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(static_cast<int>(font.weight)));
    pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// Maps a 0–1 colour component to Pango's 16-bit range, clamping first: 0.5 gives lround(32767.5) =
// 32768, and 1.2 gives 65535.
guint16 channel(double v) {
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

// Adds a colour and its alpha over the byte range [start, end); an alpha of zero is raised to 1
// out of 65535.
void insertColor(PangoAttrList* list, const Color& c, guint start, guint end) {
    PangoAttribute* fg = pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue));
    fg->start_index = start;
    fg->end_index = end;
    pango_attr_list_insert(list, fg);
    PangoAttribute* alpha = pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.alpha)));
    alpha->start_index = start;
    alpha->end_index = end;
    pango_attr_list_insert(list, alpha);
}

}  // namespace

TextLayout::TextLayout(const AttributedString& text, const TextStyle& style, double width)
    : string_(text.string), layout_(pango_layout_new(FontRegistry::shared().measureContext())) {
    pango_layout_set_text(layout_, text.string.c_str(), static_cast<int>(text.string.size()));
    PangoFontDescription* base = describe(style.font);
    pango_layout_set_font_description(layout_, base);
    // The layout keeps its own copy of the description, so this one is freed at once; the same
    // holds for the attribute built from each run's font.
    pango_font_description_free(base);

    PangoAttrList* attrs = pango_attr_list_new();
    // The base colour covers the whole text and goes in first; a run's colour is inserted after
    // it, so over the run's range the run's colour wins.
    insertColor(attrs, style.color, 0, static_cast<guint>(text.string.size()));
    for (const auto& run : text.runs) {
        // Run ranges count UTF-16 units while Pango attributes take byte indices, so both ends of
        // each run are converted.
        guint start = static_cast<guint>(utf8Offset(text.string, run.range.location));
        guint end = static_cast<guint>(utf8Offset(text.string, run.range.end()));
        const TextAttributes& a = run.attributes;
        if (a.font) {
            PangoFontDescription* d = describe(*a.font);
            PangoAttribute* attr = pango_attr_font_desc_new(d);
            pango_font_description_free(d);
            attr->start_index = start;
            attr->end_index = end;
            pango_attr_list_insert(attrs, attr);
        }
        if (a.foregroundColor) insertColor(attrs, *a.foregroundColor, start, end);
        if (a.underline) {
            PangoAttribute* attr = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
            attr->start_index = start;
            attr->end_index = end;
            pango_attr_list_insert(attrs, attr);
        }
    }
    pango_layout_set_attributes(layout_, attrs);
    // The layout holds its own reference to the list, so this one is dropped.
    pango_attr_list_unref(attrs);

    switch (style.alignment) {
        case TextAlignment::center: pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER); break;
        case TextAlignment::right: pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT); break;
        // Justified text only turns on justification and leaves Pango's alignment as it was;
        // natural and left both align left.
        case TextAlignment::justified: pango_layout_set_justify(layout_, TRUE); break;
        default: pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT); break;
    }
    bool singleLine = style.numberOfLines == 1;
    // Wrapping and truncation apply only to a bounded width; with a width ≤ 0, lines break only at
    // line breaks.
    if (width > 0) {
        pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(
            layout_, style.lineBreakMode == LineBreakMode::byCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
        switch (style.lineBreakMode) {
            case LineBreakMode::byTruncatingTail: ellipsize = PANGO_ELLIPSIZE_END; break;
            case LineBreakMode::byTruncatingHead: ellipsize = PANGO_ELLIPSIZE_START; break;
            case LineBreakMode::byTruncatingMiddle: ellipsize = PANGO_ELLIPSIZE_MIDDLE; break;
            default: break;
        }
        // A one-line label truncates its tail whatever the mode asks, as the platform's labels do.
        if (singleLine && ellipsize == PANGO_ELLIPSIZE_NONE) ellipsize = PANGO_ELLIPSIZE_END;
        // A negative height asks Pango to keep at most that many lines per paragraph before
        // ellipsizing; numberOfLines 0 (unlimited) sets no truncation.
        if (ellipsize != PANGO_ELLIPSIZE_NONE && style.numberOfLines > 0) {
            pango_layout_set_ellipsize(layout_, ellipsize);
            pango_layout_set_height(layout_, -style.numberOfLines);
        }
    }

    // Height: down to the last line within the limit.
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    double height = logical.height / double(PANGO_SCALE);
    int lines = pango_layout_get_line_count(layout_);
    if (style.numberOfLines > 0 && lines > style.numberOfLines) {
        PangoLayoutIter* iter = pango_layout_get_iter(layout_);
        for (int i = 1; i < style.numberOfLines; ++i) pango_layout_iter_next_line(iter);
        int y0, y1;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        pango_layout_iter_free(iter);
        height = y1 / double(PANGO_SCALE);
    }
    // Rounds up to whole points, but a value a hair above a whole number stays put: 20.0000000001
    // gives 20, and 20.3 gives 21.
    size_ = {std::ceil(logical.width / double(PANGO_SCALE) - 1e-9), std::ceil(height - 1e-9)};
}

TextLayout::~TextLayout() {
    g_object_unref(layout_);
}

void TextLayout::draw(cairo_t* cr, Point origin) const {
    cairo_save(cr);
    // The clip is effectively unbounded to the right and as tall as the measured size, starting
    // one point left of the origin.
    cairo_rectangle(cr, origin.x - 1, origin.y, 1e6, size_.height);  // lines past the limit stay hidden
    cairo_clip(cr);
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_show_layout(cr, layout_);
    cairo_restore(cr);
}

std::optional<size_t> TextLayout::characterIndexAt(Point point) const {
    int index = 0, trailing = 0;
    // A point outside the text gives no character; the byte index found is turned into a UTF-16
    // offset by measuring the prefix before it.
    if (!pango_layout_xy_to_index(layout_, static_cast<int>(point.x * PANGO_SCALE),
                                  static_cast<int>(point.y * PANGO_SCALE), &index, &trailing)) {
        return std::nullopt;
    }
    return utf16Length(string_.substr(0, static_cast<size_t>(index)));
}

size_t TextLayout::insertionIndexAt(Point point) const {
    int index = 0, trailing = 0;
    // Outside the text Pango still picks the nearest character: a click beside a line goes to
    // its end, one below the text to the last line.
    pango_layout_xy_to_index(layout_, static_cast<int>(point.x * PANGO_SCALE), static_cast<int>(point.y * PANGO_SCALE),
                             &index, &trailing);
    const char* text = string_.c_str();
    // `trailing` counts the characters of the cluster when the point is on its trailing half.
    const char* at = g_utf8_offset_to_pointer(text + index, trailing);
    // The byte offset is clamped to the string's length before the prefix is measured.
    return utf16Length(string_.substr(0, std::min(static_cast<size_t>(at - text), string_.size())));
}

TextRange TextLayout::lineRangeAt(size_t utf16Offset) const {
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(layout_, static_cast<int>(utf8Offset(string_, utf16Offset)), FALSE, &lineNumber, &x);
    const PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, lineNumber);
    // An index on no line gives an empty range at the offset.
    if (!line) return {utf16Offset, 0};
    const size_t start = static_cast<size_t>(line->start_index);
    size_t end = start + static_cast<size_t>(line->length);
    const PangoLayoutLine* next = pango_layout_get_line_readonly(layout_, lineNumber + 1);
    if (next && static_cast<size_t>(next->start_index) == end && end > start) {
        end = static_cast<size_t>(g_utf8_find_prev_char(string_.c_str() + start, string_.c_str() + end) -
                                  string_.c_str());
    }
    return {utf16Length(string_.substr(0, start)), utf16Length(string_.substr(start, end - start))};
}

Rect TextLayout::caretRect(size_t utf16Offset) const {
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout_, static_cast<int>(utf8Offset(string_, utf16Offset)), &strong, nullptr);
    // Only the strong cursor is asked for; the rectangle keeps its x, y and height and has zero
    // width.
    return {strong.x / double(PANGO_SCALE), strong.y / double(PANGO_SCALE), 0, strong.height / double(PANGO_SCALE)};
}

}  // namespace kavri::platform
