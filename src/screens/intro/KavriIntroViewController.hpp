#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "kavri/IntroItem.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/ViewController.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/intro/KavriIntroItemView.hpp"

namespace kavri {

/// Prepares the user for the identification: the session's intro items appear one per second,
/// top to bottom, each in a slot of a third of the list's height (longer titles lengthen their
/// item), then the ready button fades in. Every item is shown; past the third they continue
/// below the visible part of the list. Ready hands the flow on, close asks whether to abort.
/// Main queue only.
class KavriIntroViewController : public platform::ViewController {
public:
    static constexpr const char* nibName = "KavriIntroViewController";
    /// Seconds between two items appearing, and between the last item and the ready button.
    static constexpr double ADDING_ITEM_DELAY_TIME = 1.0;
    /// Seconds of an item's and the ready button's fade-in.
    static constexpr double DISPLAY_ITEM_DELAY_TIME = 0.5;
    /// Points above every item.
    static constexpr double PADDING_ITEM_VIEW = 2;
    /// Item slots that share the list's height (not a limit on the items shown).
    static constexpr int MAX_INTRO_ITEMS = 3;

    /// Takes the intro items of the session's configuration as they are now.
    KavriIntroViewController();

    /// Set by whoever shows the screen (the router): the flow after ready.
    std::function<void()> proceedAfterIntro;

    // Outlets, connected by the layout.
    std::weak_ptr<platform::View> containerOfScrollView;
    std::weak_ptr<platform::LayoutConstraint> headerTitleConstraint;
    std::weak_ptr<platform::LayoutConstraint> containerLeadingConstraint;
    std::weak_ptr<KavriPrimaryButton> readyButton;
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::ImageView> closeButton;
    std::weak_ptr<platform::ScrollView> itemViewContainer;

    const std::vector<IntroItem>& introItems() const { return introItems_; }
    double avgTextHeight() const { return avgTextHeight_; }
    const std::map<int, std::shared_ptr<KavriIntroItemView>>& introViewItems() const { return introViewItems_; }
    const std::shared_ptr<KavriLottieButton>& lottieCloseButton() const { return lottieCloseButton_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Actions.
    void didTapReadyButton();
    void didTapCloseButton();
    void onTappedLottieCloseButton();

private:
    void executeRepeatedly(int index, int count);
    void addItemView(const IntroItem& item, int index, int count);
    double calculateAverageHeighForTitleItem(int count) const;
    /// The slot height and the list's width for `count` items, in whole points.
    struct Slot {
        double width;
        double height;
    };
    Slot slotFor(int count) const;

    std::vector<IntroItem> introItems_;
    double avgTextHeight_ = 0;
    std::map<int, std::shared_ptr<KavriIntroItemView>> introViewItems_;
    std::shared_ptr<KavriLottieButton> lottieCloseButton_;
};

}  // namespace kavri
