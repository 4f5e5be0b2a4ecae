/*
 * Code shared by the two-button popups. connect takes a built TwoButtonCard, keeps weak outlets to
 * its parts and routes both button taps to the subclass's virtual handlers. styleCard, called by
 * subclasses from viewDidLoad, applies the stored title texts and colours, then sizes the buttons.
 * The weak outlets rely on the view tree owning the views.
 */
#include "screens/popup/TwoButtonPopupViewController.hpp"

#include "theme/KavriStyle.hpp"

namespace kavri {

using Role = KavriStyle::Color;

void TwoButtonPopupViewController::connect(const PopupLayout::TwoButtonCard& parts) {
    // Only weak copies are kept; the returned root owns the parts.
    heightOfButtonsConstraint = parts.heightOfButtonsConstraint;
    buttonsView = parts.buttonsView;
    titleLabel = parts.titleLabel;
    overlayView = parts.overlayView;
    buttonLeft = parts.buttonLeft;
    buttonRight = parts.buttonRight;
    // The actions hold the controller weakly and call through the virtual handlers, so each
    // subclass decides what a tap does.
    parts.buttonLeft->addTarget(this, PopupLayout::action(*this, &TwoButtonPopupViewController::onLeftButtonClick),
                                platform::touchUpInside);
    parts.buttonRight->addTarget(this, PopupLayout::action(*this, &TwoButtonPopupViewController::onRightButtonClick),
                                 platform::touchUpInside);
}

void TwoButtonPopupViewController::styleCard(FontFace titleFace) {
    auto title = titleLabel.lock();
    title->setFont(FontFaces::toFont(titleFace, 20.01));
    // A missing title shows as empty text. A missing button title leaves that button's title
    // unchanged.
    title->setText(mainTitle.value_or(""));
    title->setTextColor(KavriStyle::color(Role::Primary_Header));
    PopupLayout::setButtonTitle(*buttonLeft.lock(), leftButtonTitle, Role::Secondary_Button_Text);
    PopupLayout::setButtonTitle(*buttonRight.lock(), rightButtonTitle, Role::Primary_Button_Text);
    overlayView.lock()->setBackgroundColor(KavriStyle::color(Role::Background).withAlphaComponent(0.5));
    // Must follow setting the titles, because the sizing measures the attributed titles set just
    // above.
    adjustLayoutOfButtons();
}

void TwoButtonPopupViewController::adjustLayoutOfButtons() {
    // An outlet that has expired gives adjustButtons a null pointer, which it skips.
    PopupLayout::adjustButtons(*buttonLeft.lock(), *buttonRight.lock(), heightOfButtonsConstraint.lock().get(),
                               buttonsView.lock().get());
}

}  // namespace kavri
