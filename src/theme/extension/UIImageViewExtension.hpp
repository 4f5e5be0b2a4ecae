#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

/// Operations the screens use on image views.
struct UIImageViewExtension {
    /// Shows the framework image of that name as a template tinted in the role's colour; a name
    /// the bundle does not hold leaves the view without an image (the tint is set all the same).
    static void loadStyledImage(platform::ImageView& view, const std::string& imageName, KavriStyle::Color color);
    /// Fetches an image over HTTPS and shows it on the main queue: a 2xx answer shows its
    /// decoded image (PNG, JPEG or the first frame of a GIF, whatever the address says; none
    /// when it does not decode or states more than `maxImagePixels`); any failure (a body above
    /// `maxImageBytes`, a download longer than `downloadTotalSeconds`) or other status leaves the
    /// view as it was. A text that is no URL does nothing.
    static void imageFromUrl(const std::shared_ptr<platform::ImageView>& view, const std::string& imageURL);
    /// The picture in downloaded bytes, told by its signature rather than by the address it came
    /// from: PNG, JPEG, or the first frame of a GIF (the later frames are not decoded). None when
    /// the bytes are none of these or state more than `maxImagePixels`, which is checked before
    /// the decoders allocate.
    static std::shared_ptr<platform::Image> decodedImage(const std::vector<uint8_t>& bytes);

    static constexpr size_t maxImageBytes = 16 * 1024 * 1024;
    static constexpr size_t maxImagePixels = 4096 * 4096;
    static constexpr long downloadTotalSeconds = 120;
};

}  // namespace kavri
