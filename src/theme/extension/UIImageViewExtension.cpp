#include "theme/extension/UIImageViewExtension.hpp"

#include <cstring>

#include "platform/foundation/URL.hpp"
#include "platform/media/Jpeg.hpp"
#include "platform/network/HttpClient.hpp"
#include "platform/ui/GifDecoder.hpp"
#include "platform/ui/Image.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

namespace {

bool startsWith(const std::vector<uint8_t>& bytes, std::string_view signature) {
    return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

std::shared_ptr<platform::Image> UIImageViewExtension::decodedImage(const std::vector<uint8_t>& bytes) {
    const auto maxPixels = maxImagePixels;
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) {
        // The header chunk follows the signature: length, "IHDR", width, height.
        if (bytes.size() < 24 || uint64_t{bigEndian32(&bytes[16])} * bigEndian32(&bytes[20]) > maxPixels) {
            return nullptr;
        }
        return platform::Image::fromPngData(bytes);
    }
    if (startsWith(bytes, "\xFF\xD8\xFF")) {
        auto bitmap = platform::Jpeg::decode(bytes, static_cast<int64_t>(maxPixels));
        if (!bitmap) return nullptr;
        const cv::Mat rgba = bitmap->rgba();
        return platform::Image::fromRgba(rgba.cols, rgba.rows, rgba.data);
    }
    // The view shows a still picture: the frames after the first are never decoded.
    if (startsWith(bytes, "GIF8")) return platform::GifDecoder::decodeFirstFrame(bytes);
    return nullptr;
}

void UIImageViewExtension::loadStyledImage(platform::ImageView& view, const std::string& imageName,
                                           KavriStyle::Color color) {
    auto image = KavriBundleHelper::shared().image(imageName);
    view.setImage(image ? image->withRenderingMode(platform::ImageRenderingMode::alwaysTemplate) : nullptr);
    view.setTintColor(KavriStyle::color(color));
}

void UIImageViewExtension::imageFromUrl(const std::shared_ptr<platform::ImageView>& view, const std::string& imageURL) {
    if (!view || !platform::URL::fromString(imageURL)) return;
    platform::HttpRequest request;
    request.url = imageURL;
    request.stallTimeoutSeconds = 60;
    request.totalTimeoutSeconds = downloadTotalSeconds;
    request.maxBodyBytes = maxImageBytes;
    // The transfer holds the view until it ends; no earlier request is cancelled. The image is
    // decoded on the transfer's thread and only shown on the main queue.
    platform::HttpClient::performAndPrepare(
        std::move(request), [view](platform::HttpResponse response) -> std::function<void()> {
            if (!response.completed || response.status < 200 || response.status > 299) return nullptr;
            auto image = decodedImage(std::vector<uint8_t>(response.body.begin(), response.body.end()));
            return [view, image] { view->setImage(image); };
        });
}

}  // namespace kavri
