/*
 * Builds the bottom card of the capture screen. A layout builder is registered under the nib name
 * "KavriCaptureDocMessageBottomView" during static initialisation. It creates the content view,
 * the message label and an actions view holding the square capture button, and it writes them into
 * the owner's outlets. initCommon then styles the message and gives the button its accessibility
 * label. setMessage and setCaptureImageUrl store their values and push them into those views.
 */
#include "screens/ident_view/additional_document/KavriCaptureDocMessageBottomView.hpp"

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using nib_layout::place;

/// The message at the top and the square capture button centred at the bottom; spare height
/// opens between them.
std::vector<std::shared_ptr<platform::View>> buildCaptureDocMessageBottomViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    auto message = nib_layout::centredText(*content, 20);
    auto actions = place(*content, std::make_shared<platform::View>());
    nib_layout::pinSides(*actions, *content, 0);
    auto button = place(*actions, KavriLottieButton::createNewButton(""));
    // The button is square, with its width and height both set to this size. Because the actions
    // view is pinned to the button's top and bottom, it is exactly as tall as the button.
    const double size = KavriRoundedBottomView::SUBVIEW_BOTTOM_SQUARE_SIZE;
    // The actions view ends half of SUBVIEW_BOTTOM_PADDING above the content's bottom (15 / 2 =
    // 7.5 points). The at-least-10 gap below the message takes up any spare height.
    platform::LayoutConstraint::activate(
        {message->topAnchor().constraint(content->topAnchor(), 20),
         actions->topAnchor().constraintGreaterThanOrEqual(message->bottomAnchor(), 10),
         actions->bottomAnchor().constraint(content->bottomAnchor(),
                                            -KavriCaptureDocMessageBottomView::SUBVIEW_BOTTOM_PADDING / 2),
         button->topAnchor().constraint(actions->topAnchor()),
         button->bottomAnchor().constraint(actions->bottomAnchor()),
         button->centerXAnchor().constraint(actions->centerXAnchor()), button->widthAnchor().constraint(size),
         button->heightAnchor().constraint(size)});
    // Outlets are filled only when the owner is this class; any other owner gets the views without
    // outlets.
    if (auto* view = dynamic_cast<KavriCaptureDocMessageBottomView*>(owner)) {
        view->contentView = content;
        view->messageView = message;
        view->bottomView = actions;
        view->captureButton = button;
    }
    return {content};
}

// The comma expression runs the registration during static initialisation; the bool exists only to
// hold its result.
const bool captureDocMessageBottomViewRegistered =
    (platform::Nib::registerNib("KavriCaptureDocMessageBottomView", buildCaptureDocMessageBottomViewLayout), true);

}  // namespace

void KavriCaptureDocMessageBottomView::initCommon() {
    KavriRoundedBottomView::initCommon();
    messageView->setTextColor(KavriStyle::color(KavriStyle::Color::Message));
    // The message uses 18 points on small phone screens and 20 otherwise.
    messageView->setFont(FontFaces::toFont(FontFace::Regular, UIScreenExtension::isSmallPhoneScreen() ? 18 : 20));
    captureButton->isAccessibilityElement = true;
    const auto label = KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_label_capture);
    // If the returned label still contains captureKey, the server has no text for it, so the
    // English "Capture" is used instead.
    captureButton->accessibilityLabel = label.find(captureKey) == std::string::npos ? label : "Capture";
}

void KavriCaptureDocMessageBottomView::setMessage(std::optional<std::string> message) {
    nib_layout::setText(message_, std::move(message), messageView);
}

void KavriCaptureDocMessageBottomView::setCaptureImageUrl(std::optional<std::string> fileOrUrl) {
    captureImageUrl_ = std::move(fileOrUrl);
    // The value is stored even when the button is missing. None leaves the button's current look
    // unchanged.
    if (captureImageUrl_ && captureButton) captureButton->setFileUrl(*captureImageUrl_);
}

}  // namespace kavri
