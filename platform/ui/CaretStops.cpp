/*
 * Builds, for each code point of a UTF-8 text and one slot past its end, the code point's UTF-16
 * offset and three flags from Pango's log attributes: cursor stop, backspace deletes one
 * character, and follows a CR LF. Every query maps a UTF-16 offset to a code-point index by binary
 * search over the offsets, then walks the stop flags. The arrows and the two delete ranges are
 * built on atOrBefore and atOrAfter.
 */
#include "platform/ui/CaretStops.hpp"

#include <pango/pango.h>

#include <algorithm>

#include "platform/foundation/Utf8.hpp"

namespace kavri::platform {

CaretStops::CaretStops(const std::string& utf8) {
    // Pango reads valid UTF-8 only: a stray byte goes to it as U+FFFD, one character as here.
    std::string valid;
    valid.reserve(utf8.size());
    size_t units = 0;
    std::u32string characters;
    for (size_t i = 0; i < utf8.size();) {
        const Utf8::Sequence character = Utf8::next(utf8, i);
        const bool whole = character.valid && g_unichar_validate(character.codePoint);
        char encoded[6];
        // g_unichar_to_utf8 writes at most six bytes and returns how many, so encoded needs no
        // terminator.
        valid.append(encoded, g_unichar_to_utf8(whole ? character.codePoint : U'\uFFFD', encoded));
        offsets_.push_back(units);
        characters.push_back(character.codePoint);
        // A four-byte sequence is above U+FFFF and takes a surrogate pair, while every other
        // sequence, stray bytes included, takes one unit: "a😀b" gives offsets 0, 1, 3 and the end
        // 4.
        units += character.length == 4 ? 2 : 1;
        i += character.length;
    }
    offsets_.push_back(units);
    const size_t count = offsets_.size();
    std::vector<PangoLogAttr> attributes(count);
    // Pango wants one attribute per character plus one for the end, which is exactly count.
    pango_get_log_attrs(valid.c_str(), static_cast<int>(valid.size()), -1, pango_language_get_default(),
                        attributes.data(), static_cast<int>(count));
    stops_.resize(count);
    backspaceTakesOne_.resize(count);
    afterCrLf_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // The text's ends are stops whatever it holds.
        stops_[i] = i == 0 || i + 1 == count || attributes[i].is_cursor_position;
        backspaceTakesOne_[i] = attributes[i].backspace_deletes_character;
        afterCrLf_[i] = i >= 2 && characters[i - 2] == U'\r' && characters[i - 1] == U'\n';
    }
}

size_t CaretStops::indexOf(size_t utf16Offset) const {
    // The last code point starting at or before the offset: one inside a surrogate pair is its own.
    const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), utf16Offset);
    // With offsets 0, 1, 3, 4, offset 2 finds 3 and gives index 1, the emoji. Since offsets_[0] is
    // 0, upper_bound never returns begin, so the subtraction cannot go below zero.
    return static_cast<size_t>(it - offsets_.begin()) - 1;
}

size_t CaretStops::atOrBefore(size_t utf16Offset) const {
    size_t i = indexOf(utf16Offset);
    while (!stops_[i]) --i;
    return offsets_[i];
}

size_t CaretStops::atOrAfter(size_t utf16Offset) const {
    size_t i = indexOf(utf16Offset);
    if (offsets_[i] < utf16Offset && i + 1 < offsets_.size()) ++i;  // inside a surrogate pair
    while (!stops_[i]) ++i;
    return offsets_[i];
}

size_t CaretStops::before(size_t utf16Offset) const {
    const size_t at = atOrBefore(utf16Offset);
    if (at < utf16Offset || at == 0) return at;
    return atOrBefore(at - 1);
}

size_t CaretStops::after(size_t utf16Offset) const {
    const size_t at = atOrAfter(utf16Offset);
    if (at > utf16Offset || at == offsets_.back()) return at;
    return atOrAfter(at + 1);
}

TextRange CaretStops::backspaceRange(size_t utf16Offset) const {
    const size_t end = atOrBefore(utf16Offset);
    const size_t i = indexOf(end);
    if (i == 0) return {0, 0};
    // offsets_[i - 1] is the start of the code point just before end, so only that code point
    // goes.
    if (backspaceTakesOne_[i] && !afterCrLf_[i]) return {offsets_[i - 1], end - offsets_[i - 1]};
    const size_t start = before(end);
    return {start, end - start};
}

TextRange CaretStops::deleteRange(size_t utf16Offset) const {
    const size_t start = atOrBefore(utf16Offset);
    return {start, after(start) - start};
}

}  // namespace kavri::platform
