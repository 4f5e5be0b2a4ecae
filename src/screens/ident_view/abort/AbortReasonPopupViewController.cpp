/*
 * Builds the abort-reason popup's view tree in code and registers it under nibName, filling the
 * controller's outlets, the three constraints it adjusts later and the button actions. The tree
 * has a reason page (a table of reasons, a free-text box and a submit button), a thank-you page
 * with a finish button, and a close control over both. The controller fills the table from a fixed
 * list of reasons and tracks one selected row. When a reason is mandatory, the submit button is
 * enabled only once that reason is chosen and, where needed, described. Submit records the reason
 * and swaps to the thank-you page. Finish, or close on that page, dismisses the popup and hands
 * the chosen reason to actionButtonClickHandler. Keyboard notifications raise the buttons and
 * scroll the table so the row being typed in stays visible.
 */
#include "screens/ident_view/abort/AbortReasonPopupViewController.hpp"

#include <algorithm>

#include "kavri/KavriSDK.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Screen.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "screens/popup/PopupLayout.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIColorExtension.hpp"

namespace kavri {

using nib_layout::place;
using Keys = KavriTextService::Keys;
using Role = KavriStyle::Color;
using Popup = AbortReasonPopupViewController;

namespace {

// Background of both pages, turned into a color by UIColorExtension::fromHex in viewDidLoad.
constexpr uint64_t kPageColor = 0xEAEAEA;
constexpr double kSide = 24;
// Starting height of the free-text box; showOrHideOtherBox sets it to 0 while no row is selected.
constexpr double kOtherBoxHeight = 60;
constexpr double kTableTop = 52;  // below the close control

// Adds a page that covers root, pinned to all its edges, identified as nibName, a dot and name;
// the two pages overlap and viewDidLoad hides one of them.
std::shared_ptr<platform::View> page(platform::View& root, const char* name) {
    auto view = place(root, std::make_shared<platform::View>());
    nib_layout::pinEdges(*view, root);
    view->accessibilityIdentifier = std::string(Popup::nibName) + "." + name;
    return view;
}

// A primary button whose title wraps onto as many lines as it needs, centred, with 12 points of
// inset on each side; the height is set separately by each caller.
std::shared_ptr<KavriPrimaryButton> wrappingButton(platform::View& parent) {
    auto button = place(parent, KavriPrimaryButton::fromLayout({}));
    button->titleLabel()->setNumberOfLines(0);
    button->titleLabel()->setLineBreakMode(platform::LineBreakMode::byWordWrapping);
    button->titleLabel()->setTextAlignment(platform::TextAlignment::center);
    button->contentEdgeInsets = {0, 12, 0, 12};
    return button;
}

// Returns the root as the only top-level view. Outlets and actions are set only when owner is this
// popup; any other owner gets the bare tree.
std::vector<std::shared_ptr<platform::View>> buildAbortReasonPopupViewControllerLayout(platform::Object* owner) {
    auto root = std::make_shared<platform::View>(platform::Screen::main().bounds());
    root->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;
    auto safe = root->safeAreaLayoutGuide();

    // The reason page: the reasons below the close control, the popup's own free-text box
    // (collapsed while the text is typed in the row) and the submit button at the bottom. Title
    // and subtitle head the table and scroll with the rows, so on a small screen with the
    // keyboard up the row being typed in still has room.
    auto reasons = page(*root, "reasonView");
    auto table = place(*reasons, std::make_shared<platform::TableView>());
    table->setBackgroundColor(platform::Color::clear());
    table->separatorStyle = platform::TableViewSeparatorStyle::none;
    table->rowHeight = platform::TableView::automaticDimension;
    auto header = std::make_shared<platform::View>();
    auto title = nib_layout::centredText(*header, kSide + 24);
    auto subtitle = nib_layout::centredText(*header, kSide);
    platform::LayoutConstraint::activate({title->topAnchor().constraint(header->topAnchor(), 4),
                                          subtitle->topAnchor().constraint(title->bottomAnchor(), 12),
                                          subtitle->bottomAnchor().constraint(header->bottomAnchor(), -16)});
    // The header has no size yet; sizeTableHeader fits it and assigns it again once the table has
    // its width.
    table->setTableHeaderView(header);
    auto other = place(*reasons, std::make_shared<platform::TextView>());
    auto otherHint = place(*reasons, std::make_shared<platform::Label>());
    // The hint lies over the text box, so it lets touches through to the box beneath it.
    otherHint->isUserInteractionEnabled = false;
    auto buttons = place(*reasons, std::make_shared<platform::View>());
    auto submit = wrappingButton(*buttons);
    nib_layout::pinEdges(*submit, *buttons);
    // These three constraints are kept so that showOrHideOtherBox, adjustLayoutOfButtons and
    // adjustForKeyboard can change their constants later.
    auto otherHeight = other->heightAnchor().constraint(kOtherBoxHeight);
    auto submitHeight = submit->heightAnchor().constraint(PopupLayout::minimumButtonHeight);
    // Runs from the buttons' bottom to the safe area's bottom, so a larger constant lifts the
    // buttons; adjustForKeyboard sets it to the keyboard's height and back.
    auto bottom = safe.bottomAnchor().constraint(buttons->bottomAnchor(), Popup::cancelButtonBottomDistance);
    nib_layout::pinSides(*table, *reasons, 0);
    nib_layout::pinSides(*other, *reasons, kSide);
    nib_layout::pinSides(*buttons, *reasons, kSide);
    // The table has no height of its own. It takes what is left between its top offset and the
    // text box, so it grows when the box collapses and shrinks when the buttons rise.
    platform::LayoutConstraint::activate({table->topAnchor().constraint(safe.topAnchor(), kTableTop),
                                          other->topAnchor().constraint(table->bottomAnchor(), 8), otherHeight,
                                          otherHint->leadingAnchor().constraint(other->leadingAnchor(), 5),
                                          otherHint->topAnchor().constraint(other->topAnchor(), 8),
                                          buttons->topAnchor().constraint(other->bottomAnchor(), 12), submitHeight,
                                          bottom});

    // The thank-you page.
    auto thanks = page(*root, "thankYouView");
    auto thanksTitle = nib_layout::centredText(*thanks, kSide);
    auto finish = wrappingButton(*thanks);
    finish->setButtonHeight(PopupLayout::minimumButtonHeight);  // the corners for the height it gets
    nib_layout::pinSides(*finish, *thanks, kSide);
    // The finish button is fixed to the safe bottom; only the reason page follows the keyboard.
    platform::LayoutConstraint::activate(
        {thanksTitle->centerYAnchor().constraint(thanks->centerYAnchor(), -40),
         finish->heightAnchor().constraint(PopupLayout::minimumButtonHeight),
         finish->bottomAnchor().constraint(safe.bottomAnchor(), -Popup::cancelButtonBottomDistance)});

    // The close control, above both pages.
    auto cross = place(*root, std::make_shared<platform::ImageView>());
    cross->contentMode = platform::ContentMode::center;
    platform::LayoutConstraint::activate({cross->widthAnchor().constraint(30), cross->heightAnchor().constraint(30),
                                          cross->topAnchor().constraint(safe.topAnchor(), 16),
                                          cross->trailingAnchor().constraint(safe.trailingAnchor(), -16)});

    // Each name matches the outlet member the view is stored in below, giving identifiers such as
    // nibName.tableView.
    const std::pair<platform::View*, const char*> names[] = {{title.get(), "titleLabel"},
                                                             {subtitle.get(), "subTitlLabel"},
                                                             {table.get(), "tableView"},
                                                             {other.get(), "otherContentView"},
                                                             {otherHint.get(), "otherViewHolder"},
                                                             {buttons.get(), "buttonsView"},
                                                             {submit.get(), "submitAndAbortIdentButton"},
                                                             {thanksTitle.get(), "thankYouTitleLabel"},
                                                             {finish.get(), "finishButton"},
                                                             {cross.get(), "closeImage"}};
    for (auto [view, name] : names) view->accessibilityIdentifier = std::string(Popup::nibName) + "." + name;

    if (auto* popup = dynamic_cast<Popup*>(owner)) {
        popup->reasonView = reasons;
        popup->thankYouView = thanks;
        popup->buttonsView = buttons;
        popup->closeImage = cross;
        popup->titleLabel = title;
        popup->subTitlLabel = subtitle;
        popup->thankYouTitleLabel = thanksTitle;
        popup->tableView = table;
        popup->otherContentView = other;
        popup->otherViewHolder = otherHint;
        popup->otherContentHeightConstraint = otherHeight;
        popup->submitAndAbortIdentButton = submit;
        popup->finishButton = finish;
        popup->submitButtonHeightConstraint = submitHeight;
        popup->cancelButtonBottomConstraint = bottom;
        submit->addTarget(popup, PopupLayout::action(*popup, &Popup::onSubmitButtonClick), platform::touchUpInside);
        finish->addTarget(popup, PopupLayout::action(*popup, &Popup::onFinishButtonClick), platform::touchUpInside);
        // The close control is an image view, so it gets a tap handler rather than a control
        // target.
        OverlayLayouts::onTap(*cross, PopupLayout::call(*popup, &Popup::onCancelButtonClick));
    }
    return {root};
}

}  // namespace

// The reasons in table order, so a row index is an index into this list. Each has a text key, an
// English text, whether it needs a typed description (only the last) and no description yet.
std::vector<ReasonItem> AbortReasonPopupViewController::reasons() {
    return {
        {Keys::kavri_platform_abort_ident_reason_no_document, "I don\u2019t have my document available with me", false,
         std::nullopt},
        {Keys::kavri_platform_abort_ident_reason_not_ready_selfie, "I am not ready for a selfie", false, std::nullopt},
        {Keys::kavri_platform_abort_ident_reason_privacy_concern, "I have privacy concerns", false, std::nullopt},
        {Keys::kavri_platform_abort_ident_reason_not_interested,
         "Not interested in the service for which this identification is required", false, std::nullopt},
        {Keys::kavri_platform_abort_ident_reason_app_frozen, "The app is not responding and I cannot go further", false,
         std::nullopt},
        {Keys::kavri_platform_abort_ident_reason_complete_later, "I will complete the identification later", false,
         std::nullopt},
        {Keys::kavri_platform_abort_ident_reason_not_scan_properly, "The app did not scan the document properly", false,
         std::nullopt},
        {Keys::kavri_platform_abort_ident_reason_other, "Other", true, std::nullopt},
    };
}

// Passing nibName makes the base controller build the tree that loadView registers under that
// name.
AbortReasonPopupViewController::AbortReasonPopupViewController() : platform::ViewController(nibName) {}

// Removes the keyboard observers that viewDidLoad registered with this controller as their
// observer.
AbortReasonPopupViewController::~AbortReasonPopupViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Registering first makes the builder available to the base loadView that creates the view.
void AbortReasonPopupViewController::loadView() {
    OverlayLayouts::registerLayout(nibName, buildAbortReasonPopupViewControllerLayout);
    platform::ViewController::loadView();
}

void AbortReasonPopupViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    overrideUserInterfaceStyle = platform::UserInterfaceStyle::light;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The keyboard handlers hold the popup weakly, so a notification arriving after it is gone
    // does nothing.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto keyboard = [weak](const platform::Notification& notification) {
        if (auto self = std::dynamic_pointer_cast<Popup>(weak.lock())) self->adjustForKeyboard(notification);
    };
    center.addObserver(this, keyboard, platform::Application::keyboardWillHideNotification);
    center.addObserver(this, keyboard, platform::Application::keyboardWillShowNotification);
    // Read once. When true, the submit button stays disabled until a reason, and its description
    // if it needs one, is given.
    isForceSelectingReason_ = KavriSDK::shared().config().chooseAbortReasonIsMandatory;

    auto& texts = KavriTextService::shared();
    const auto pageColor = UIColorExtension::fromHex(kPageColor);
    reasonView.lock()->setBackgroundColor(pageColor);
    thankYouView.lock()->setBackgroundColor(pageColor);
    // The reason page shows first; onSubmitButtonClick swaps the two.
    thankYouView.lock()->setHidden(true);
    reasonView.lock()->setHidden(false);

    const auto regular = [](double size) { return FontFaces::toFont(FontFace::Regular, size); };
    const auto headerLabel = [&](platform::Label& label, const std::string& text) {
        label.setFont(regular(20.01));
        label.setText(text);
        label.setTextColor(KavriStyle::color(Role::Primary_Header));
    };
    mainTitle_ = texts.text(Keys::kavri_platform_abort_ident_header_title);
    headerLabel(*titleLabel.lock(), *mainTitle_);
    subMainTitle_ = texts.text(Keys::kavri_platform_abort_ident_header_subtitle);
    headerLabel(*subTitlLabel.lock(), *subMainTitle_);

    // The close button's tap leads to onCancelButtonClick, the same path as the close control's
    // tap.
    lottieCloseButton_ = OverlayLayouts::setupCloseButton(closeImage.lock(), Role::Gray,
                                                          PopupLayout::call(*this, &Popup::onTappedLottieCloseButton));

    submitButtonTitle_ = texts.text(Keys::kavri_platform_abort_ident_submit_abort_button_text);
    PopupLayout::setButtonTitle(*submitAndAbortIdentButton.lock(), submitButtonTitle_, Role::Primary_Button_Text);
    headerLabel(*thankYouTitleLabel.lock(), texts.text(Keys::kavri_platform_abort_ident_message_thank_you));
    PopupLayout::setButtonTitle(*finishButton.lock(), texts.text(Keys::kavri_platform_abort_ident_finish_button_text),
                                Role::Primary_Button_Text);
    auto hint = otherViewHolder.lock();
    hint->setText(texts.text(Keys::kavri_platform_abort_ident_other_reason_hint));
    hint->setFont(regular(14));
    hint->setTextColor(KavriStyle::color(Role::Gray));

    // The order matters. The rows and delegates come first, the header is then measured with the
    // texts set above, and the submit button is sized last, after its title is set.
    setupTableView();
    sizeTableHeader();
    adjustLayoutOfButtons();
    KavriTelvane::shared().recordEvent("Abort_Reason screen shown");
    // A timed event that dismiss ends.
    KavriTelvane::shared().startEvent("TS_Abort_Reason Screen");
}

