/*
 * Checks and takes apart URL text without a full parser. fromString checks only characters and
 * percent escapes, and the accessors rescan the stored text on each call. scheme() reads up to the
 * first ':'. authority() builds on it to find user, host and port as views into text_, and host(),
 * port() and user() copy from its result. fileURL and percentEncodePathSegment encode through one
 * helper, and filePath decodes with percentDecode.
 */
#include "platform/foundation/URL.hpp"

#include <charconv>

#include "platform/foundation/Characters.hpp"

namespace kavri::platform {

namespace {

// RFC 3986's unreserved characters: besides '/' for file paths, the only bytes encode() leaves as
// they are.
bool isUnreserved(unsigned char c) {
    return Characters::isAsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isAllowedInURL(unsigned char c) {
    static constexpr std::string_view reserved = ":/?#[]@!$&'()*+,;=";
    return isUnreserved(c) || reserved.find(static_cast<char>(c)) != std::string_view::npos;
}

// Every other byte becomes '%' and two upper-case hex digits, high nibble first: a space (0x20)
// gives "%20", byte 0xC3 gives "%C3".
std::string encode(std::string_view text, bool keepSlash) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isUnreserved(c) || (keepSlash && c == '/')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

}  // namespace

std::optional<URL> URL::fromString(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // The loop jumps past the two hex digits after each '%', so that they are not checked again as
    // plain characters.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // For "%41" at i = 0 the test reads indices 1 and 2 of a 3-byte text; a trailing "%4"
            // fails on length alone.
            if (i + 2 >= text.size() || Characters::hexValue(text[i + 1]) < 0 || Characters::hexValue(text[i + 2]) < 0)
                return std::nullopt;
            i += 2;
        } else if (!isAllowedInURL(c)) {
            return std::nullopt;
        }
    }
    return URL(std::string(text));
}

URL URL::fileURL(const std::filesystem::path& path) {
    return URL("file://" + encode(std::filesystem::absolute(path).lexically_normal().string(), /*keepSlash=*/true));
}

std::string URL::scheme() const {
    // A scheme is a letter followed by letters, digits, "+", "-" or ".", ended by ":".
    if (text_.empty() || !Characters::isAsciiLetter(static_cast<unsigned char>(text_[0]))) return {};
    for (size_t i = 1; i < text_.size(); ++i) {
        const auto c = static_cast<unsigned char>(text_[i]);
        if (c == ':') {
            std::string scheme = text_.substr(0, i);
            for (auto& ch : scheme) ch = static_cast<char>(Characters::asciiLowercase(static_cast<unsigned char>(ch)));
            return scheme;
        }
        if (!Characters::isAsciiAlphanumeric(c) && c != '+' && c != '-' && c != '.') return {};
    }
    // Text with no ':' (or none before a character a scheme cannot hold) is relative and gives an
    // empty scheme.
    return {};
}

std::optional<URL::Authority> URL::authority() const {
    const std::string scheme = this->scheme();
    if (scheme.empty()) return std::nullopt;
    // scheme.size() + 1 skips the ':'; lower-casing keeps the length, so the offset matches text_.
    std::string_view rest = std::string_view(text_).substr(scheme.size() + 1);  // after "scheme:"
    if (!rest.starts_with("//")) return std::nullopt;
    rest.remove_prefix(2);
    // With no '/', '?' or '#', find_first_of gives npos and substr keeps everything to the end.
    rest = rest.substr(0, rest.find_first_of("/?#"));

    Authority authority;
    // The last '@' splits user from host, so an '@' inside the user part stays with the user.
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
        authority.user = rest.substr(0, at);
        rest.remove_prefix(at + 1);
    }
    // The port follows the last ':', unless that ':' lies inside an IP literal's brackets.
    const auto colon = rest.rfind(':');
    const auto bracket = rest.rfind(']');
    // "[::1]" has its last ':' before ']', so all of it is the host; "[::1]:80" has the ':' after
    // ']', so 80 is read as the port.
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket)) {
        authority.host = rest;
        return authority;
    }
    const auto digits = rest.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // "host:", "host:8x" and "host:70000" each make the whole authority nothing, so host() and
    // user() give nothing as well.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port > 65535) {
        return std::nullopt;
    }
    authority.host = rest.substr(0, colon);
    authority.port = static_cast<uint16_t>(port);
    return authority;
}

std::optional<std::string> URL::host() const {
    const auto parts = authority();
    if (!parts) return std::nullopt;
    return std::string(parts->host);
}

std::optional<uint16_t> URL::port() const {
    const auto parts = authority();
    return parts ? parts->port : std::nullopt;
}

std::optional<std::string> URL::user() const {
    const auto parts = authority();
    if (!parts || !parts->user) return std::nullopt;
    return std::string(*parts->user);
}

std::optional<std::filesystem::path> URL::filePath() const {
    if (!isFileURL()) return std::nullopt;
    // isFileURL() has proved the text starts with the five bytes of "file:" (in any case), so
    // substr(5) stays in range.
    std::string_view rest = std::string_view(text_).substr(5);  // after "file:"
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const auto host = rest.substr(0, slash);
        // Only an empty host or "localhost" names this machine; any other host gives nothing.
        if (!host.empty() && host != "localhost") return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with("/")) return std::nullopt;
    const auto end = rest.find_first_of("?#");
    // Query and fragment are cut before decoding, so an encoded "%3F" in the path still decodes to
    // a literal '?'.
    return std::filesystem::path(percentDecode(rest.substr(0, end)));
}

std::string URL::percentEncodePathSegment(std::string_view text) {
    // "." and ".." alone would be read as dot segments and move the path.
    if (text == ".") return "%2E";
    if (text == "..") return "%2E%2E";
    return encode(text, /*keepSlash=*/false);
}

std::string URL::percentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is copied as it is rather than refused.
        if (text[i] == '%' && i + 2 < text.size() && Characters::hexValue(text[i + 1]) >= 0 &&
            Characters::hexValue(text[i + 2]) >= 0) {
            // "%C3" gives 12 × 16 + 3 = 195, one byte; decoded bytes may form UTF-8 or any other
            // bytes.
            out += static_cast<char>(Characters::hexValue(text[i + 1]) * 16 + Characters::hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace kavri::platform
