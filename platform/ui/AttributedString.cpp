#include "platform/ui/AttributedString.hpp"

namespace kavri::platform {
namespace {

/// Length in bytes of the UTF-8 sequence starting with `lead`, and how many UTF-16 units it
/// makes; an invalid lead byte counts as one byte and one unit.
std::pair<size_t, size_t> sequence(unsigned char lead) {
    if (lead < 0x80) return {1, 1};
    if ((lead >> 5) == 0x6) return {2, 1};
    if ((lead >> 4) == 0xE) return {3, 1};
    if ((lead >> 3) == 0x1E) return {4, 2};
    return {1, 1};
}

}  // namespace

size_t utf16Length(const std::string& utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        auto [bytes, count] = sequence(static_cast<unsigned char>(utf8[i]));
        i += bytes;
        units += count;
    }
    return units;
}

size_t utf8Offset(const std::string& utf8, size_t utf16Offset) {
    size_t units = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        auto [bytes, count] = sequence(static_cast<unsigned char>(utf8[i]));
        if (units + count > utf16Offset) break;
        units += count;
        i += bytes;
    }
    return std::min(i, utf8.size());
}

std::string replacingCharacters(const std::string& text, TextRange range, const std::string& replacement) {
    size_t start = utf8Offset(text, range.location);
    size_t end = utf8Offset(text, range.end());
    return text.substr(0, start) + replacement + text.substr(end);
}

AttributedString::AttributedString(std::string text, const TextAttributes& attributes) : string(std::move(text)) {
    if (attributes != TextAttributes{}) runs.push_back({{0, length()}, attributes});
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
    runs.push_back({range, attributes});
}

TextAttributes AttributedString::attributesAt(size_t utf16Offset) const {
    TextAttributes merged;
    for (const Run& run : runs) {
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
