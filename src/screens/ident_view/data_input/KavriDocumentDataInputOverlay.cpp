/*
 * Builds and runs the user-input form. The layout holds a form panel (title, rounded card with a
 * table, continue button), an option picker of full screen height that slides through its top
 * constraint, and a hidden veil with a loading animation; all of them go into the overlay's
 * outlets. createView loads and styles the layout and makes the overlay the data source of both
 * tables and the delegate of the search field. onShow then builds the form's view models and
 * restores drafts. Rows report taps and edits back: a dropdown opens the picker, and the picked
 * option is written into its row before the form returns. Drafts live in a process-wide map keyed
 * by field label.
 */
#include "screens/ident_view/data_input/KavriDocumentDataInputOverlay.hpp"

#include <algorithm>
#include <utility>

#include "basics/UnicodeText.hpp"
#include "platform/ui/ImageView.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "screens/ident_view/classification/KavriClassificationCells.hpp"
#include "screens/view_model/DocumentDataInputAssembler.hpp"
#include "services/KavriDocumentDataInputService.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/KavriUIRouterProtocol.hpp"
#include "theme/extension/UIColorExtension.hpp"
#include "theme/extension/UIImageViewExtension.hpp"

namespace kavri {

namespace {

using platform::LayoutConstraint;
using Keys = KavriTextService::Keys;
using nib_layout::pinSides;
using nib_layout::place;

// The name under which createView registers this layout and loads it.
constexpr const char* kDocumentDataInputOverlayLayoutName = "KavriDocumentDataInputOverlay";
// Timed event that starts in onShow and ends in cleanup.
constexpr const char* kScreenEvent = "TS_User input Screen";
// The last part of the header's text key. It is also searched for in the returned text to tell a
// missing entry.
constexpr const char* kHeaderSuffix = ".userInput.header";
constexpr uint64_t kOptionTextColor = 0x323232;
// Duration of the picker's slide and fade, both in and out.
constexpr double kPickerAnimationSeconds = 0.3;
constexpr double kDocumentDataInputOverlaySideInset = 20;
constexpr double kTopInset = 56;  // below the close cross
constexpr double kButtonHeight = 50;
constexpr double kSearchIconTrailingPadding = 12;  // clear of the field's rounded end
constexpr double kSearchIconSize = 20;

// Shared by both panels; zero lines lets the title wrap to any height.
std::shared_ptr<platform::Label> documentDataInputOverlayTitleLabel(platform::View& parent) {
    auto label = place(parent, std::make_shared<platform::Label>());
    label->setNumberOfLines(0);
    label->setFont(FontFaces::toFont(FontFace::Regular, 22));
    return label;
}

/// A panel over the whole screen: a title below the close cross, a rounded card and a button
/// at the bottom of the safe area. Returns the card and the button.
std::pair<std::shared_ptr<platform::View>, std::shared_ptr<KavriPrimaryButton>> panel(
    platform::View& container, const std::shared_ptr<platform::Label>& title) {
    // The title must already be a subview of the container, because its anchors are tied to the
    // container here. Going down: the title sits kTopInset below the safe top, the card 16 below
    // it, the button 20 below the card (50 high) and 20 above the safe bottom. The card takes
    // whatever height is left.
    auto card = place(container, std::make_shared<platform::View>());
    auto button = place(container, std::make_shared<KavriPrimaryButton>());
    LayoutConstraint::activate({
        title->topAnchor().constraint(container.safeAreaLayoutGuide().topAnchor(), kTopInset),
        card->topAnchor().constraint(title->bottomAnchor(), 16),
        button->topAnchor().constraint(card->bottomAnchor(), 20),
        button->heightAnchor().constraint(kButtonHeight),
        button->bottomAnchor().constraint(container.safeAreaLayoutGuide().bottomAnchor(), -20),
    });
    // Title, card and button share the same 20-point side insets.
    for (platform::View* view :
         {static_cast<platform::View*>(title.get()), card.get(), static_cast<platform::View*>(button.get())}) {
        pinSides(*view, container, kDocumentDataInputOverlaySideInset);
    }
    return {card, button};
}

// If the owner is not this overlay, the views are still built, but no outlet is set and no action
// is connected.
std::vector<std::shared_ptr<platform::View>> buildDocumentDataInputOverlayLayout(platform::Object* owner) {
    auto* overlay = dynamic_cast<KavriDocumentDataInputOverlay*>(owner);
    auto root = OverlayLayouts::makeRoot();
    root->setBackgroundColor(KavriStyle::color(KavriStyle::Color::White));

    // The form.
    auto address = place(*root, std::make_shared<platform::View>());
    auto addressTitle = documentDataInputOverlayTitleLabel(*address);
    auto [addressCard, continueButton] = panel(*address, addressTitle);
    auto addressTable = place(*addressCard, std::make_shared<platform::TableView>());
    addressTable->setBackgroundColor(platform::Color::clear());
    // The form fills the root from top to bottom, and its table sits 4 points inside the card.
    LayoutConstraint::activate({
        address->topAnchor().constraint(root->topAnchor()),
        address->bottomAnchor().constraint(root->bottomAnchor()),
        addressTable->topAnchor().constraint(addressCard->topAnchor(), 4),
        addressTable->bottomAnchor().constraint(addressCard->bottomAnchor(), -4),
    });
    pinSides(*address, *root, 0);
    pinSides(*addressTable, *addressCard, 0);

    // The option picker, as high as the screen, its top moved by the distance constraint.
    auto option = place(*root, std::make_shared<platform::View>());
    option->setBackgroundColor(KavriStyle::color(KavriStyle::Color::White));
    auto optionTitle = documentDataInputOverlayTitleLabel(*option);
    optionTitle->setText("Please select");
    auto [optionCard, optionButton] = panel(*option, optionTitle);
    optionButton->setTitle("OK");
    auto subtitle = place(*optionCard, std::make_shared<platform::Label>());
    subtitle->setNumberOfLines(0);
    subtitle->setFont(FontFaces::toFont(FontFace::Regular, 14));
    auto search = place(*optionCard, std::make_shared<platform::TextField>());
    search->font = FontFaces::toFont(FontFace::Regular, 14);
    search->setBackgroundColor(KavriStyle::color(KavriStyle::Color::White));
    search->layer()->cornerRadius = 6;
    search->returnKeyType = platform::ReturnKeyType::search;
    // An empty 10-point left view keeps the search text off the field's rounded left edge.
    search->setLeftView(std::make_shared<platform::View>(platform::Rect{0, 0, 10, 10}));
    search->leftViewMode = platform::TextFieldViewMode::always;
    auto optionTable = place(*optionCard, std::make_shared<platform::TableView>());
    optionTable->setBackgroundColor(platform::Color::clear());
    // Kept as an outlet. A constant of 0 shows the picker over the whole screen; showAddressView
    // sets it to the view's height, which pushes the picker below the screen.
    auto topDistance = option->topAnchor().constraint(root->topAnchor());
    LayoutConstraint::activate({
        topDistance,
        option->heightAnchor().constraint(root->heightAnchor()),
        subtitle->topAnchor().constraint(optionCard->topAnchor(), 12),
        search->topAnchor().constraint(subtitle->bottomAnchor(), 8),
        search->heightAnchor().constraint(40),
        optionTable->topAnchor().constraint(search->bottomAnchor(), 8),
        optionTable->bottomAnchor().constraint(optionCard->bottomAnchor(), -4),
    });
    pinSides(*option, *root, 0);
    pinSides(*subtitle, *optionCard, 16);
    pinSides(*search, *optionCard, 16);
    pinSides(*optionTable, *optionCard, 0);

    // The veil over everything once the form is sent, the loading animation in its middle.
    auto veil = place(*root, std::make_shared<platform::View>());
    // The veil is 80% opaque white and stays hidden until the continue button sends the form.
    veil->setBackgroundColor(KavriStyle::color(KavriStyle::Color::White).withAlphaComponent(0.8));
    veil->setHidden(true);
    auto progress = place(*veil, std::make_shared<AnimatedImage>());
    LayoutConstraint::activate({veil->topAnchor().constraint(root->topAnchor()),
                                veil->bottomAnchor().constraint(root->bottomAnchor()),
                                progress->centerXAnchor().constraint(veil->centerXAnchor()),
                                progress->centerYAnchor().constraint(veil->centerYAnchor()),
                                progress->widthAnchor().constraint(80), progress->heightAnchor().constraint(80)});
    pinSides(*veil, *root, 0);

    // The outlets are weak; the views live through the root's hierarchy.
    if (overlay) {
        overlay->addressContainerView = address;
        overlay->addressTitleLabel = addressTitle;
        overlay->addressContentView = addressCard;
        overlay->addressTableView = addressTable;
        overlay->addressBottomButton = continueButton;
        overlay->optionContainerView = option;
        overlay->optionContentView = optionCard;
        overlay->optionTitleLabel = optionTitle;
        overlay->optionSubTitleLabel = subtitle;
        overlay->optionTextFiled = search;
        overlay->optionTableView = optionTable;
        overlay->optionBottomButton = optionButton;
        overlay->optionContainerConstraintTopDistance = topDistance;
        overlay->overlayView = veil;
        overlay->imageProgress = progress;
        OverlayLayouts::connect(*continueButton, *overlay, &KavriDocumentDataInputOverlay::didTapAddressContinueButton);
    }
    return {root};
}

// Remakes a font in the regular face at the same point size, so that layout sizes stay the same.
platform::Font regularAtOwnSize(const platform::Font& font) {
    return FontFaces::toFont(FontFace::Regular, font.pointSize);
}

}  // namespace

// A function-local static: one map shared by every overlay in the process, created on first use.
// It outlives each screen until clearDraftValues runs.
KavriDocumentDataInputOverlay::DraftValues& KavriDocumentDataInputOverlay::draftValues() {
    static DraftValues drafts;
    return drafts;
}

void KavriDocumentDataInputOverlay::clearDraftValues() {
    draftValues().clear();
}

KavriDocumentDataInputOverlay::KavriDocumentDataInputOverlay(
    std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
    std::shared_ptr<KavriDocumentDataInputService> documentDataInputService)
    : startDocumentComponentService(std::move(startDocumentComponentService)),
      documentDataInputService(std::move(documentDataInputService)) {}

// If the layout cannot be loaded, the null root is returned at once and nothing is styled or
// wired.
std::shared_ptr<platform::View> KavriDocumentDataInputOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout(kDocumentDataInputOverlayLayoutName, buildDocumentDataInputOverlayLayout);
    KavriDocumentDataInputCell::registerLayout();
    auto root = OverlayLayouts::loadRoot(*this, frame);
    if (!root) return root;

