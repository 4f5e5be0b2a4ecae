#pragma once

#include <cstdint>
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
    /// The host of the authority (what follows the "//" after the scheme, up to "/", "?" or
    /// "#"), without user information and port: "api.example.test" for
    /// "https://me@api.example.test:8443/v1"; an IP literal keeps its brackets. Nothing when the
    /// URL has no authority, or when a ":" after the host is not followed by a port number (digits
    /// only, at most 65535).
    std::optional<std::string> host() const;
    /// The port number written after the host; nothing when none is written.
    std::optional<uint16_t> port() const;
    /// The user information written before "@" in the authority; nothing when none is written.
    std::optional<std::string> user() const;
    /// The decoded local path of a file URL ("file:///a/b" or "file://localhost/a/b").
    std::optional<std::filesystem::path> filePath() const;

    /// Encodes every byte except the unreserved ones (letters, digits, "-", ".", "_", "~"), so
    /// that the result fits in one path segment whatever it held; "." and ".." alone are encoded
    /// too, so that they never read as dot segments.
    static std::string percentEncodePathSegment(std::string_view text);
    static std::string percentDecode(std::string_view text);

private:
    struct Authority {
        std::optional<std::string_view> user;
        std::string_view host;
        std::optional<uint16_t> port;
    };
    std::optional<Authority> authority() const;

    explicit URL(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace kavri::platform