void AbortReasonPopupViewController::sizeTableHeader() {
    auto table = tableView.lock();
    auto header = table->tableHeaderView();
    // A layout pass first gives the table its final width, which the wrapping header texts are
    // measured against.
    view()->layoutIfNeeded();
    header->setFrame({0, 0, table->bounds().width(), 0});
    header->systemLayoutSizeFitting({table->bounds().width(), 0});
    table->setTableHeaderView(header);  // the table places its rows below the new height
}

void AbortReasonPopupViewController::setupTableView() {
    // Each call appends the whole list again; it runs once, from viewDidLoad. The items are shared
    // pointers handed to the cells, so what a cell stores in its item is what
    // enableOrDisableButtons and onSubmitButtonClick read.
    for (auto& reason : reasons()) reasonitems_.push_back(std::make_shared<ReasonItem>(reason));
    auto table = tableView.lock();
    auto self = std::dynamic_pointer_cast<Popup>(shared_from_this());
    table->tableDelegate = self;
    table->dataSource = self;
    showOrHideOtherBox();
    enableOrDisableButtons();
}

void AbortReasonPopupViewController::showOrHideOtherBox() {
    // The free text is typed in the row itself, so the popup's own box stays collapsed (its
    // hint with it).
    if (selectedReasonIndex_ < 0) {
        // The box is collapsed only while no row is selected (index below 0); this method never
        // expands it.
        otherContentHeightConstraint.lock()->setConstant(0);
        otherContentView.lock()->setHidden(true);
        otherViewHolder.lock()->setHidden(true);
    }
    view()->setNeedsUpdateConstraints();
}