    const auto cardColor = UIColorExtension::fromHex(DEFAULT_BACKGROUND_COLOR);
    for (const auto& card : {addressContentView.lock(), optionContentView.lock()}) {
        if (!card) continue;
        card->layer()->cornerRadius = KavriStyle::KAVRI_POPUP_ROUNDED_RADIUS;
        card->setBackgroundColor(cardColor);
    }

    // Without animation this parks the picker below the screen and resets its state. It does
    // nothing while view is unset.
    showAddressView(false);

    // The overlay serves both tables. attach borrows this pointer by reference and is used only
    // inside this method.
    auto self = std::static_pointer_cast<KavriDocumentDataInputOverlay>(shared_from_this());
    const auto attach = [&self](platform::TableView& table, double estimatedRowHeight) {
        OverlayLayouts::serveTable(table, self);
        table.rowHeight = platform::TableView::automaticDimension;
        table.estimatedRowHeight = estimatedRowHeight;
        table.separatorStyle = platform::TableViewSeparatorStyle::none;
    };
    if (auto table = addressTableView.lock()) {
        table->registerNib(KavriDocumentDataInputCell::LAYOUT_NAME, KavriDocumentDataInputCell::REUSE_IDENTIFIER);
        // 73 is only an estimate; the rows size themselves from their constraints.
        attach(*table, 73);
    }

