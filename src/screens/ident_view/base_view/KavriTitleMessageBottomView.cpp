/*
 * Builds the title-and-message card's view tree in code, registers it under its name, and lets
 * screens fill the bottom slot with a full-width view or a square. The slot's height constraint is
 * kept in bottomViewHeightConstraint so the square path can refit the slot; the full-width path
 * leaves it at 65 points. Fonts and colours come from a static helper shared with the progress-bar
 * card. initCommon dereferences the text outlets, so the layout must have filled them first.
 */
#include "screens/ident_view/base_view/KavriTitleMessageBottomView.hpp"

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

/// Title and message at the top, the slot at the bottom; spare height opens between them.
std::vector<std::shared_ptr<platform::View>> buildTitleMessageBottomViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    auto [title, message, slot] = nib_layout::titleMessageSlot(*content);
    // 50 + 15 = 65 points: room for a 50-point bar with 7.5 points above and below it.
    auto slotHeight = slot->heightAnchor().constraint(KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT +
                                                      KavriTitleMessageBottomView::SUBVIEW_BOTTOM_PADDING);
    platform::LayoutConstraint::activate({slotHeight});
    if (auto* view = dynamic_cast<KavriTitleMessageBottomView*>(owner)) {
        view->contentView = content;
        view->titleView = title;
        view->messageView = message;
        view->bottomView = slot;
        view->bottomViewHeightConstraint = slotHeight;
    }
    return {content};
}

// Registration happens during static initialisation; the bool only forces the call.
const bool titleMessageBottomViewRegistered =
    (platform::Nib::registerNib("KavriTitleMessageBottomView", buildTitleMessageBottomViewLayout), true);

}  // namespace

void KavriTitleMessageBottomView::styleTitleAndMessage(platform::Label& titleView, platform::Label& messageView) {
    // Small phone screens get 22-point title and 16-point message fonts; other screens get 24 and
    // 18.
    const bool small = UIScreenExtension::isSmallPhoneScreen();
    titleView.setTextColor(KavriStyle::color(KavriStyle::Color::Message));
    titleView.setFont(FontFaces::toFont(FontFace::Bold, small ? 22 : 24));
    messageView.setTextColor(KavriStyle::color(KavriStyle::Color::Message));
    messageView.setFont(FontFaces::toFont(FontFace::Regular, small ? 16 : 18));
}

void KavriTitleMessageBottomView::initCommon() {
    KavriRoundedBottomView::initCommon();
    styleTitleAndMessage(*titleView, *messageView);
}

void KavriTitleMessageBottomView::setTitle(std::optional<std::string> title) {
    nib_layout::setText(title_, std::move(title), titleView);
}

void KavriTitleMessageBottomView::setMessage(std::optional<std::string> message) {
    nib_layout::setText(message_, std::move(message), messageView);
}

void KavriTitleMessageBottomView::addViewAtBottom(const std::shared_ptr<platform::View>& subView, double height) {
    // Only the leading edge is pinned; centring horizontally makes the trailing inset 15 points as
    // well.
    nib_layout::centreInSlot(*bottomView, subView, height, SUBVIEW_BOTTOM_PADDING);
}

void KavriTitleMessageBottomView::addSquareViewAtBottom(const std::shared_ptr<platform::View>& subView, double size) {
    subView->translatesAutoresizingMaskIntoConstraints = false;
    bottomView->addSubview(subView);
    platform::LayoutConstraint::activate({subView->centerYAnchor().constraint(bottomView->centerYAnchor()),
                                          subView->centerXAnchor().constraint(bottomView->centerXAnchor())});
    // Example: a size of 70 gives an 85-point slot, whose centre at 42.5 matches a square topped
    // at 7.5. The top and centre constraints agree only because the slot stays padding plus size.
    bottomViewHeightConstraint->setConstant(SUBVIEW_BOTTOM_PADDING + size);
    platform::LayoutConstraint::activate(
        {subView->topAnchor().constraint(bottomView->topAnchor(), SUBVIEW_BOTTOM_PADDING / 2),
         subView->heightAnchor().constraint(size), subView->widthAnchor().constraint(size)});
}

}  // namespace kavri
