#pragma once

#include <string>
#include <vector>

#include "platform/ui/AttributedString.hpp"

namespace kavri::platform {

/// Where an insertion point may stand in a text, and what the editing keys take from there, as
/// Pango segments the text: between the characters a person sees, never inside one (a letter and
/// its combining marks, an emoji with its skin-tone modifier or the parts a joiner binds, a flag's
/// two letters, CR LF). Offsets are UTF-16 code units; a stray byte counts as one character of
/// its own, as everywhere in the framework's text.
class CaretStops {
public:
    explicit CaretStops(const std::string& utf8);

    /// The stop at the offset or the nearest before it, and the one at the offset or the nearest
    /// after it (the text's length at most).
    size_t atOrBefore(size_t utf16Offset) const;
    size_t atOrAfter(size_t utf16Offset) const;
    /// The Left and Right arrows: the nearest stop before, respectively after, an offset; the
    /// offset itself at the text's start, respectively end.
    size_t before(size_t utf16Offset) const;
    size_t after(size_t utf16Offset) const;
    /// What Backspace removes at a stop: the character a person sees before it, or only its last
    /// code point where Pango says that backspace deletes a character there (scripts written with
    /// vowel signs and viramas); a CR LF goes whole. Empty at the text's start.
    TextRange backspaceRange(size_t utf16Offset) const;
    /// What the Delete key removes at a stop: the character a person sees after it. Empty at the
    /// text's end.
    TextRange deleteRange(size_t utf16Offset) const;

private:
    /// The index of the code point that starts at or contains a UTF-16 offset (the count of code
    /// points at the end).
    size_t indexOf(size_t utf16Offset) const;

    /// Per code point and one past the last: its UTF-16 offset, whether it is a stop, whether
    /// Backspace there takes one code point, and whether the code point before it is the LF of a
    /// CR LF.
    std::vector<size_t> offsets_;
    std::vector<bool> stops_;
    std::vector<bool> backspaceTakesOne_;
    std::vector<bool> afterCrLf_;
};

}  // namespace kavri::platform