    auto& texts = KavriTextService::shared();
    if (auto title = addressTitleLabel.lock()) {
        const auto key =
            "kavri.platform.documentcapture.v2." + KavriStartDocumentComponentService::typeOfDocument() + kHeaderSuffix;
        const auto text = texts.text(key);
        // A missing entry would show the whole composed key; the last word of it reads better.
        title->setText(text.find(kHeaderSuffix) != std::string::npos ? "header" : text);
        title->setFont(regularAtOwnSize(title->font()));
        title->setTextColor(KavriStyle::color(KavriStyle::Color::Primary_Header));
    }
    if (auto button = addressBottomButton.lock()) {
        button->setTitle(texts.text(Keys::kavri_platform_documentcapture_v2_userInput_continueButton));
        // The button starts disabled; checkAddressButtonState in onShow and after each edit
        // decides its state.
        button->setEnabled(false);
    }

    // The picker's title keeps the layout's text: the text table has no key that asks for a
    // choice in general (those of the classification name the country or the document type).
    if (auto title = optionTitleLabel.lock()) title->setFont(regularAtOwnSize(title->font()));
    // Its button is the contract's plain OK; the layout's title stays when the server sent none.
    if (auto button = optionBottomButton.lock()) {
        // Falls back to the title the layout gave the button when the server sent no text.
        button->setTitle(
            texts.text(texts.serverKey(Keys::kavri_platform_ok), button->title(platform::stateNormal).value_or("")));
    }
    if (auto subtitle = optionSubTitleLabel.lock()) {
        subtitle->setTextColor(KavriStyle::color(KavriStyle::Color::Text));
        subtitle->setFont(regularAtOwnSize(subtitle->font()));
    }
    if (auto search = optionTextFiled.lock()) {
        search->font = regularAtOwnSize(search->font);
        auto icon = std::make_shared<platform::ImageView>(platform::Rect{0, 0, kSearchIconSize, kSearchIconSize});
        icon->contentMode = platform::ContentMode::scaleAspectFit;
        UIImageViewExtension::loadStyledImage(*icon, "KAVRI_Search_Icon", KavriStyle::Color::Primary);
        // The icon sits in a padded right view, kSearchIconTrailingPadding points from the field's
        // end.
        search->setRightView(OverlayLayouts::paddedRightView(icon, kSearchIconTrailingPadding));
        search->rightViewMode = platform::TextFieldViewMode::always;
        // Edits to the search field reach textFieldShouldChangeCharacters, which filters the
        // options.
        search->delegate = std::static_pointer_cast<platform::TextFieldDelegate>(self);
        search->setClipsToBounds(true);
    }
    setOptionBottomButtonEnabled(false);

