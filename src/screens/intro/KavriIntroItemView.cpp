/*
 * Builds one intro page and picks its illustration. make registers the layout builder under the
 * nib name and loads the layout, which fills the weak outlets. It then styles the title and sets
 * its text from the text service. A fixed table maps three image keys to an animation asset and a
 * bundle image name. The two static lookups read that table, and the two show methods use them to
 * lay an animation over the image view or to set a downloaded or bundled image.
 */
#include "screens/intro/KavriIntroItemView.hpp"

#include <array>

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIImageViewExtension.hpp"
#include "theme/extension/UIViewExtension.hpp"
#include "theme/helper/KavriBundleHelper.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

// One row of the lookup table: the image key as the text service names it, the animation played
// for it, and the bundle image used when the server text for the key is empty.
struct KnownImage {
    const char* imageKey;
    AssetAnimationKey animation;
    const char* bundleImage;
};

constexpr std::array<KnownImage, 3> kKnownImages{{
    {"kavri.platform.intro.iddoc.imageUrl", AssetAnimationKey::kavri_platform_intro_animationUrl_iddoc, "Intro_ID_Doc"},
    {"kavri.platform.intro.lighting.imageUrl", AssetAnimationKey::kavri_platform_intro_animationUrl_lighting,
     "Intro_Lighting"},
    {"kavri.platform.intro.selfie.imageUrl", AssetAnimationKey::kavri_platform_intro_animationUrl_selfie,
     "Intro_Selfie"},
}};

// Linear search by string equality over the three rows. It returns a pointer into the static
// table, valid for the whole program, or null for any other key.
const KnownImage* knownImage(const std::string& imageKey) {
    for (const auto& known : kKnownImages) {
        if (imageKey == known.imageKey) return &known;
    }
    return nullptr;
}

// The illustration fills the item above its title; the title takes the lines it needs.
std::vector<std::shared_ptr<platform::View>> buildIntroItemViewLayout(platform::Object* owner) {
    using nib_layout::place;
    auto container = std::make_shared<platform::View>();
    auto image = place(*container, std::make_shared<platform::ImageView>());
    image->contentMode = platform::ContentMode::scaleAspectFit;
    auto title = nib_layout::centredText(*container, 8);
    platform::LayoutConstraint::activate({image->topAnchor().constraint(container->topAnchor(), 4),
                                          image->leadingAnchor().constraint(container->leadingAnchor(), 8),
                                          image->trailingAnchor().constraint(container->trailingAnchor(), -8),
                                          title->topAnchor().constraint(image->bottomAnchor(), 6),
                                          title->bottomAnchor().constraint(container->bottomAnchor(), -4)});
    // The outlets are set only when the owner is an intro item view. Any other owner gets the
    // views without outlets, and make then finds no title and returns the view unstyled.
    if (auto* item = dynamic_cast<KavriIntroItemView*>(owner)) {
        item->containerView = container;
        item->titleView = title;
        item->imageView = image;
    }
    // Only the container is returned; the image and title are reached through it and through the
    // outlets.
    return {container};
}

}  // namespace

KavriIntroItemView::KavriIntroItemView(IntroItem item) : platform::View(platform::Rect{}), item_(std::move(item)) {}

std::shared_ptr<KavriIntroItemView> KavriIntroItemView::make(IntroItem item) {
    auto view = std::make_shared<KavriIntroItemView>(std::move(item));
    // Registered before the layout is loaded, so that setupFromXibFile finds this builder under
    // the nib name and calls it with the new view as owner.
    OverlayLayouts::registerLayout(nibName, buildIntroItemViewLayout);
    UIViewExtension::setupFromXibFile(*view);
    auto title = view->titleView.lock();
    if (!title) return view;
    // Small phones get 16 points, others 18.
    title->setFont(FontFaces::toFont(FontFace::Regular, UIScreenExtension::isSmallPhoneScreen() ? 16 : 18));
    // The title is looked up unchanged: a server key or the text itself. An item without a
    // title shows none.
    const auto key = view->item_->title.value_or("");
    title->setText(KavriTextService::shared().text(key));
    title->setTextColor(KavriStyle::color(KavriStyle::Color::Text));
    return view;
}

std::optional<std::string> KavriIntroItemView::getDefaultJsonImageUrl(const std::string& imageKey) {
    const auto* known = knownImage(imageKey);
    if (!known) return std::nullopt;
    // A known key can still yield an empty source; addItemView checks for that before choosing the
    // animation path.
    return KavriAnimationAssets::asset(known->animation);
}

std::optional<std::string> KavriIntroItemView::getDefaultImageName(const std::string& imageKey) {
    const auto* known = knownImage(imageKey);
    if (!known) return std::nullopt;
    return std::string(known->bundleImage);
}

void KavriIntroItemView::showLottieJSONImage(const std::string& imageKey) {
    auto image = imageView.lock();
    const auto source = getDefaultJsonImageUrl(imageKey);
    // Nothing happens if the image view is gone or the key has no row in the table.
    if (!image || !source) return;
    // Played once over the image view, which stays underneath as it is.
    lottieImageView_ = UIViewExtension::showNewLottieViewAt(image, *source, false, std::nullopt, lottieImageView_);
}

void KavriIntroItemView::showImage(const std::string& imageKey) {
    auto image = imageView.lock();
    if (!image) return;
    const auto& texts = KavriTextService::shared();
    // A non-empty server text under the image key wins and is downloaded as the image's URL; only
    // an empty value falls back to the bundle image.
    if (!texts.hasEmptyValue(imageKey)) {
        UIImageViewExtension::imageFromUrl(image, texts.text(imageKey));
        return;
    }
    if (const auto name = getDefaultImageName(imageKey)) {
        // An unknown key, or a bundle without the named image, leaves the image view unchanged.
        if (auto bundled = KavriBundleHelper::shared().image(*name)) image->setImage(bundled);
    }
}

}  // namespace kavri
