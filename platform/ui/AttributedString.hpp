#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.hpp"
#include "platform/ui/Font.hpp"

namespace kavri::platform {

/// A range of text in UTF-16 code units, the unit the framework's ranges are counted in.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

/// Number of UTF-16 code units of UTF-8 text (invalid bytes count one unit each).
size_t utf16Length(const std::string& utf8);
/// Byte offset in `utf8` of the UTF-16 offset `utf16Offset` (clamped to the text; an offset inside
/// a surrogate pair moves to the pair's start).
size_t utf8Offset(const std::string& utf8, size_t utf16Offset);
/// The UTF-16 range of the character that ends at a UTF-16 offset, and of the one that starts
/// there (a surrogate pair counts whole; an offset inside one counts from the pair's start); empty
/// at the start, respectively the end, of the text.
TextRange characterRangeBefore(const std::string& utf8, size_t utf16Offset);
TextRange characterRangeAfter(const std::string& utf8, size_t utf16Offset);
/// Replaces a UTF-16 range of `text`; a range past the end is clamped.
std::string replacingCharacters(const std::string& text, TextRange range, const std::string& replacement);

/// Attributes of a run of text; unset ones fall back to the view's own font and colour.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    bool underline = false;
    /// A link target; a text view reports taps on it to its delegate.
    std::string link;
    bool operator==(const TextAttributes&) const = default;
};

/// Text with attributes over UTF-16 ranges; a later run wins where runs overlap.
struct AttributedString {
    struct Run {
        TextRange range;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    std::string string;
    std::vector<Run> runs;

    AttributedString() = default;
    explicit AttributedString(std::string text, const TextAttributes& attributes = {});

    void addAttributes(const TextAttributes& attributes, TextRange range);
    size_t length() const { return utf16Length(string); }
    /// The merged attributes at a UTF-16 offset.
    TextAttributes attributesAt(size_t utf16Offset) const;
    bool operator==(const AttributedString&) const = default;
};

}  // namespace kavri::platform