    if (auto table = optionTableView.lock()) {
        // Picker rows reuse the classification's country cell, using its name label and check
        // image.
        KavriClassificationCountryCell::registerIn(*table);
        attach(*table, 40);
    }

    if (auto progress = imageProgress.lock()) setupLoadingView(progress, true);
    return root;
}

void KavriDocumentDataInputOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    auto& telvane = KavriTelvane::shared();
    telvane.startEvent(kScreenEvent);
    telvane.recordEvent("User_Input screen shown");
    // A null service gives an empty list. With no fields, any_of finds nothing empty, so the
    // button depends only on the connection.
    addressViewModels_ = DocumentDataInputAssembler::convertToViewModels(
        startDocumentComponentService ? startDocumentComponentService->userInputFields()
                                      : std::vector<std::shared_ptr<UserInputField>>{});
    // Runs after assembly, so saved values replace the assembled ones for every field label found
    // in the map.
    recoveryDraftValues();
    // Nothing else lays the screen out before the user sees it: without a frame the list would
    // make no rows.
    if (view) view->layoutIfNeeded();
    if (auto table = addressTableView.lock()) table->reloadData();
    checkAddressButtonState();
}

// Keyed by fieldLabel: two fields with the same label share one entry, and the later field wins.
void KavriDocumentDataInputOverlay::saveDraftValues() {
    auto& drafts = draftValues();
    for (const auto& viewModel : addressViewModels_) {
        drafts[viewModel->fieldLabel] = {viewModel->displayValue, viewModel->inputValue};
    }
}

// Fields without a draft keep the values the assembler gave them.
void KavriDocumentDataInputOverlay::recoveryDraftValues() {
    const auto& drafts = draftValues();
    for (const auto& viewModel : addressViewModels_) {
        const auto found = drafts.find(viewModel->fieldLabel);
        if (found == drafts.end()) continue;
        viewModel->inputValue = found->second.input;
        viewModel->displayValue = found->second.display;
    }
}

