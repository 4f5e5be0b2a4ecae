/*
 * Runs the intro screen. loadView registers the layout builder, which creates the views, connects
 * the weak outlets and wires the close and ready taps through weak references. viewDidLoad styles
 * the header, the close button and the ready button, and hides the ready button. viewDidAppear
 * lays out the view, measures an average title height, then starts a chain of delayed calls that
 * adds one item per step and finally fades the ready button in. Each item's frame depends on that
 * average and on the previous item's frame, kept in a map by index, so items must be added in
 * index order.
 */
#include "screens/intro/KavriIntroViewController.hpp"

#include <cmath>

#include "basics/Trimming.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/Utf8.hpp"
#include "platform/ui/Screen.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/KavriUIRouterProtocol.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using Keys = KavriTextService::Keys;
using nib_layout::place;

// Side margin of the header title and the ready button. The item list uses 16 instead, or 0 on
// small phones.
constexpr double kIntroViewControllerSideMargin = 24;

// From the top: the cross, the header, the list of items in its container, the ready button
// at the bottom of the safe area.
std::vector<std::shared_ptr<platform::View>> buildIntroViewControllerLayout(platform::Object* owner) {
    auto root = std::make_shared<platform::View>(platform::Screen::main().bounds());
    root->setBackgroundColor(KavriStyle::color(KavriStyle::Color::White));
    auto safe = root->safeAreaLayoutGuide();

    auto cross = place(*root, std::make_shared<platform::ImageView>());
    cross->contentMode = platform::ContentMode::scaleAspectFit;
    cross->accessibilityIdentifier = "KavriIntroViewController.closeButton";
    auto title = place(*root, std::make_shared<platform::Label>());
    title->setNumberOfLines(0);
    title->setTextAlignment(platform::TextAlignment::center);
    auto holder = place(*root, std::make_shared<platform::View>());
    auto list = place(*holder, std::make_shared<platform::ScrollView>());
    list->accessibilityIdentifier = "KavriIntroViewController.itemViewContainer";
    auto ready = place(*root, KavriPrimaryButton::fromLayout({0, 0, 0, KavriPrimaryButton::defaultHeight}));

    // Named so that the controller can hold them as outlets; viewDidLoad sets the leading constant
    // to 0 on small phones.
    auto titleTop = title->topAnchor().constraint(cross->bottomAnchor(), 8);
    auto holderLeading = holder->leadingAnchor().constraint(root->leadingAnchor(), 16);
    platform::LayoutConstraint::activate(
        {cross->widthAnchor().constraint(30), cross->heightAnchor().constraint(30),
         cross->trailingAnchor().constraint(safe.trailingAnchor(), -16),
         cross->topAnchor().constraint(safe.topAnchor(), 16), titleTop,
         title->leadingAnchor().constraint(root->leadingAnchor(), kIntroViewControllerSideMargin),
         title->trailingAnchor().constraint(root->trailingAnchor(), -kIntroViewControllerSideMargin),
         holder->topAnchor().constraint(title->bottomAnchor(), 16), holderLeading,
         // Centred, so that the leading margin is the margin on both sides.
         holder->centerXAnchor().constraint(root->centerXAnchor()),
         holder->bottomAnchor().constraint(ready->topAnchor(), -16), ready->heightAnchor().constraint(50),
         ready->leadingAnchor().constraint(root->leadingAnchor(), kIntroViewControllerSideMargin),
         ready->trailingAnchor().constraint(root->trailingAnchor(), -kIntroViewControllerSideMargin),
         ready->bottomAnchor().constraint(safe.bottomAnchor(), -16)});
    // The scroll view fills the holder exactly, so its bounds are what slotFor divides.
    nib_layout::pinEdges(*list, *holder);

    if (auto* screen = dynamic_cast<KavriIntroViewController*>(owner)) {
        screen->closeButton = cross;
        screen->titleLabel = title;
        screen->containerOfScrollView = holder;
        screen->itemViewContainer = list;
        screen->readyButton = ready;
        screen->headerTitleConstraint = titleTop;
        screen->containerLeadingConstraint = holderLeading;
        // Taps capture a weak reference, so the views and their handlers do not keep the
        // controller alive; a tap after it is gone does nothing.
        std::weak_ptr<platform::ViewController> weak = screen->weak_from_this();
        OverlayLayouts::onTap(*cross, [weak] {
            if (auto self = std::dynamic_pointer_cast<KavriIntroViewController>(weak.lock())) self->didTapCloseButton();
        });
        ready->addTarget(
            owner,
            [weak](platform::Control&) {
                if (auto self = std::dynamic_pointer_cast<KavriIntroViewController>(weak.lock()))
                    self->didTapReadyButton();
            },
            platform::touchUpInside);
    }
    return {root};
}

