#include "presentation/extension/UIImageViewExtension.hpp"

#include "platform/ui/Image.hpp"
#include "presentation/helper/KavriBundleHelper.hpp"

namespace kavri {

void UIImageViewExtension::loadStyledImage(platform::ImageView& view, const std::string& imageName,
                                           KavriStyle::Color color) {
    auto image = KavriBundleHelper::shared().image(imageName);
    view.setImage(image ? image->withRenderingMode(platform::ImageRenderingMode::alwaysTemplate) : nullptr);
    view.setTintColor(KavriStyle::color(color));
}

}  // namespace kavri