// Only inputValue counts; a field that shows text but has an empty inputValue still keeps the
// button disabled.
void KavriDocumentDataInputOverlay::checkAddressButtonState() {
    auto button = addressBottomButton.lock();
    if (!button) return;
    const bool anyEmpty = std::any_of(addressViewModels_.begin(), addressViewModels_.end(),
                                      [](const auto& viewModel) { return viewModel->inputValue.empty(); });
    if (anyEmpty) {
        button->setEnabled(false);
        return;
    }
    // A null service or sender leaves the button disabled.
    const auto& sender = documentDataInputService ? documentDataInputService->requestSender() : nullptr;
    button->setEnabled(sender && sender->isConnected());
}

// Losing the connection saves the drafts so that a later onShow can restore them; any change of
// status rechecks the button.
void KavriDocumentDataInputOverlay::onNetworkStatusChanged(bool status) {
    if (!status) saveDraftValues();
    checkAddressButtonState();
}

// Both events are recorded before the connection check, so they are logged even when nothing is
// sent.
void KavriDocumentDataInputOverlay::didTapAddressContinueButton(platform::Object*) {
    auto& telvane = KavriTelvane::shared();
    telvane.recordEvent("User_Input_Continue button");
    telvane.recordEvent("Submit User Input finished*");
    const auto& sender = documentDataInputService ? documentDataInputService->requestSender() : nullptr;
    if (!sender || !sender->isConnected()) {
        checkAddressButtonState();
        if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
        return;
    }
    // Sent: the drafts have served their purpose, even before the server answers.
    clearDraftValues();
    if (auto veil = overlayView.lock()) veil->setHidden(false);
    documentDataInputService->proceed(DocumentDataInputAssembler::convertToUserInputResults(addressViewModels_));
}

// The two tables share one data source and are told apart by identity: anything other than the
// form's table is the picker. Each has one section, so the section is ignored.
int KavriDocumentDataInputOverlay::numberOfRows(platform::TableView& table, int) {
    if (&table == addressTableView.lock().get()) return static_cast<int>(addressViewModels_.size());
    return static_cast<int>(optionCount());
}

std::shared_ptr<platform::TableViewCell> KavriDocumentDataInputOverlay::cellForRow(platform::TableView& table,
                                                                                   platform::IndexPath indexPath) {
    // A negative row is clamped only for this conversion; the checks below still reject it.
    const auto row = static_cast<size_t>(std::max(indexPath.row, 0));
    if (&table == addressTableView.lock().get()) {
        auto cell = table.dequeueReusableCell(KavriDocumentDataInputCell::REUSE_IDENTIFIER, indexPath);
        auto fieldCell = std::dynamic_pointer_cast<KavriDocumentDataInputCell>(cell);
        // An unexpected cell type or a row out of range is returned unconfigured.
        if (!fieldCell || indexPath.row < 0 || row >= addressViewModels_.size()) return cell;
        fieldCell->configure(addressViewModels_[row]);
        // The delegate is set on every configuration because cells are reused between rows.
        fieldCell->delegate = std::static_pointer_cast<KavriDocumentDataInputOverlay>(shared_from_this());
        fieldCell->setBackgroundColor(platform::Color::clear());
        return cell;
    }
    auto cell = table.dequeueReusableCell(KavriClassificationCountryCell::IDENTIFIER, indexPath);
    auto optionCell = std::dynamic_pointer_cast<KavriClassificationCountryCell>(cell);
    if (!optionCell || indexPath.row < 0 || row >= optionCount()) return cell;
    const auto& option = *shownOptions()[row];
    // An option counts as chosen by its value, not its label; a chosen row gets the primary colour
    // and the check mark.
    const bool chosen = selectedOptionValue_ == option.value;
    if (auto name = optionCell->name.lock()) {
        name->setText(option.label);
        name->setTextColor(chosen ? KavriStyle::color(KavriStyle::Color::Primary)
                                  : UIColorExtension::fromHex(kOptionTextColor));
    }
    if (auto check = optionCell->imageCheck.lock()) check->setHidden(!chosen);
    optionCell->setBackgroundColor(platform::Color::clear());
    return cell;
}