// The first five characters of the text trimmed of white space and line breaks: a title that
// surely fits on one line.
std::string shortTitle(const std::string& text) {
    // Trimmed first, then decoded to code points, so the cut at five never splits a multi-byte
    // character. For example, "  Scan your ID" gives "Scan " with its trailing space; shorter
    // texts are kept whole.
    const auto characters = platform::Utf8::decode(trimmed(text, Blanks::whitespaceAndNewlines));
    return platform::Utf8::encode(std::u32string_view(characters).substr(0, 5));
}

}  // namespace

KavriIntroViewController::KavriIntroViewController()
    : platform::ViewController(nibName), introItems_(KavriSDK::shared().config().getIntroData()) {}

void KavriIntroViewController::loadView() {
    // Registered before the base loadView, which loads the layout under nibName and so calls the
    // builder with this controller as owner.
    OverlayLayouts::registerLayout(nibName, buildIntroViewControllerLayout);
    platform::ViewController::loadView();
}

void KavriIntroViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    const bool small = UIScreenExtension::isSmallPhoneScreen();
    // With a zero leading margin and the holder centred, the list spans the full width.
    if (auto leading = containerLeadingConstraint.lock(); leading && small) leading->setConstant(0);

    if (auto cross = closeButton.lock()) {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        // The returned button is kept in lottieCloseButton_; its tap ends in the same abort
        // question as the plain close tap.
        lottieCloseButton_ = OverlayLayouts::setupCloseButton(cross, KavriStyle::Color::Gray, [weak] {
            if (auto self = std::dynamic_pointer_cast<KavriIntroViewController>(weak.lock()))
                self->onTappedLottieCloseButton();
        });
    }
    if (auto title = titleLabel.lock()) {
        title->setFont(FontFaces::toFont(FontFace::Regular, small ? 28 : 30));
        title->setText(KavriTextService::shared().text(Keys::kavri_platform_intro_header));
        title->setTextColor(KavriStyle::color(KavriStyle::Color::Primary_Header));
    }
    if (auto ready = readyButton.lock()) {
        ready->setTitle(KavriTextService::shared().text(Keys::kavri_platform_intro_button_ready));
        // Stays hidden until executeRepeatedly has added every item.
        ready->setHidden(true);
    }
}

void KavriIntroViewController::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    KavriTelvane::shared().startEvent("TS_Introduction Screen");
    KavriTelvane::shared().recordEvent("Introduction screen shown");
    // Forced first so that the list's bounds are final before slotFor reads them.
    view()->layoutIfNeeded();
    const int count = static_cast<int>(introItems_.size());
    // Must be known before the first item is added, since addItemView sizes every item against it.
    avgTextHeight_ = calculateAverageHeighForTitleItem(count);
    executeRepeatedly(0, count);
}

void KavriIntroViewController::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    KavriTelvane::shared().endEvent("TS_Introduction Screen");
}

KavriIntroViewController::Slot KavriIntroViewController::slotFor(int count) const {
    auto list = itemViewContainer.lock();
    // Without the list the slot is zero by zero.
    if (!list) return {0, 0};
    const auto size = list->bounds().size;
    // Single precision, then whole points, as the slot is laid out.
    const float height = (static_cast<float>(std::floor(size.height)) -
                          static_cast<float>(PADDING_ITEM_VIEW) * static_cast<float>(count - 1)) /
                         static_cast<float>(MAX_INTRO_ITEMS);
    return {std::trunc(size.width), std::trunc(static_cast<double>(height))};
}

double KavriIntroViewController::calculateAverageHeighForTitleItem(int count) const {
    // No items, no average; count below one would also break the padding term.
    if (count < 1) return 0;
    const auto slot = slotFor(count);
    const auto titleHeight = [&slot](const std::shared_ptr<KavriIntroItemView>& item) {
        item->setFrame({0, 0, slot.width, slot.height});
        item->layoutIfNeeded();
        auto title = item->titleView.lock();
        return title ? title->frame().height() : 0.0;
    };
    // Three or more: each item is built and laid out in a slot only to measure its title, then
    // dropped. For example, title heights of 40, 20 and 30 give an average of 30.
    if (count >= 3) {
        double sum = 0;
        for (const auto& intro : introItems_) {
            sum += titleHeight(KavriIntroItemView::make(intro));
        }
        return sum / count;
    }
    // One or two items: the height of a one-line title.
    auto probe = KavriIntroItemView::make(introItems_.front());
    if (auto title = probe->titleView.lock()) title->setText(shortTitle(title->text()));
    return titleHeight(probe);
}

