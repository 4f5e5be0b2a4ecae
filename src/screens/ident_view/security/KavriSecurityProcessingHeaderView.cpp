/*
 * Registers a code-built layout under the header view's nib name and styles the title it produces
 * when the view initialises. The layout function fills the view's outlets only when its owner is
 * this view type. initCommon does only the base styling when the weak title outlet is empty.
 */
#include "screens/ident_view/security/KavriSecurityProcessingHeaderView.hpp"

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

/// The title centred in the content, wrapping, with room around it.
std::vector<std::shared_ptr<platform::View>> buildSecurityProcessingHeaderViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    auto title = nib_layout::place(*content, std::make_shared<platform::Label>());
    title->setNumberOfLines(0);
    title->setTextAlignment(platform::TextAlignment::center);
    // The title keeps 16 points from each side and is centred vertically with at least 12 above
    // it, so the content must be at least the wrapped title's height plus 24.
    platform::LayoutConstraint::activate({title->leadingAnchor().constraint(content->leadingAnchor(), 16),
                                          title->trailingAnchor().constraint(content->trailingAnchor(), -16),
                                          title->topAnchor().constraintGreaterThanOrEqual(content->topAnchor(), 12),
                                          title->centerYAnchor().constraint(content->centerYAnchor())});
    if (auto* view = dynamic_cast<KavriSecurityProcessingHeaderView*>(owner)) {
        view->contentView = content;
        view->titleView = title;
    }
    return {content};
}

// Runs the registration during static initialisation; the bool exists only so the call has a place
// to run.
const bool securityProcessingHeaderViewRegistered =
    (platform::Nib::registerNib("KavriSecurityProcessingHeaderView", buildSecurityProcessingHeaderViewLayout), true);

}  // namespace

void KavriSecurityProcessingHeaderView::initCommon() {
    KavriRoundedView::initCommon();
    auto title = titleView.lock();
    if (!title) return;
    title->setText(
        KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_securityfeature_analyzing_v4_header));
    title->setTextColor(KavriStyle::color(KavriStyle::Color::Message));
    // Small phone screens get the 18-point size, others 22.
    title->setFont(FontFaces::toFont(FontFace::Regular,
                                     UIScreenExtension::isSmallPhoneScreen() ? SMALL_SCREEN_FONT_SIZE : FONT_SIZE));
}

}  // namespace kavri
