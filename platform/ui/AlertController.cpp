/*
 * Builds and runs a modal alert whose view is a dimmed full-screen backdrop holding a centred card
 * of labels and buttons. Actions are collected with addAction before the view loads, because
 * loadView makes one button per action at that moment. Each button tap goes through performAction
 * by title, so a tap and a scripted call both pass the same single-action guard. performAction
 * dismisses the alert first and runs the chosen handler only from the dismissal's completion.
 */
#include "platform/ui/AlertController.hpp"

#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/StackView.hpp"

namespace kavri::platform {
namespace {
// Card width in points; labels and buttons are sized from it.
constexpr double kCardWidth = 270;
}  // namespace

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {
    // Over full screen keeps the presenting screen drawn beneath the translucent backdrop.
    modalPresentationStyle = ModalPresentationStyle::overFullScreen;
}

void AlertController::addAction(AlertAction action) {
    actions_.push_back(std::move(action));
}

bool AlertController::performAction(const std::string& title) {
    // One action per showing: a second tap while the first one's dismissal waits or runs would
    // run a handler for an alert that is already going.
    if (acting_) return false;
    // With duplicate titles, the first enabled action with that title wins.
    for (const auto& action : actions_) {
        if (action.title != title || !action.isEnabled) continue;
        // A copy, so the handler travels with the dismissal closure whatever happens to actions_
        // afterwards.
        AlertAction chosen = action;
        acting_ = true;
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        dismiss(true, [chosen, weakSelf] {
            // acting_ is cleared before the handler runs, so a handler may trigger another action;
            // a destroyed alert is skipped but the handler still runs.
            if (auto self = std::static_pointer_cast<AlertController>(weakSelf.lock())) self->acting_ = false;
            if (chosen.handler) chosen.handler(chosen);
        });
        return true;
    }
    return false;
}

void AlertController::loadView() {
    auto backdrop = std::make_shared<View>(Screen::main().bounds());
    backdrop->setBackgroundColor(Color::white(0, 0.4));
    auto card = std::make_shared<StackView>();
    card->axis = LayoutAxis::vertical;
    card->spacing = 8;
    card->setBackgroundColor(Color::white(0.97));
    card->layer()->cornerRadius = 14;
    card->setClipsToBounds(true);
    card->translatesAutoresizingMaskIntoConstraints = false;
    // Empty title or message gets no label; the title is told apart from the message by address.
    for (const std::string* text : {&title_, &message_}) {
        if (text->empty()) continue;
        auto label = std::make_shared<Label>();
        label->setText(*text);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::center);
        label->setFont(text == &title_ ? Font::boldSystemFont(17) : Font::systemFont(13));
        // 270 − 32 = 238 points of wrapping width, leaving side padding inside the card.
        label->preferredMaxLayoutWidth = kCardWidth - 32;
        card->addArrangedSubview(label);
    }
    for (const auto& action : actions_) {
        auto button = std::make_shared<Button>(Rect{0, 0, kCardWidth, 44});
        button->contentEdgeInsets = {12, 16, 12, 16};
        button->setTitle(action.title);
        button->setTitleColor(action.style == AlertActionStyle::destructive ? Color::redColor()
                                                                            : Color::rgba(0, 122.0 / 255, 1));
        button->setEnabled(action.isEnabled);
        button->accessibilityLabel = action.title;
        // Weak capture: the button lives inside this controller's view, so a strong capture would
        // keep the controller alive through its own view.
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        std::string title = action.title;
        button->addTarget(
            this,
            [weakSelf, title](Control&) {
                if (auto self = std::static_pointer_cast<AlertController>(weakSelf.lock())) self->performAction(title);
            },
            touchUpInside);
        card->addArrangedSubview(button);
    }
    backdrop->addSubview(card);
    LayoutConstraint::activate({card->centerXAnchor().constraint(backdrop->centerXAnchor()),
                                card->centerYAnchor().constraint(backdrop->centerYAnchor()),
                                card->widthAnchor().constraint(kCardWidth)});
    setView(backdrop);
}

}  // namespace kavri::platform
