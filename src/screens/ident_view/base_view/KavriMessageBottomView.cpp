/*
 * Builds the bottom card that holds one title, styles it, and stores and shows the title text. The
 * same builder is registered under two names, so the message card and the success card get
 * identical layouts. The builder's dynamic_cast fills the outlets for either class, since the
 * success card derives from the message card. initCommon uses titleView unchecked, so the layout
 * must be loaded first.
 */
#include "screens/ident_view/base_view/KavriMessageBottomView.hpp"

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

/// One centred title, 20 pt in from the card's sides, 20 pt from its top and bottom.
std::vector<std::shared_ptr<platform::View>> buildMessageBottomViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    auto title = nib_layout::centredText(*content, 20);
    platform::LayoutConstraint::activate({title->topAnchor().constraint(content->topAnchor(), 20),
                                          title->bottomAnchor().constraint(content->bottomAnchor(), -20)});
    if (auto* view = dynamic_cast<KavriMessageBottomView*>(owner)) {
        view->contentView = content;
        view->titleView = title;
    }
    return {content};
}

// Both registrations share one builder; the success layout differs only by the name it is looked
// up under.
const bool messageBottomViewRegistered =
    (platform::Nib::registerNib("KavriMessageBottomView", buildMessageBottomViewLayout),
     platform::Nib::registerNib("KavriSuccessMessageBottomView", buildMessageBottomViewLayout), true);

}  // namespace

void KavriMessageBottomView::initCommon() {
    KavriRoundedBottomView::initCommon();
    titleView->setTextColor(KavriStyle::color(KavriStyle::Color::Message));
    titleView->setFont(FontFaces::toFont(FontFace::Bold, UIScreenExtension::isSmallPhoneScreen() ? 22 : 24));
}

void KavriMessageBottomView::setTitle(std::optional<std::string> title) {
    nib_layout::setText(title_, std::move(title), titleView);
}

}  // namespace kavri