// A tap on a form row starts editing (the keyboard or the picker), and the row is deselected at
// once so it does not stay highlighted.
void KavriDocumentDataInputOverlay::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
    if (indexPath.row < 0) return;
    const auto row = static_cast<size_t>(indexPath.row);
    if (&table == addressTableView.lock().get()) {
        if (auto cell = std::dynamic_pointer_cast<KavriDocumentDataInputCell>(table.cellForRow(indexPath))) {
            cell->beginEditing();
        }
        table.deselectRow(indexPath, false);
        return;
    }
    // The row indexes the shown list, which is the filtered one while searching, so label and
    // value come from the same visible option. Without a field picked through
    // didTapDropDownTextField, the tap is ignored.
    const auto label = getOptionLabel(row);
    const auto value = getOptionValue(row);
    if (!label || !value || !addressSelectedIndex_) return;
    auto form = addressTableView.lock();
    // The field's row is in section 0 at the index recorded when its picker was opened.
    const platform::IndexPath fieldRow{0, static_cast<int>(*addressSelectedIndex_)};
    if (auto cell =
            form ? std::dynamic_pointer_cast<KavriDocumentDataInputCell>(form->cellForRow(fieldRow)) : nullptr) {
        cell->setValueForDropdownField(*label, *value);
    }
    // Once the value is written back, the picker slides away and is reset.
    showAddressView(true);
}

bool KavriDocumentDataInputOverlay::textFieldShouldChangeCharacters(platform::TextField& field,
                                                                    platform::TextRange range,
                                                                    const std::string& replacement) {
    // The field has not changed yet, so the new text is built by applying the replacement to its
    // current text. Example: typing "b" after "a" gives "ab", and only labels that
    // matchesSearchPrefix accepts for "ab" stay listed.
    searchString_ = platform::replacingCharacters(field.text(), range, replacement);
    if (!searchString_.empty()) {
        filteredOptionViewModels_.clear();
        std::copy_if(
            optionViewModels_.begin(), optionViewModels_.end(), std::back_inserter(filteredOptionViewModels_),
            [this](const auto& option) { return UnicodeText::matchesSearchPrefix(option->label, searchString_); });
    }
    if (auto table = optionTableView.lock()) table->reloadData();
    return true;
}

