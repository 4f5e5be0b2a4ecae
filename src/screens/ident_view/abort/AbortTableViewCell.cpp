/*
 * Builds the abort-reason row in code, registers it under the row's layout name, and keeps the
 * row's free-text box in step with its ReasonItem. registerLayout must run before a table makes
 * the row. setupCell then fills the row for an item and opens or closes the box through
 * hideExtraView, which also moves the keyboard. The text view callbacks update the hint and send
 * the trimmed text through storeText into the item, which then tells the delegate. The row holds
 * its item and delegate weakly, so a released item stops receiving the text.
 */
#include "screens/ident_view/abort/AbortTableViewCell.hpp"

#include "basics/Trimming.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIImageViewExtension.hpp"

namespace kavri {

using nib_layout::place;
using Role = KavriStyle::Color;

namespace {

// Shared inset for the check box's leading edge and for the title's and box's trailing edges.
constexpr double kAbortTableViewCellSide = 20;
constexpr double kAbortTableViewCellCheckBoxSize = 24;

// The row is its own top-level object: the table makes it from this layout without an owner.
std::vector<std::shared_ptr<platform::View>> buildAbortTableViewCellLayout(platform::Object*) {
    auto cell = std::make_shared<AbortTableViewCell>();
    cell->setReuseIdentifier("cell");
    cell->selectionStyle = platform::TableViewCellSelectionStyle::none;
    auto& content = *cell->contentView();

    auto checkBox = place(content, std::make_shared<platform::ImageView>());
    checkBox->contentMode = platform::ContentMode::scaleAspectFit;
    auto title = place(content, std::make_shared<platform::Label>());
    auto container = place(content, std::make_shared<platform::View>());
    container->setBackgroundColor(KavriStyle::color(Role::White));
    container->layer()->cornerRadius = 6;
    container->layer()->borderWidth = 1;
    container->layer()->borderColor = KavriStyle::color(Role::Gray1);
    container->setClipsToBounds(true);
    auto text = place(*container, std::make_shared<platform::TextView>());
    text->setBackgroundColor(platform::Color::clear());
    nib_layout::pinEdges(*text, *container, 4);
    auto hint = place(*container, std::make_shared<platform::Label>());
    // The hint lies over the text view, so it takes no touches and taps reach the text view below
    // it.
    hint->isUserInteractionEnabled = false;

    // Both start at 0, so the box is collapsed until hideExtraView sets them; the row keeps them
    // in its outlets for that.
    auto height = container->heightAnchor().constraint(0);
    auto topMargin = container->topAnchor().constraint(title->bottomAnchor(), 0);
    // The box's bottom is pinned 14 below it, so the row's height grows with the box. The title's
    // bottom must reach at least 2 above the check box's bottom: with the box at top 14 and size
    // 24 (bottom 38) and the title at top 16, the title spans at least 20.
    platform::LayoutConstraint::activate(
        {checkBox->leadingAnchor().constraint(content.leadingAnchor(), kAbortTableViewCellSide),
         checkBox->topAnchor().constraint(content.topAnchor(), 14),
         checkBox->widthAnchor().constraint(kAbortTableViewCellCheckBoxSize),
         checkBox->heightAnchor().constraint(kAbortTableViewCellCheckBoxSize),
         title->leadingAnchor().constraint(checkBox->trailingAnchor(), 12),
         title->trailingAnchor().constraint(content.trailingAnchor(), -kAbortTableViewCellSide),
         title->topAnchor().constraint(content.topAnchor(), 16),
         title->bottomAnchor().constraintGreaterThanOrEqual(checkBox->bottomAnchor(), -2),
         container->leadingAnchor().constraint(title->leadingAnchor()),
         container->trailingAnchor().constraint(content.trailingAnchor(), -kAbortTableViewCellSide), height, topMargin,
         container->bottomAnchor().constraint(content.bottomAnchor(), -14),
         hint->leadingAnchor().constraint(container->leadingAnchor(), 9),
         hint->trailingAnchor().constraint(container->trailingAnchor(), -9),
         hint->topAnchor().constraint(container->topAnchor(), 12)});

    checkBox->accessibilityIdentifier = "AbortTableViewCell.imageLeftView";
    title->accessibilityIdentifier = "AbortTableViewCell.titleView";
    container->accessibilityIdentifier = "AbortTableViewCell.extraInputContainerView";
    text->accessibilityIdentifier = "AbortTableViewCell.extraInputView";
    hint->accessibilityIdentifier = "AbortTableViewCell.hintView";
    cell->imageLeftView = checkBox;
    cell->titleView = title;
    cell->extraInputContainerView = container;
    cell->hintView = hint;
    cell->extraInputConstraintHeight = height;
    cell->extraInputConstraintTopMargin = topMargin;
    cell->extraInputView = text;
    return {cell};
}

}  // namespace

void AbortTableViewCell::registerLayout() {
    // Checked first, so repeated calls register the layout once.
    if (!platform::Nib::exists(nibName)) platform::Nib::registerNib(nibName, buildAbortTableViewCellLayout);
}

void AbortTableViewCell::setupCell(const std::shared_ptr<ReasonItem>& forItem, bool isSelected) {
    auto& texts = KavriTextService::shared();
    // Held weakly; storeText writes the typed text into this item.
    modelItem = forItem;
    setBackgroundColor(platform::Color::clear());
    auto title = titleView.lock();
    title->setNumberOfLines(0);
    title->setLineBreakMode(platform::LineBreakMode::byWordWrapping);
    // Without an item, the title and text are empty and the box stays closed, since
    // needDescription is read only when an item is present.
    title->setText(forItem ? texts.text(forItem->key) : std::string());
    title->setFont(FontFaces::toFont(FontFace::Regular, 14));
    auto text = extraInputView.lock();
    // shared_from_this needs the row to be owned by a shared_ptr, as the layout builder makes it.
    text->delegate = std::dynamic_pointer_cast<AbortTableViewCell>(shared_from_this());
    text->returnKeyType = platform::ReturnKeyType::done;
    text->font = FontFaces::toFont(FontFace::Regular, 14);
    text->setText(forItem ? forItem->extraDescription.value_or("") : std::string());
    auto hint = hintView.lock();
    hint->setFont(FontFaces::toFont(FontFace::Regular, 14));
    hint->setTextColor(KavriStyle::color(Role::Gray));
    hint->setText(texts.text(KavriTextService::Keys::kavri_platform_abort_ident_other_reason_hint));
    UIImageViewExtension::loadStyledImage(*imageLeftView.lock(),
                                          isSelected ? "icon-checkbox-checked" : "icon-checkbox-empty", Role::Primary);
    // Opens only for a selected item that takes a description; a selected reason without one, or
    // any unselected row, stays closed.
    hideExtraView(!(isSelected && forItem && forItem->needDescription));
    // Restoring a stored description hides the hint; an empty text shows it.
    hint->setHidden(!text->text().empty());
}

void AbortTableViewCell::hideExtraView(bool isHidden) {
    extraInputContainerView.lock()->setHidden(isHidden);
    auto height = extraInputConstraintHeight.lock();
    auto topMargin = extraInputConstraintTopMargin.lock();
    auto text = extraInputView.lock();
    if (isHidden) {
        height->setConstant(0);
        topMargin->setConstant(0);
        // Closing also ends editing, so a hidden box does not keep the keyboard.
        text->resignFirstResponder();
        return;
    }
    topMargin->setConstant(extraInputTopMargin);
    height->setConstant(extraInputHeight);
    std::weak_ptr<platform::TextView> weakText = text;
    // Captured weakly, so a text view released during the delay is skipped.
    platform::DispatchQueue::main().asyncAfter(platform::seconds(0.2), [weakText] {
        if (auto view = weakText.lock()) view->becomeFirstResponder();
    });
}

bool AbortTableViewCell::textViewShouldChangeText(platform::TextView& textView, platform::TextRange range,
                                                  const std::string& replacement) {
    // Length after the edit in UTF-16 units: current length plus the replacement minus the
    // replaced range. Typing "a" into an empty box gives 1 and hides the hint; deleting all 3 of 3
    // characters gives 0 and shows it. Every edit is allowed.
    const auto length = textView.attributedText().length() + platform::utf16Length(replacement) - range.length;
    if (auto hint = hintView.lock()) hint->setHidden(length > 0);
    return true;
}

void AbortTableViewCell::textViewDidChange(platform::TextView& textView) {
    storeText(textView);
}

void AbortTableViewCell::textViewDidEndEditing(platform::TextView& textView) {
    storeText(textView);
}

void AbortTableViewCell::storeText(const platform::TextView& textView) {
    // "  late \n" is stored as "late"; text of blanks only is stored as none.
    auto text = trimmed(textView.text(), Blanks::whitespaceAndNewlines);
    if (auto item = modelItem.lock()) item->extraDescription = text.empty() ? std::nullopt : std::optional(text);
    // The delegate is told after the item is updated, so it reads the new description.
    if (auto listener = delegate.lock()) listener->onCellChanged();
}

}  // namespace kavri