int AbortReasonPopupViewController::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(reasonitems_.size());
}

// When dequeuing yields no AbortTableViewCell, the cell layout and nib are registered under "cell"
// and the dequeue is tried again. A row past the end of the list gets a null item.
std::shared_ptr<platform::TableViewCell> AbortReasonPopupViewController::cellForRow(platform::TableView& table,
                                                                                    platform::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<AbortTableViewCell>(table.dequeueReusableCell("cell", indexPath));
    if (!cell) {
        AbortTableViewCell::registerLayout();
        table.registerNib(AbortTableViewCell::nibName, "cell");
        cell = std::dynamic_pointer_cast<AbortTableViewCell>(table.dequeueReusableCell("cell", indexPath));
    }
    const auto row = static_cast<size_t>(indexPath.row);
    cell->setupCell(row < reasonitems_.size() ? reasonitems_[row] : nullptr, indexPath.row == selectedReasonIndex_);
    // The cell reports changes back to the popup, whose onCellChanged re-checks the submit button.
    cell->delegate = std::dynamic_pointer_cast<Popup>(shared_from_this());
    cell->setNeedsUpdateConstraints();
    return cell;
}

// The previous row is reloaded too so that it loses its selected look. For example, moving from
// row 2 to row 5 reloads rows 2 and 5 of section 0; tapping row 5 again reloads only row 5.
void AbortReasonPopupViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
    const int previous = selectedReasonIndex_;
    selectedReasonIndex_ = indexPath.row;
    std::vector<platform::IndexPath> rows;
    if (previous >= 0 && previous != indexPath.row) rows.push_back({0, previous});
    rows.push_back(indexPath);
    table.reloadRows(rows, platform::TableViewRowAnimation::automatic);
    enableOrDisableButtons();
}

