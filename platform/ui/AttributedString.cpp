/*
 * Converts between UTF-8 byte offsets and the UTF-16 offsets that text ranges count in, by walking
 * the text one sequence at a time, and resolves overlapping attribute runs in the order they were
 * added.
 */
#include "platform/ui/AttributedString.hpp"

#include "platform/foundation/Utf8.hpp"

namespace kavri::platform {
namespace {

/// Length in bytes of the UTF-8 sequence at `i`, and how many UTF-16 units it makes; a stray
/// or truncated sequence counts as one byte and one unit.
std::pair<size_t, size_t> sequence(const std::string& text, size_t i) {
    const size_t bytes = Utf8::next(text, i).length;
    // Only a four-byte sequence needs a surrogate pair.
    return {bytes, bytes == 4 ? 2 : 1};
}

}  // namespace

size_t utf16Length(const std::string& utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        auto [bytes, count] = sequence(utf8, i);
        i += bytes;
        units += count;
    }
    return units;
}

size_t utf8Offset(const std::string& utf8, size_t utf16Offset) {
    size_t units = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        auto [bytes, count] = sequence(utf8, i);
        // Stops before a sequence that would cross the offset: for "a", a four-byte character, "b"
        // (units 1, 2, 1), offset 2 gives byte 1, the pair's start, and offset 3 gives byte 5.
        if (units + count > utf16Offset) break;
        units += count;
        i += bytes;
    }
    return std::min(i, utf8.size());
}

TextRange characterRangeBefore(const std::string& utf8, size_t utf16Offset) {
    const size_t end = utf8Offset(utf8, utf16Offset);
    size_t units = 0, lastUnits = 0;
    for (size_t i = 0; i < end;) {
        auto [bytes, count] = sequence(utf8, i);
        i += bytes;
        units += count;
        lastUnits = count;
    }
    // Keeps the width of the last sequence before the snapped end: offset 3 in the text above
    // gives {1, 2}; offset 0 runs no loop and gives {0, 0}.
    return {units - lastUnits, lastUnits};
}

TextRange characterRangeAfter(const std::string& utf8, size_t utf16Offset) {
    const size_t start = utf8Offset(utf8, utf16Offset);
    // Recounted from the snapped byte offset, so an offset inside a pair reports the pair's start.
    const size_t location = utf16Length(utf8.substr(0, start));
    if (start >= utf8.size()) return {location, 0};
    return {location, sequence(utf8, start).second};
}

std::string replacingCharacters(const std::string& text, TextRange range, const std::string& replacement) {
    size_t start = utf8Offset(text, range.location);
    size_t end = utf8Offset(text, range.end());
    return text.substr(0, start) + replacement + text.substr(end);
}

AttributedString::AttributedString(std::string text, const TextAttributes& attributes) : string(std::move(text)) {
    // Default attributes add no run, so plain text has none.
    if (attributes != TextAttributes{}) runs.push_back({{0, length()}, attributes});
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
    runs.push_back({range, attributes});
}

TextAttributes AttributedString::attributesAt(size_t utf16Offset) const {
    TextAttributes merged;
    for (const Run& run : runs) {
        // Ranges are half-open. Runs apply in insertion order, so a later font, colour or link
        // replaces an earlier one, while underline only turns on and an empty link keeps the
        // earlier one.
        if (utf16Offset < run.range.location || utf16Offset >= run.range.end()) continue;
        const TextAttributes& a = run.attributes;
        if (a.font) merged.font = a.font;
        if (a.foregroundColor) merged.foregroundColor = a.foregroundColor;
        if (a.underline) merged.underline = true;
        if (!a.link.empty()) merged.link = a.link;
    }
    return merged;
}

}  // namespace kavri::platform
