/*
 * Puts images into image views: either a bundled image drawn as a template in a style colour, or
 * an image downloaded from a URL.
 */
#include "presentation/extension/UIImageViewExtension.hpp"

#include "platform/foundation/URL.hpp"
#include "platform/network/HttpClient.hpp"
#include "platform/ui/Image.hpp"
#include "presentation/helper/KavriBundleHelper.hpp"

namespace kavri {

void UIImageViewExtension::loadStyledImage(platform::ImageView& view, const std::string& imageName,
                                           KavriStyle::Color color) {
    auto image = KavriBundleHelper::shared().image(imageName);
    // Template rendering makes the image take the tint colour. A missing image clears the view,
    // but the tint is still set.
    view.setImage(image ? image->withRenderingMode(platform::ImageRenderingMode::alwaysTemplate) : nullptr);
    view.setTintColor(KavriStyle::color(color));
}

void UIImageViewExtension::imageFromUrl(const std::shared_ptr<platform::ImageView>& view, const std::string& imageURL) {
    // Returns silently for a null view or a string that does not parse as a URL.
    if (!view || !platform::URL::fromString(imageURL)) return;
    platform::HttpRequest request;
    request.url = imageURL;
    request.stallTimeoutSeconds = 60;
    // The transfer holds the view until it ends; no earlier request is cancelled.
    platform::HttpClient::perform(std::move(request), [view](platform::HttpResponse response) {
        // An incomplete transfer or a status outside 200–299 leaves the current image in place.
        // Otherwise the body is decoded as PNG.
        if (!response.completed || response.status < 200 || response.status > 299) return;
        const std::vector<uint8_t> bytes(response.body.begin(), response.body.end());
        view->setImage(platform::Image::fromPngData(bytes));
    });
}

}  // namespace kavri