void AbortReasonPopupViewController::onCellChanged() {
    enableOrDisableButtons();
}

// Null when nothing is selected or the index lies past the end of the list.
std::shared_ptr<ReasonItem> AbortReasonPopupViewController::chosenItem() const {
    if (selectedReasonIndex_ < 0 || static_cast<size_t>(selectedReasonIndex_) >= reasonitems_.size()) return nullptr;
    return reasonitems_[static_cast<size_t>(selectedReasonIndex_)];
}

// If a reason is optional, the button is always enabled. If it is mandatory: with nothing chosen
// it is disabled, with "Other" and empty text it is disabled, and once text is typed it is
// enabled; any other reason enables it at once.
void AbortReasonPopupViewController::enableOrDisableButtons() {
    bool enabled = true;
    if (isForceSelectingReason_) {
        auto item = chosenItem();
        enabled = item && (!item->needDescription || (item->extraDescription && !item->extraDescription->empty()));
    }
    submitAndAbortIdentButton.lock()->setEnabled(enabled);
}

void AbortReasonPopupViewController::onSubmitButtonClick() {
    // Ends editing first, so the keyboard is closed before the page changes.
    view()->endEditing(true);
    auto item = chosenItem();
    if (!item) {
        // Without a reason, the popup closes only when a reason is optional and a handler is set.
        // It then reports nullopt straight away and skips the thank-you page; otherwise nothing
        // happens.
        if (isForceSelectingReason_ || !actionButtonClickHandler) return;
        KavriTelvane::shared().recordEvent("Abort_Reason: Cancel without reason  ");
        dismiss();
        actionButtonClickHandler(std::nullopt);
        return;
    }
    // The recorded text starts with a space. For example, "Other" with the typed text "lost" gives
    // " Other: lost", and "Other" without typed text gives " Other: User didn't type reason".
    std::string message = " " + item->title;
    if (item->needDescription) message += ": " + item->extraDescription.value_or("User didn't type reason");
    KavriTelvane::shared().recordEvent("Abort_Reason Cancel identification button", message);
    // Submit neither dismisses nor calls the handler; that waits for the finish button or the
    // close control on the thank-you page.
    thankYouView.lock()->setHidden(false);
    reasonView.lock()->setHidden(true);
}