bool KavriDocumentDataInputOverlay::textFieldShouldReturn(platform::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// Free-text fields also record their index, so addressSelectedIndex_ always names the field
// touched last.
void KavriDocumentDataInputOverlay::didTapInputTextField(const std::shared_ptr<DocumentDataInputViewModel>& viewModel) {
    addressSelectedIndex_ = indexOf(viewModel);
}

void KavriDocumentDataInputOverlay::didTapDropDownTextField(
    const std::shared_ptr<DocumentDataInputViewModel>& viewModel) {
    addressSelectedIndex_ = indexOf(viewModel);
    showOptionView(true, viewModel);
}

void KavriDocumentDataInputOverlay::didUpdateModelInputValue() {
    checkAddressButtonState();
}

// Matches by pointer identity and returns nullopt for a view model that is not in this form.
std::optional<size_t> KavriDocumentDataInputOverlay::indexOf(
    const std::shared_ptr<DocumentDataInputViewModel>& viewModel) const {
    const auto found = std::find(addressViewModels_.begin(), addressViewModels_.end(), viewModel);
    if (found == addressViewModels_.end()) return std::nullopt;
    return static_cast<size_t>(found - addressViewModels_.begin());
}

// An empty search string shows the full option list.
const std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>>& KavriDocumentDataInputOverlay::shownOptions()
    const {
    return searchString_.empty() ? optionViewModels_ : filteredOptionViewModels_;
}

size_t KavriDocumentDataInputOverlay::optionCount() const {
    return shownOptions().size();
}

std::optional<std::string> KavriDocumentDataInputOverlay::getOptionLabel(size_t index) const {
    const auto& options = shownOptions();
    if (index >= options.size()) return std::nullopt;
    return options[index]->label;
}

std::optional<std::string> KavriDocumentDataInputOverlay::getOptionValue(size_t index) const {
    const auto& options = shownOptions();
    if (index >= options.size()) return std::nullopt;
    return options[index]->value;
}

// A null view model changes nothing. The constant is set before the animation, and layoutIfNeeded
// inside the animation block is what animates the slide.
void KavriDocumentDataInputOverlay::showOptionView(bool animated,
                                                   const std::shared_ptr<DocumentDataInputViewModel>& viewModel) {
    if (!viewModel) return;
    if (auto distance = optionContainerConstraintTopDistance.lock()) distance->setConstant(0);
    if (auto subtitle = optionSubTitleLabel.lock()) {
        subtitle->setText(KavriTextService::shared().text(viewModel->fieldLabel));
    }
    optionViewModels_ = viewModel->options;
    // The field's value, even an empty one, counts as chosen: the picker edits a field.
    selectedOptionValue_ = viewModel->inputValue;
    // The OK button is enabled only while the picker is open; resetOptionView disables it again.
    setOptionBottomButtonEnabled(true);
    if (auto table = optionTableView.lock()) table->reloadData();

    // Captured weakly, so an animation that runs after the overlay is gone does nothing.
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    const auto changes = [weakSelf] {
        auto self = std::static_pointer_cast<KavriDocumentDataInputOverlay>(weakSelf.lock());
        if (!self) return;
        if (self->view) self->view->layoutIfNeeded();
        if (auto form = self->addressContainerView.lock()) form->setAlpha(0);
        if (auto picker = self->optionContainerView.lock()) picker->setAlpha(1);
        // Focused and released at once, so that no keyboard stays open over the list.
        if (auto search = self->optionTextFiled.lock()) {
            search->becomeFirstResponder();
            search->resignFirstResponder();
        }
    };
    if (animated) {
        platform::View::animate(kPickerAnimationSeconds, 0, platform::AnimationCurve::easeOut, changes);
    } else {
        changes();
    }
}

// Example: with an 800-point view, the picker's top moves to y 800; since its height equals the
// root's, it is fully off screen.
void KavriDocumentDataInputOverlay::showAddressView(bool animated) {
    if (!view) return;
    if (auto distance = optionContainerConstraintTopDistance.lock()) distance->setConstant(view->bounds().size.height);
    if (!animated) {
        resetOptionView();
        return;
    }
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    platform::View::animate(kPickerAnimationSeconds, 0, platform::AnimationCurve::easeOut, [weakSelf] {
        auto self = std::static_pointer_cast<KavriDocumentDataInputOverlay>(weakSelf.lock());
        if (!self) return;
        if (self->view) self->view->layoutIfNeeded();
        self->resetOptionView();
    });
}

// Clears all picker state and makes the form fully visible and the picker invisible.
void KavriDocumentDataInputOverlay::resetOptionView() {
    if (auto search = optionTextFiled.lock()) {
        search->setText("");
        search->resignFirstResponder();
    }
    optionViewModels_.clear();
    selectedOptionValue_.reset();
    setOptionBottomButtonEnabled(false);
    searchString_.clear();
    filteredOptionViewModels_.clear();
    // The list is emptied with its data, so that no row outlives its option.
    if (auto table = optionTableView.lock()) table->reloadData();
    if (auto form = addressContainerView.lock()) form->setAlpha(1);
    if (auto picker = optionContainerView.lock()) picker->setAlpha(0);
}

void KavriDocumentDataInputOverlay::setOptionBottomButtonEnabled(bool enabled) {
    if (auto button = optionBottomButton.lock()) button->setEnabled(enabled);
}

// Ends the timed event and drops all form and picker state before the base cleanup. The drafts are
// not cleared here, so they survive.
void KavriDocumentDataInputOverlay::cleanup() {
    KavriTelvane::shared().endEvent(kScreenEvent);
    addressViewModels_.clear();
    addressSelectedIndex_.reset();
    optionViewModels_.clear();
    selectedOptionValue_.reset();
    setOptionBottomButtonEnabled(false);
    searchString_.clear();
    filteredOptionViewModels_.clear();
    KavriOverlayView::cleanup();
}

}  // namespace kavri