void KavriIntroViewController::executeRepeatedly(int index, int count) {
    if (index < count) {
        addItemView(introItems_[static_cast<size_t>(index)], index, count);
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        // The next item is added one delay later. The weak capture ends the chain if the
        // controller is gone, and the index and count are copied into the closure.
        platform::DispatchQueue::main().asyncAfter(platform::seconds(ADDING_ITEM_DELAY_TIME), [weak, index, count] {
            if (auto self = std::dynamic_pointer_cast<KavriIntroViewController>(weak.lock()))
                self->executeRepeatedly(index + 1, count);
        });
        return;
    }
    auto ready = readyButton.lock();
    if (!ready) return;
    // Made transparent before unhiding so it fades in rather than appearing at full opacity.
    ready->setAlpha(0);
    ready->setHidden(false);
    platform::View::animate(DISPLAY_ITEM_DELAY_TIME, [ready] { ready->setAlpha(1); });
}

void KavriIntroViewController::addItemView(const IntroItem& item, int index, int count) {
    auto list = itemViewContainer.lock();
    if (!list) return;
    const auto slot = slotFor(count);
    auto view = KavriIntroItemView::make(item);
    double top = 0;
    // The first item, or one whose predecessor is missing from the map, starts at the top.
    if (auto previous = introViewItems_.find(index - 1); previous != introViewItems_.end()) {
        top = previous->second->frame().maxY();
    }
    // Two points below the previous item's bottom, for example 198 + 2 = 200 for the second item.
    const double y = std::trunc(top + PADDING_ITEM_VIEW);
    view->setFrame({0, y, slot.width, slot.height});
    view->layoutIfNeeded();
    // A title taller than the average lengthens the item by the difference, a shorter one
    // shortens it.
    const auto title = view->titleView.lock();
    const double titleHeight = title ? title->frame().height() : 0;
    // The difference is truncated toward zero. With a slot of 198 and an average of 30, a title of
    // 40 gives 198 − trunc(−10) = 208, and one of 20 gives 188. An average of 30.6 with a title of
    // 20 gives 198 − 10 = 188.
    const double height = slot.height - std::trunc(avgTextHeight_ - titleHeight);
    view->setFrame({0, y, slot.width, height});
    // Transparent before it is added, so the animation below fades it in.
    view->setAlpha(0);
    view->layoutIfNeeded();
    // Stored by index so that the next item can read this one's bottom.
    introViewItems_[index] = view;
    list->addSubview(view);
    // The content grows by each item's height, which lets items past the third scroll into view.
    list->setContentSize({slot.width, list->contentSize().height + height});
    platform::View::animate(DISPLAY_ITEM_DELAY_TIME, [view] { view->setAlpha(1); });

    // An item without an image key keeps an empty illustration.
    if (!item.imageUrl) return;
    const auto animation = KavriIntroItemView::getDefaultJsonImageUrl(*item.imageUrl);
    // The animation is used only for a known key with a non-empty source. Otherwise showImage
    // tries the server's URL, then the bundle image.
    if (animation && !animation->empty()) {
        view->showLottieJSONImage(*item.imageUrl);
    } else {
        view->showImage(*item.imageUrl);
    }
}

void KavriIntroViewController::didTapReadyButton() {
    KavriTelvane::shared().recordEvent("Intro_Ready Button");
    // Without a handler set, ready only records the event.
    if (proceedAfterIntro) proceedAfterIntro();
}

void KavriIntroViewController::didTapCloseButton() {
    KavriTelvane::shared().recordEvent("Intro_Cancel Button");
    // Asks for the abort popup with the REST cancel call enabled; without a router the tap only
    // records the event.
    if (auto router = KavriUIRouterProtocol::shared()) router->showAbortPopup(true);
}

void KavriIntroViewController::onTappedLottieCloseButton() {
    // Same path as the plain close button, including the recorded event.
    didTapCloseButton();
}

}  // namespace kavri