// Dismisses before calling the handler. The finish event is skipped when reached from the close
// control, but the handler still receives the chosen reason as a copy, or nullopt.
void AbortReasonPopupViewController::onFinishButtonClick() {
    dismiss();
    if (!isCancelButton_) KavriTelvane::shared().recordEvent("Abort_Reason_Finish button");
    if (!actionButtonClickHandler) return;
    auto item = chosenItem();
    actionButtonClickHandler(item ? std::optional<ReasonItem>(*item) : std::nullopt);
}

void AbortReasonPopupViewController::onCancelButtonClick() {
    KavriTelvane::shared().recordEvent("Abort_Reason_Cancel button");
    // On the reason page, closing dismisses without calling the handler. On the thank-you page, it
    // acts as finish, with isCancelButton_ marking where it came from.
    if (thankYouView.lock()->isHidden()) {
        dismiss();
        return;
    }
    isCancelButton_ = true;
    onFinishButtonClick();
}

void AbortReasonPopupViewController::onTappedLottieCloseButton() {
    onCancelButtonClick();
}

// Ends the timed event that viewDidLoad started, then dismisses without animation.
void AbortReasonPopupViewController::dismiss() {
    KavriTelvane::shared().endEvent("TS_Abort_Reason Screen");
    platform::ViewController::dismiss(false);
}

