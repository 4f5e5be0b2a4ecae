/*
 * Carries out the UnicodeText rules by converting UTF-8 into ICU's UTF-16 strings, applying NFC,
 * root-locale case mapping or the White_Space property there, and converting back. Prefix matching
 * splits both strings into grapheme clusters with ICU's character break iterator, normalises each
 * cluster and compares them pair by pair, so a precomposed and a decomposed accented letter match.
 * When the normaliser or the break iterator cannot be created, text is used as it stands or split
 * by code point.
 */
#include "basics/UnicodeText.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace kavri::UnicodeText {

namespace {

icu::UnicodeString fromUtf8(const std::string& text) {
    // The byte count is narrowed to int32_t, as ICU's StringPiece takes it.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString nfc(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    // Any failure returns the input unchanged instead of an empty string.
    if (U_FAILURE(status) || !normalizer) return text;
    icu::UnicodeString out = normalizer->normalize(text, status);
    return U_FAILURE(status) ? text : out;
}

/// The grapheme clusters of `text`, each in canonical form.
std::vector<icu::UnicodeString> clusters(const icu::UnicodeString& text) {
    std::vector<icu::UnicodeString> out;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks) {
        // Fallback without a break iterator: one cluster per code point; moveIndex32 steps over a
        // surrogate pair as one.
        for (int32_t i = 0; i < text.length();) {
            const int32_t next = text.moveIndex32(i, 1);
            out.push_back(nfc(icu::UnicodeString(text, i, next - i)));
            i = next;
        }
        return out;
    }
    breaks->setText(text);
    int32_t start = breaks->first();
    // first() gives 0 and each next() the end of one cluster, until DONE after the last.
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
        out.push_back(nfc(icu::UnicodeString(text, start, end - start)));
    }
    return out;
}

bool prefixOf(const icu::UnicodeString& text, const icu::UnicodeString& prefix) {
    const auto whole = clusters(text);
    const auto head = clusters(prefix);
    // A prefix with more clusters than the text cannot match; an empty prefix skips the loop and
    // matches.
    if (head.size() > whole.size()) return false;
    for (size_t i = 0; i < head.size(); ++i) {
        if (head[i] != whole[i]) return false;
    }
    return true;
}

}  // namespace

std::string normalized(const std::string& text) {
    return toUtf8(nfc(fromUtf8(text)));
}

std::string lowercased(const std::string& text) {
    icu::UnicodeString value = fromUtf8(text);
    value.toLower(icu::Locale::getRoot());
    return toUtf8(value);
}

std::string uppercased(const std::string& text) {
    icu::UnicodeString value = fromUtf8(text);
    value.toUpper(icu::Locale::getRoot());
    return toUtf8(value);
}

bool isLetterMarkOrNumber(char32_t c) {
    // Values above 0x10FFFF are no code points and would be out of range for the category lookup.
    if (c > 0x10FFFF) return false;
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool canonicalLess(const std::string& a, const std::string& b) {
    // compareCodePointOrder orders by code point, not by UTF-16 unit, so characters beyond the
    // basic plane sort after every other one.
    return nfc(fromUtf8(a)).compareCodePointOrder(nfc(fromUtf8(b))) < 0;
}

bool hasGraphemePrefix(const std::string& text, const std::string& prefix) {
    return prefixOf(fromUtf8(text), fromUtf8(prefix));
}

bool matchesSearchPrefix(const std::string& text, const std::string& search) {
    icu::UnicodeString name = fromUtf8(text);
    icu::UnicodeString typed = fromUtf8(search);
    // Both sides are lower-cased before clustering, so "ÉCOLE" starts with "éc".
    name.toLower(icu::Locale::getRoot());
    typed.toLower(icu::Locale::getRoot());
    return prefixOf(name, typed);
}

std::string trimmedWhitespace(const std::string& text) {
    const icu::UnicodeString value = fromUtf8(text);
    int32_t start = 0;
    int32_t end = value.length();
    while (start < end && u_isUWhiteSpace(value.char32At(start))) start = value.moveIndex32(start, 1);
    while (end > start) {
        const int32_t previous = value.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(value.char32At(previous))) break;
        end = previous;
    }
    // When nothing was trimmed the original bytes are returned, without a round trip through
    // UTF-16.
    if (start == 0 && end == value.length()) return text;
    return toUtf8(icu::UnicodeString(value, start, end - start));
}

}  // namespace kavri::UnicodeText
