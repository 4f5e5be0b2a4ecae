/*
 * Builds the shared view tree of the flow's popups in code: a clear full-screen root holding a
 * dimming overlay, and a white rounded card centred on it. For two-button popups the card holds a
 * title, an optional message and a row of two equal-width buttons. makeTwoButtonCard calls
 * makeRoot, then makeCard, and gives every part the accessibility identifier prefix.outlet. Once
 * the titles are set, adjustButtons lays the tree out so the buttons have their real widths,
 * measures each wrapped title and gives both buttons, and the row, the taller height.
 */
#include "screens/popup/PopupLayout.hpp"

#include <algorithm>

#include "platform/ui/Screen.hpp"
#include "screens/components/KavriGhostButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"

namespace kavri {

using nib_layout::place;
using Role = KavriStyle::Color;

namespace {

// The card's margin on each side: makeCard subtracts twice this from the root's width, so on a
// 375-point screen the card asks for 327 points.
constexpr double kPopupLayoutCardInset = 24;
// Caps the card on wide screens. On a 768-point screen the full-width rule would ask for 720, but
// it only has priority 999, so the card stays at 360.
constexpr double kCardMaxWidth = 360;
constexpr double kCardPadding = 20;
// The horizontal gap between the left and right buttons in the row.
constexpr double kButtonSpacing = 12;

// For example, prefix "PopupViewController" and outlet "titleLabel" give the identifier
// "PopupViewController.titleLabel".
void named(platform::View& view, const std::string& prefix, const char* outlet) {
    view.accessibilityIdentifier = prefix + "." + outlet;
}

// Button titles may wrap: the row grows for the taller one.
void wrapTitle(platform::Button& button) {
    // Zero lines means no line limit, so a long title wraps onto more lines instead of being cut.
    // The 8-point left and right insets keep the text off the button's edges.
    button.titleLabel()->setNumberOfLines(0);
    button.titleLabel()->setLineBreakMode(platform::LineBreakMode::byWordWrapping);
    button.titleLabel()->setTextAlignment(platform::TextAlignment::center);
    button.contentEdgeInsets = {0, 8, 0, 8};
}

}  // namespace

std::shared_ptr<platform::View> PopupLayout::makeRoot(std::shared_ptr<platform::View>& overlayView) {
    // Sized to the main screen's bounds and resized with its superview through the autoresizing
    // mask.
    auto root = std::make_shared<platform::View>(platform::Screen::main().bounds());
    root->setBackgroundColor(platform::Color::clear());
    root->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;
    // The overlay is added before makeCard adds the card, so the card sits above the dimming. The
    // overlay is pinned to all four edges of the root.
    overlayView = place(*root, std::make_shared<platform::View>());
    nib_layout::pinEdges(*overlayView, *root);
    return root;
}

std::shared_ptr<platform::View> PopupLayout::makeCard(platform::View& root) {
    auto card = place(root, std::make_shared<platform::View>());
    card->setBackgroundColor(KavriStyle::color(Role::White));
    card->layer()->cornerRadius = KavriStyle::KAVRI_POPUP_ROUNDED_RADIUS;
    // The card's width is the root's width minus 48 points.
    auto fullWidth = card->widthAnchor().constraint(root.widthAnchor(), 1, -2 * kPopupLayoutCardInset);
    fullWidth->setPriority(999);  // above the labels' resistance to wrapping
    // Only width and centre are set here. The card's height comes from its content, which is
    // pinned to its top and bottom.
    platform::LayoutConstraint::activate({card->centerXAnchor().constraint(root.centerXAnchor()),
                                          card->centerYAnchor().constraint(root.centerYAnchor()),
                                          card->widthAnchor().constraintLessThanOrEqual(kCardMaxWidth), fullWidth});
    return card;
}

PopupLayout::TwoButtonCard PopupLayout::makeTwoButtonCard(const std::string& prefix, bool withMessage) {
    TwoButtonCard parts;
    parts.root = makeRoot(parts.overlayView);
    parts.card = makeCard(*parts.root);
    auto& card = *parts.card;
    named(*parts.overlayView, prefix, "overlayView");

    // The title sits 28 points below the card's top, with the card padding passed as its side
    // inset.
    parts.titleLabel = nib_layout::centredText(card, kCardPadding);
    named(*parts.titleLabel, prefix, "titleLabel");
    platform::LayoutConstraint::activate({parts.titleLabel->topAnchor().constraint(card.topAnchor(), 28)});
    // Tracks the lowest label, so the button row hangs 24 points below the message when there is
    // one and below the title otherwise.
    auto* above = parts.titleLabel.get();
    if (withMessage) {
        parts.messageLabel = nib_layout::centredText(card, kCardPadding);
        named(*parts.messageLabel, prefix, "messageLabel");
        platform::LayoutConstraint::activate(
            {parts.messageLabel->topAnchor().constraint(parts.titleLabel->bottomAnchor(), 12)});
        above = parts.messageLabel.get();
    }

    parts.buttonsView = place(card, std::make_shared<platform::View>());
    named(*parts.buttonsView, prefix, "buttonsView");
    nib_layout::pinSides(*parts.buttonsView, card, kCardPadding);
    // Starts at 45 points and is kept in the parts so adjustButtons can raise it later. Because
    // the row is also pinned 20 points above the card's bottom, the card grows with it.
    parts.heightOfButtonsConstraint = parts.buttonsView->heightAnchor().constraint(minimumButtonHeight);
    platform::LayoutConstraint::activate(
        {parts.buttonsView->topAnchor().constraint(above->bottomAnchor(), 24),
         parts.buttonsView->bottomAnchor().constraint(card.bottomAnchor(), -kCardPadding),
         parts.heightOfButtonsConstraint});

    parts.buttonLeft = place(*parts.buttonsView, std::make_shared<KavriGhostButton>());
    parts.buttonRight = place(*parts.buttonsView, KavriPrimaryButton::fromLayout({}));
    named(*parts.buttonLeft, prefix, "buttonLeft");
    named(*parts.buttonRight, prefix, "buttonRight");
    auto& buttons = *parts.buttonsView;
    // Both buttons take the full height of the row.
    for (platform::Button* button : {static_cast<platform::Button*>(parts.buttonLeft.get()),
                                     static_cast<platform::Button*>(parts.buttonRight.get())}) {
        wrapTitle(*button);
        platform::LayoutConstraint::activate({button->topAnchor().constraint(buttons.topAnchor()),
                                              button->bottomAnchor().constraint(buttons.bottomAnchor())});
    }
    // Left is flush with the leading edge, right with the trailing edge, 12 points apart and equal
    // in width. On a 327-point card the row is 287 wide, so each button gets (287 − 12) / 2 =
    // 137.5 points.
    platform::LayoutConstraint::activate(
        {parts.buttonLeft->leadingAnchor().constraint(buttons.leadingAnchor()),
         parts.buttonRight->leadingAnchor().constraint(parts.buttonLeft->trailingAnchor(), kButtonSpacing),
         parts.buttonRight->trailingAnchor().constraint(buttons.trailingAnchor()),
         parts.buttonRight->widthAnchor().constraint(parts.buttonLeft->widthAnchor())});
    return parts;
}

void PopupLayout::setButtonTitle(platform::Button& button, const std::optional<std::string>& title, Role role) {
    // With no text, the button keeps whatever title it already had.
    if (!title) return;
    platform::TextAttributes attributes;
    attributes.font = FontFaces::toFont(FontFace::Regular, 14);
    attributes.foregroundColor = KavriStyle::color(role);
    button.setAttributedTitle(platform::AttributedString(*title, attributes), platform::stateNormal);
}

// Measures with an off-screen label set up like the button's title: same font and wrapping,
// wrapped at the button's current frame width. The frame must therefore already be laid out. The
// height is bounded at 1000.
double PopupLayout::measuredTitleHeight(const platform::Button& button) {
    platform::Label measuring;
    measuring.setNumberOfLines(0);
    measuring.setLineBreakMode(platform::LineBreakMode::byWordWrapping);
    measuring.setFont(button.titleLabel()->font());
    measuring.setAttributedText(button.attributedTitle(platform::stateNormal).value_or(platform::AttributedString()));
    return measuring.sizeThatFits({button.frame().width(), 1000}).height;
}

double PopupLayout::buttonHeightFor(const platform::Button& button) {
    // For example, a title measuring 34 points needs 44, which is raised to the 45 minimum; a
    // three-line title measuring 51 gives 61.
    return std::max(measuredTitleHeight(button) + 10, minimumButtonHeight);
}

void PopupLayout::adjustButtons(KavriGhostButton& left, KavriPrimaryButton& right,
                                platform::LayoutConstraint* heightOfButtons, platform::View* buttonsView) {
    // The buttons' widths come from the layout, so lay it out before measuring.
    left.rootView().layoutIfNeeded();
    // Both buttons get the taller of the two heights, so the row stays even.
    const double height = std::max(buttonHeightFor(left), buttonHeightFor(right));
    left.setButtonHeight(height, true);
    right.setButtonHeight(height);
    // Both pointers come from weak outlets and may be null; either step is then skipped.
    if (heightOfButtons) heightOfButtons->setConstant(height);
    if (buttonsView) buttonsView->setNeedsUpdateConstraints();
}

}  // namespace kavri
