#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kavri::platform {

/// A URL text checked against RFC 3986's character set, after the platform's URL type. It may
/// be relative ("loading" is a URL; a JSON text, with its braces, quotes and spaces, is not).
class URL {
public:
    /// Nothing for an empty text or one holding a character that a URL cannot carry (space,
    /// control character, non-ASCII byte, quote, brace, ...) or a '%' not followed by two
    /// hexadecimal digits.
    static std::optional<URL> fromString(std::string_view text);
    /// "file://" followed by the absolute path, percent-encoded.
    static URL fileURL(const std::filesystem::path& path);

    const std::string& absoluteString() const { return text_; }
    /// The scheme in lower case, or an empty text for a relative URL.
    std::string scheme() const;
    bool isFileURL() const { return scheme() == "file"; }
    /// The decoded local path of a file URL ("file:///a/b" or "file://localhost/a/b").
    std::optional<std::filesystem::path> filePath() const;

    /// Encodes every byte except the unreserved ones (letters, digits, "-", ".", "_", "~"), so
    /// that the result fits in one path segment whatever it held; "." and ".." alone are encoded
    /// too, so that they never read as dot segments.
    static std::string percentEncodePathSegment(std::string_view text);
    static std::string percentDecode(std::string_view text);

private:
    explicit URL(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace kavri::platform
