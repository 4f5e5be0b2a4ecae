/*
 * Builds the confirmation screen in code and registers the builders under layout names that
 * OverlayLayouts loads. createView loads the root, which fills the overlay's weak outlets. It then
 * keeps the read fields that have text, sets the greeting, serves the table with the overlay as
 * its data source, and wires the footer. The two buttons start enabled only for an empty list.
 * Reaching the list's end, or a change in network status, updates them later. A tap goes through
 * answer, which checks the connection, shows the cover, and then confirms, or rejects and closes.
 */
#include "screens/ident_view/ocr/KavriOCRConfirmationOverlay.hpp"

#include <algorithm>

#include "basics/UnicodeText.hpp"
#include "platform/foundation/Utf8.hpp"
#include "platform/ui/GradientLayer.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriOCRConfirmationService.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/KavriUIRouterProtocol.hpp"

namespace kavri {

namespace {

using Keys = KavriTextService::Keys;
using nib_layout::pinSides;
using platform::LayoutConstraint;

// Passed both to registerLayout and to loadRoot, so the two must stay identical.
constexpr const char* kOCRConfirmationOverlayLayoutName = "KavriOCRConfirmationOverlay";
// Also passed to registerNib, which ties CELL_IDENTIFIER to the cell builder below.
constexpr const char* kCellLayoutName = "KavriOCRConfirmationCell";
// Timing event started in createView and ended in answer, whichever button is tapped.
constexpr const char* kResultScreenEvent = "TS_OCR result Screen";
// The table runs half of this (65 points) under the footer, so the gradient fades the last rows.
constexpr double kFooterHeight = 130;
constexpr double kOCRConfirmationOverlayButtonHeight = 50;
constexpr double kOCRConfirmationOverlaySideInset = 20;

// Autoresizing is off so only the constraints place the label; zero lines lets the text wrap.
std::shared_ptr<platform::Label> makeLabel(platform::View& parent) {
    auto label = std::make_shared<platform::Label>();
    label->translatesAutoresizingMaskIntoConstraints = false;
    label->setNumberOfLines(0);
    parent.addSubview(label);
    return label;
}

// The owner is not used. The spacing is 8 points above the name, 2 between name and value, and 8
// below. Both labels are inset 20 points at the sides. awakeFromNib is called by hand because the
// outlets are only set here.
std::vector<std::shared_ptr<platform::View>> ocrConfirmationOverlayBuildCell(platform::Object*) {
    auto cell = std::make_shared<KavriOCRConfirmationCell>(KavriOCRConfirmationOverlay::CELL_IDENTIFIER);
    auto& content = *cell->contentView();
    auto name = makeLabel(content);
    auto value = makeLabel(content);
    LayoutConstraint::activate({name->topAnchor().constraint(content.topAnchor(), 8),
                                value->topAnchor().constraint(name->bottomAnchor(), 2),
                                content.bottomAnchor().constraint(value->bottomAnchor(), 8)});
    for (auto& label : {name, value}) pinSides(*label, content, kOCRConfirmationOverlaySideInset);
    cell->label = name;
    cell->detailLabel = value;
    cell->awakeFromNib();
    return {cell};
}

std::vector<std::shared_ptr<platform::View>> buildOCRConfirmationOverlayLayout(platform::Object* owner) {
    // If the owner is not this overlay, the views are still built but no outlets are filled.
    auto* overlay = dynamic_cast<KavriOCRConfirmationOverlay*>(owner);
    auto root = OverlayLayouts::makeRoot();
    root->setBackgroundColor(KavriStyle::color(KavriStyle::Color::White));

    auto labels = std::make_shared<platform::View>();
    labels->translatesAutoresizingMaskIntoConstraints = false;
    root->addSubview(labels);
    auto hello = makeLabel(*labels);
    // Placeholder that createView replaces only when a first-name field is found.
    hello->setText("Hello");
    auto subtitle = makeLabel(*labels);
    // Below the safe area's top, so the close control shown over the screen leaves the greeting free.
    LayoutConstraint::activate({labels->topAnchor().constraint(root->safeAreaLayoutGuide().topAnchor(), 60),
                                hello->topAnchor().constraint(labels->topAnchor()),
                                subtitle->topAnchor().constraint(hello->bottomAnchor(), 8),
                                labels->bottomAnchor().constraint(subtitle->bottomAnchor(), 12)});
    // The greeting block is inset 20 points from the screen sides, and its labels span it fully.
    pinSides(*labels, *root, kOCRConfirmationOverlaySideInset);
    for (auto& label : {hello, subtitle}) pinSides(*label, *labels, 0);

    auto table = std::make_shared<platform::TableView>();
    table->translatesAutoresizingMaskIntoConstraints = false;
    root->addSubview(table);

    auto footer = std::make_shared<KavriOCRConfirmationFooter>();
    footer->translatesAutoresizingMaskIntoConstraints = false;
    root->addSubview(footer);
    // The two top constraints together fix the footer's top 130 points above the safe-area bottom
    // and 65 points above the table's bottom. Its bottom reaches the screen's edge.
    LayoutConstraint::activate(
        {table->topAnchor().constraint(labels->bottomAnchor()),
         footer->topAnchor().constraint(table->bottomAnchor(), -kFooterHeight / 2),
         // The gradient reaches the screen's edge; the buttons stay above the home indicator.
         footer->topAnchor().constraint(root->safeAreaLayoutGuide().bottomAnchor(), -kFooterHeight),
         footer->bottomAnchor().constraint(root->bottomAnchor())});
    pinSides(*table, *root, 0);
    pinSides(*footer, *root, 0);

    // The cover shown once the user has answered, with the loading animation in its middle.
    auto cover = std::make_shared<platform::View>();
    cover->translatesAutoresizingMaskIntoConstraints = false;
    // White at 80% opacity dims the screen behind the loading animation without hiding it.
    cover->setBackgroundColor(KavriStyle::color(KavriStyle::Color::White).withAlphaComponent(0.8));
    // Stays hidden until answer reveals it after a tap.
    cover->setHidden(true);
    root->addSubview(cover);
    auto progress = std::make_shared<AnimatedImage>();
    progress->translatesAutoresizingMaskIntoConstraints = false;
    cover->addSubview(progress);
    LayoutConstraint::activate({cover->topAnchor().constraint(root->topAnchor()),
                                cover->bottomAnchor().constraint(root->bottomAnchor()),
                                progress->centerXAnchor().constraint(cover->centerXAnchor()),
                                progress->centerYAnchor().constraint(cover->centerYAnchor()),
                                progress->widthAnchor().constraint(80), progress->heightAnchor().constraint(80)});
    pinSides(*cover, *root, 0);

    // The outlets are weak, so these views stay alive only through the view tree under root.
    if (overlay) {
        overlay->labelsView = labels;
        overlay->labelHello = hello;
        overlay->labelSubtitle = subtitle;
        overlay->tableView = table;
        overlay->ocrConfirmationFooter = footer;
        overlay->overlayView = cover;
        overlay->imageProgress = progress;
    }
    return {root};
}

}  // namespace

KavriOCRConfirmationCell::KavriOCRConfirmationCell(const std::string& reuseIdentifier)
    : platform::TableViewCell(reuseIdentifier) {}

void KavriOCRConfirmationCell::awakeFromNib() {
    // Each outlet is locked because it may have expired. The name is set in Light 12 and the value
    // in Regular 16.
    if (auto name = label.lock()) name->setFont(FontFaces::toFont(FontFace::Light, 12));
    if (auto value = detailLabel.lock()) value->setFont(FontFaces::toFont(FontFace::Regular, 16));
}

KavriOCRConfirmationFooter::KavriOCRConfirmationFooter() {
    auto& content = *contentView();
    auto gradient = std::make_shared<platform::View>();
    gradient->translatesAutoresizingMaskIntoConstraints = false;
    content.addSubview(gradient);
    auto left = std::make_shared<KavriGhostButton>();
    auto right = std::make_shared<KavriPrimaryButton>();
    // The casts to the common base let one loop handle both button types.
    for (platform::Button* button :
         {static_cast<platform::Button*>(left.get()), static_cast<platform::Button*>(right.get())}) {
        button->translatesAutoresizingMaskIntoConstraints = false;
        // shared_from_this requires each button to be owned by a shared_ptr, which make_shared
        // above ensures.
        content.addSubview(button->shared_from_this());
    }
    LayoutConstraint::activate(
        {gradient->topAnchor().constraint(content.topAnchor()),
         gradient->bottomAnchor().constraint(content.bottomAnchor()),
         left->leadingAnchor().constraint(content.leadingAnchor(), kOCRConfirmationOverlaySideInset),
         right->leadingAnchor().constraint(left->trailingAnchor(), 12),
         right->trailingAnchor().constraint(content.trailingAnchor(), -kOCRConfirmationOverlaySideInset),
         left->widthAnchor().constraint(right->widthAnchor()),
         left->heightAnchor().constraint(kOCRConfirmationOverlayButtonHeight),
         right->heightAnchor().constraint(kOCRConfirmationOverlayButtonHeight),
         left->bottomAnchor().constraint(content.safeAreaLayoutGuide().bottomAnchor(), -24),
         right->bottomAnchor().constraint(content.safeAreaLayoutGuide().bottomAnchor(), -24)});
    pinSides(*gradient, content, 0);
    // The corners for the height the buttons get.
    left->setButtonHeight(kOCRConfirmationOverlayButtonHeight, false);
    right->setButtonHeight(kOCRConfirmationOverlayButtonHeight);
    // The targets only forward to the std::function handlers, which setupFooter fills in later.
    left->addTarget(
        this, [this](platform::Control& sender) { onLeftButtonClick(&sender); }, platform::touchUpInside);
    right->addTarget(
        this, [this](platform::Control& sender) { onRightButtonClick(&sender); }, platform::touchUpInside);
    buttonLeft = left;
    buttonRight = right;
    gradientView = gradient;
    // Sets the button titles now that buttonLeft and buttonRight are assigned.
    awakeFromNib();
}

void KavriOCRConfirmationFooter::awakeFromNib() {
    auto& texts = KavriTextService::shared();
    if (auto left = buttonLeft.lock()) left->setTitle(texts.text(Keys::kavri_platform_ocr_v2_checkscreen_redoButton));
    if (auto right = buttonRight.lock()) {
        right->setTitle(texts.text(Keys::kavri_platform_ocr_v2_checkscreen_proceedButton));
    }
}

void KavriOCRConfirmationFooter::onRightButtonClick(platform::Object*) {
    // Does nothing until setupFooter has set a handler.
    if (rightButtonClickHandler) rightButtonClickHandler();
}

void KavriOCRConfirmationFooter::onLeftButtonClick(platform::Object*) {
    if (leftButtonClickHandler) leftButtonClickHandler();
}

void KavriOCRConfirmationFooter::setEnabledState(bool enabledState) {
    if (auto left = buttonLeft.lock()) left->setEnabled(enabledState);
    if (auto right = buttonRight.lock()) right->setEnabled(enabledState);
}

void KavriOCRConfirmationFooter::setupGradientLayer() {
    // Nothing is drawn if the gradient view has expired.
    auto gradient = gradientView.lock();
    if (!gradient) return;
    auto layer = std::make_shared<platform::GradientLayer>();
    const auto lightGray = platform::Color::lightGray();
    layer->colors = {lightGray.withAlphaComponent(0.5), lightGray.withAlphaComponent(0.2),
                     platform::Color::whiteColor().withAlphaComponent(0.0)};
    // Runs from the bottom (y = 1) to the top (y = 0): light gray at 50% opacity, then 20%, then
    // fully transparent white.
    layer->startPoint = {0.5, 1.0};
    layer->endPoint = {0.5, 0.0};
    // Uses the bounds at call time. createView lays out the root before this runs, so the size is
    // real then.
    layer->frame = gradient->bounds();
    // Index 0 places the gradient behind everything else in the view's layer.
    gradient->layer()->insertSublayer(layer, 0);
}

KavriOCRConfirmationOverlay::KavriOCRConfirmationOverlay(
    std::shared_ptr<KavriOCRService> ocrService, std::shared_ptr<KavriOCRConfirmationService> confirmationService)
    : ocrService(std::move(ocrService)), confirmationService(std::move(confirmationService)) {}

std::shared_ptr<platform::View> KavriOCRConfirmationOverlay::createView(const platform::Rect& frame) {
    // Registered before every load, so loadRoot always finds both builders.
    OverlayLayouts::registerLayout(kOCRConfirmationOverlayLayoutName, buildOCRConfirmationOverlayLayout);
    OverlayLayouts::registerLayout(kCellLayoutName, ocrConfirmationOverlayBuildCell);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    // A null root is returned as it is, and nothing else is set up.
    if (!root) return root;
    root->layoutIfNeeded();

    // Cleared so that a repeated createView does not list the fields twice.
    results_.clear();
    const auto read = ocrService ? ocrService->result() : nullptr;
    if (read) {
        // Drops null fields and fields with empty text, and keeps the server's order.
        std::copy_if(read->results.begin(), read->results.end(), std::back_inserter(results_),
                     [](const auto& field) { return field && !field->plainText.empty(); });
    }

    auto& texts = KavriTextService::shared();
    auto hello = labelHello.lock();
    auto subtitle = labelSubtitle.lock();
    for (auto& label : {hello, subtitle}) {
        if (!label) continue;
        label->setTextColor(KavriStyle::color(KavriStyle::Color::Primary_Header));
        label->setFont(FontFaces::toFont(FontFace::Regular, 16));
    }
    // A case-insensitive substring match on the type, and the first hit in list order wins. For
    // example, "person.FirstName" matches.
    const auto firstName = std::find_if(results_.begin(), results_.end(), [](const auto& field) {
        std::string type = field->fieldType;
        std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
        return type.find("firstname") != std::string::npos;
    });
    // Without a match the greeting keeps the builder's "Hello".
    if (hello && firstName != results_.end()) {
        hello->setText(KavriTextService::format(texts.text(Keys::kavri_platform_ocr_v2_checkscreen_hello),
                                                (*firstName)->plainText));
    }
    if (subtitle) subtitle->setText(texts.text(Keys::kavri_platform_ocr_v2_checkscreen_instructions));

    if (auto table = tableView.lock()) {
        table->registerNib(kCellLayoutName, CELL_IDENTIFIER);
        // The footer's initial enabled state is set before the reload and layout below. A
        // willDisplay they trigger can then still enable the buttons without being overwritten
        // afterwards.
        setupFooter();
        auto self = std::static_pointer_cast<KavriOCRConfirmationOverlay>(shared_from_this());
        // Serves the table with this overlay as its data source and delegate.
        OverlayLayouts::serveTable(*table, self);
        // Rows size themselves to the wrapped value text; 60 points is only the starting estimate.
        table->rowHeight = platform::TableView::automaticDimension;
        table->estimatedRowHeight = 60;
        // An empty footer view, whose height isTableViewScrolledToBottom subtracts (zero here).
        table->setTableFooterView(std::make_shared<platform::View>(platform::Rect{}));
        table->separatorStyle = platform::TableViewSeparatorStyle::none;
        table->allowsSelection = false;
        table->reloadData();
        root->layoutIfNeeded();
    } else {
        setupFooter();
    }

    if (auto progress = imageProgress.lock()) setupLoadingView(progress, true);

    // Records that the screen was shown and starts the timing event that answer ends.
    KavriTelvane::shared().recordEvent("OCR_Result screen shown");
    KavriTelvane::shared().startEvent(kResultScreenEvent);
    return root;
}

void KavriOCRConfirmationOverlay::setupFooter() {
    auto footer = ocrConfirmationFooter.lock();
    if (!footer) return;
    footer->setupGradientLayer();
    // Held weakly, so the button handlers never keep the overlay alive; a tap after the overlay is
    // gone does nothing.
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // Builds one handler for each answer, each with its choice captured.
    auto action = [weakSelf](bool confirmed) {
        return [weakSelf, confirmed] {
            if (auto self = std::static_pointer_cast<KavriOCRConfirmationOverlay>(weakSelf.lock())) {
                self->answer(confirmed);
            }
        };
    };
    footer->leftButtonClickHandler = action(false);
    footer->rightButtonClickHandler = action(true);
    // An empty list has nothing to scroll through, so the buttons open at once. Otherwise they
    // stay disabled until the end is reached.
    footer->setEnabledState(results_.empty());
}

void KavriOCRConfirmationOverlay::answer(bool confirmed) {
    // If there is no sender or it is not connected, nothing is sent or recorded. The buttons are
    // disabled until onNetworkStatusChanged turns them back on.
    const auto& sender = confirmationService ? confirmationService->requestSender() : nullptr;
    if (!sender || !sender->isConnected()) {
        setButtonsEnabled(false);
        if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
        return;
    }
    auto& telvane = KavriTelvane::shared();
    if (confirmed) {
        telvane.recordEvent("OCR_Result_Continue button");
        telvane.recordEvent("OCR Confirm finished*");
    } else {
        telvane.recordEvent("OCR_Result_Retry button");
    }
    telvane.endEvent(kResultScreenEvent);
    // The cover appears before the answer is sent, which blocks further taps.
    if (auto cover = overlayView.lock()) cover->setHidden(false);
    if (confirmed) {
        // Confirming leaves the overlay open and covered.
        confirmationService->confirm();
        return;
    }
    confirmationService->reject();
    // Rejecting sends the answer first and then closes the screen.
    close();
}

void KavriOCRConfirmationOverlay::setButtonsEnabled(bool enabled) {
    if (auto footer = ocrConfirmationFooter.lock()) footer->setEnabledState(enabled);
}

void KavriOCRConfirmationOverlay::onNetworkStatusChanged(bool status) {
    // Takes the status as it is given, so buttons that were disabled while offline are enabled
    // again when the connection returns.
    setButtonsEnabled(status);
}

bool KavriOCRConfirmationOverlay::isTableViewScrolledToBottom() const {
    auto table = tableView.lock();
    if (!table) return false;
    const auto footer = table->tableFooterView();
    const double footerHeight = footer ? footer->frame().size.height : 0;
    // Compares the visible bottom edge with the end of the content, leaving out the footer. For
    // example, an offset of 400, a height of 500 and an inset of 0 give 900. Content of 905
    // points, a footer of 0 and a tolerance of 5 give 900, so 900 ≥ 900 counts as the bottom.
    return table->contentOffset().y + table->bounds().size.height - table->contentInset.bottom >=
           table->contentSize().height - footerHeight - BOTTOM_TOLERANCE;
}

int KavriOCRConfirmationOverlay::numberOfRows(platform::TableView&, int) {
    // Returns the full list size for any section asked.
    return static_cast<int>(results_.size());
}

std::shared_ptr<platform::TableViewCell> KavriOCRConfirmationOverlay::cellForRow(platform::TableView& table,
                                                                                 platform::IndexPath indexPath) {
    auto cell = table.dequeueReusableCell(CELL_IDENTIFIER, indexPath);
    auto fieldCell = std::dynamic_pointer_cast<KavriOCRConfirmationCell>(cell);
    // A cell of another type, or a row outside the list, is returned without being filled.
    if (!fieldCell || indexPath.row < 0 || indexPath.row >= static_cast<int>(results_.size())) return cell;
    const auto& field = *results_[static_cast<size_t>(indexPath.row)];
    if (auto name = fieldCell->label.lock()) name->setText(niceFieldName(field.fieldType));
    if (auto value = fieldCell->detailLabel.lock()) {
        value->setText(field.plainText);
        value->setNumberOfLines(0);
    }
    return cell;
}

void KavriOCRConfirmationOverlay::willDisplay(platform::TableView& table, platform::TableViewCell&,
                                              platform::IndexPath indexPath) {
    const int lastSection = table.numberOfSections() - 1;
    if (lastSection < 0 || indexPath.section != lastSection) return;
    // Reacts only to the last row of the last section; an empty table returns early.
    if (indexPath.row != table.numberOfRows(lastSection) - 1) return;
    // The offset check still has to pass, since a displayed last row alone does not prove the end
    // has been scrolled to.
    if (isTableViewScrolledToBottom()) setButtonsEnabled(true);
}

void KavriOCRConfirmationOverlay::scrollViewDidScroll(platform::ScrollView&) {
    // Each scroll checks again; once enabled, the buttons are not disabled here.
    if (isTableViewScrolledToBottom()) setButtonsEnabled(true);
}

std::string KavriOCRConfirmationOverlay::niceFieldName(const std::string& fieldType) {
    // Any entry of the table names the field, but an entry without text would show a row
    // without a name, so an empty entry falls back as a missing one does.
    const auto& texts = KavriTextService::shared();
    if (!texts.hasEmptyValue(fieldType)) return texts.text(fieldType);
    // Without a dot the whole type is used. For example, "person.lastName" with no table entry
    // becomes "LastName", while a type ending in a dot gives an empty name.
    const auto cut = fieldType.rfind('.');
    // Decoded so that the first character is a whole character, not a single byte. For example,
    // "élan" becomes "Élan".
    const auto last = platform::Utf8::decode(cut == std::string::npos ? fieldType : fieldType.substr(cut + 1));
    if (last.empty()) return {};
    // The first character upper-cased in any script, the rest unchanged.
    return UnicodeText::uppercased(platform::Utf8::encode(last.substr(0, 1))) + platform::Utf8::encode(last.substr(1));
}

}  // namespace kavri
