#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kavri/IntroItem.hpp"
#include "platform/ui/AnimationView.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/View.hpp"

namespace kavri {

/// One page of the intro screen: an illustration above the item's title. The title is a key of
/// the server's texts or the text itself; the illustration is chosen by the item's image key
/// (an animation, a downloaded image or a bundle image, see showLottieJSONImage and showImage).
/// Main queue only.
class KavriIntroItemView : public platform::View {
public:
    static constexpr const char* nibName = "KavriIntroItemView";

    /// A view of the item: its layout loaded with a zero frame, the item's title shown.
    static std::shared_ptr<KavriIntroItemView> make(IntroItem item);
    /// Use make(): the layout is pinned to the view, which needs the view's shared owner.
    explicit KavriIntroItemView(IntroItem item);

    // Outlets, connected by the layout.
    std::weak_ptr<platform::View> containerView;
    std::weak_ptr<platform::Label> titleView;
    std::weak_ptr<platform::ImageView> imageView;

    const std::optional<IntroItem>& introItem() const { return item_; }
    const std::shared_ptr<platform::AnimationView>& lottieImageView() const { return lottieImageView_; }

    /// Lays an animation view over the image view (made on first use) and plays the image key's
    /// animation once when it arrives.
    void showLottieJSONImage(const std::string& imageKey);
    /// The image the server's texts name under the image key (downloaded), else the key's
    /// bundle image, else the image view stays as it is.
    void showImage(const std::string& imageKey);
    /// The animation source of a known image key; nothing for other keys or without a source.
    static std::optional<std::string> getDefaultJsonImageUrl(const std::string& imageKey);
    /// The bundle image of a known image key.
    static std::optional<std::string> getDefaultImageName(const std::string& imageKey);

private:
    std::optional<IntroItem> item_;
    std::shared_ptr<platform::AnimationView> lottieImageView_;
};

}  // namespace kavri