// Hiding restores the default distance. Showing needs the keyboard's end frame as a RectValue
// object; if it is absent or of another type, nothing changes.
void AbortReasonPopupViewController::adjustForKeyboard(const platform::Notification& notification) {
    auto bottom = cancelButtonBottomConstraint.lock();
    if (notification.name == platform::Application::keyboardWillHideNotification) {
        bottom->setConstant(cancelButtonBottomDistance);
        return;
    }
    if (notification.name != platform::Application::keyboardWillShowNotification) return;
    auto found = notification.userInfo.find(platform::Application::keyboardFrameEndUserInfoKey);
    if (found == notification.userInfo.end()) return;
    auto* object = std::get_if<std::shared_ptr<platform::Object>>(&found->second);
    auto frame = object ? std::dynamic_pointer_cast<platform::RectValue>(*object) : nullptr;
    if (!frame) return;
    // The buttons rise by the keyboard's height less the safe-area inset they already sit above,
    // plus 5. For example, a 336-point keyboard over a 34-point inset gives 307.
    const double raised = frame->value.height() - view()->safeAreaInsets().bottom + 5;
    // The table gives up the height the controls rise by. Scrolling it by as much first keeps
    // its lower rows in view, so the row being typed in stays on screen (a row leaving the
    // screen gives up the keyboard).
    auto table = tableView.lock();
    // Scrolls by the change in the constant; with the example above, coming from the default
    // distance D, the offset grows by 307 − D.
    table->setContentOffset({0, table->contentOffset().y + raised - bottom->constant()}, false);
    bottom->setConstant(raised);
    view()->layoutIfNeeded();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // After 0.2 s the table is scrolled to its end; the weak capture leaves a dismissed popup free
    // to go.
    platform::DispatchQueue::main().asyncAfter(platform::seconds(0.2), [weak] {
        if (auto self = std::dynamic_pointer_cast<Popup>(weak.lock())) self->scrollToBottom();
    });
}

// Shows the last screenful of rows. For example, 900 points of content in a 500-point table gives
// an offset of 400; content shorter than the table gives 0.
void AbortReasonPopupViewController::scrollToBottom() {
    auto table = tableView.lock();
    const double content = table->contentSize().height;
    const double visible = table->bounds().height();
    table->setContentOffset({0, content > visible ? content - visible : 0}, false);
}

// Lays out first so the button has its final width before its height is worked out from it. That
// height then goes both to the constraint and to the button's own setButtonHeight.
void AbortReasonPopupViewController::adjustLayoutOfButtons() {
    auto submit = submitAndAbortIdentButton.lock();
    view()->layoutIfNeeded();
    const double height = PopupLayout::buttonHeightFor(*submit);
    submitButtonHeightConstraint.lock()->setConstant(height);
    submit->setButtonHeight(height);
    buttonsView.lock()->setNeedsUpdateConstraints();
}

}  // namespace kavri
