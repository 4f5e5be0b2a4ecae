/*
 * Presents the classification choice as an animated card: the user picks a country from a
 * searchable list, then a document type, then proceeds. The layout builder creates the card and
 * hands its views and height constraints to the overlay's weak outlets. createView loads and
 * styles that layout, and onShow measures the headings and calls switchToFullMode. Full mode gives
 * the country list most of the card and the type list a short strip. Choosing a country calls
 * switchToShortMode, which shrinks the country part, hides the search field and moves the card
 * down. Both tables use the country row cell and are told apart by isCountryList; the drop-down
 * arrow clears the choice and returns to full mode.
 */
#include "screens/ident_view/classification/KavriClassificationOverlay.hpp"

#include <cmath>
#include <limits>

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "screens/ident_view/classification/KavriClassificationCells.hpp"
#include "services/KavriClassificationService.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIImageViewExtension.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

using Keys = KavriTextService::Keys;
using Role = KavriStyle::Color;
using nib_layout::place;
using platform::LayoutConstraint;

namespace {

constexpr const char* kLayoutName = "KavriClassificationOverlay";
constexpr double kCardInset = 16;
constexpr double kInner = 20;
constexpr double kSearchFieldHeight = 40;
constexpr double kWhitespaceUnderSearchField = 8;
constexpr double kCaptionSize = 14;
constexpr double kAnimationSeconds = 0.3;

// A one-point-high label stretched across its parent serves as a drawn line; createView later
// colours the underline and the divider.
std::shared_ptr<platform::Label> line(platform::View& parent) {
    auto made = place(parent, std::make_shared<platform::Label>());
    LayoutConstraint::activate({made->heightAnchor().constraint(1)});
    nib_layout::pinSides(*made, parent, 0);
    return made;
}

// The card: title, feedback, the country selector (caption, search field with its underline and
// the list, with the drop-down arrow beside the caption), then the type selector (separator,
// caption, list) and the proceed button.
std::vector<std::shared_ptr<platform::View>> buildClassificationOverlayLayout(platform::Object* owner) {
    // The owner may not be the overlay. In that case every margin is 0 and no outlet, action or
    // tap is connected, but the layout is still built.
    auto* overlay = dynamic_cast<KavriClassificationOverlay*>(owner);
    auto root = OverlayLayouts::makeRoot();
    auto card = place(*root, std::make_shared<platform::View>());
    card->setBackgroundColor(KavriStyle::color(Role::White));
    card->layer()->cornerRadius = KavriStyle::KAVRI_POPUP_ROUNDED_RADIUS;
    card->setClipsToBounds(true);
    // The card's top offset and height both start at 0; onShow and the two mode switches give them
    // their real values.
    auto top = card->topAnchor().constraint(root->topAnchor(), 0);
    auto popupHeight = card->heightAnchor().constraint(0);
    LayoutConstraint::activate({top, popupHeight});
    nib_layout::pinSides(*card, *root, kCardInset);

    auto title = KavriClassificationScreen::placeCaption(*card, kCaptionSize);
    auto feedback = KavriClassificationScreen::placeCaption(*card, kCaptionSize);
    // Title and feedback heights stay at 0 until onShow measures their text.
    auto titleHeight = title->heightAnchor().constraint(0);
    auto feedbackHeight = feedback->heightAnchor().constraint(0);

    auto countryPart = place(*card, std::make_shared<platform::View>());
    auto countryHeight = countryPart->heightAnchor().constraint(0);
    auto countryCaption = KavriClassificationScreen::placeCaption(*countryPart, kCaptionSize);
    auto dropDown = place(*countryPart, std::make_shared<platform::ImageView>());
    auto field = place(*countryPart, std::make_shared<platform::TextField>());
    auto underline = line(*countryPart);
    auto countries = place(*countryPart, std::make_shared<platform::TableView>());
    // The search field's height and the gap under its underline are kept as constraints so that
    // short mode can collapse both to 0 and full mode can restore 40 and 8.
    auto fieldHeight = field->heightAnchor().constraint(kSearchFieldHeight);
    auto whitespace = countries->topAnchor().constraint(underline->bottomAnchor(), kWhitespaceUnderSearchField);

    auto typePart = place(*card, std::make_shared<platform::View>());
    auto typeHeight = typePart->heightAnchor().constraint(0);
    // While choosing the country the type selector has no height: nothing of it may show.
    typePart->setClipsToBounds(true);
    auto divider = line(*typePart);
    auto typeCaption = KavriClassificationScreen::placeCaption(*typePart, kCaptionSize);
    auto documents = place(*typePart, std::make_shared<platform::TableView>());
    auto proceed = place(*card, std::make_shared<KavriPrimaryButton>());

    // These margins are read once, when the layout is built. The mode switches read the same
    // fields again in their height sums, so the two must agree.
    const double titleTop = overlay ? overlay->titleLabelTopMargin : 0;
    const double feedbackTop = overlay ? overlay->feedbackLabelTopMargin : 0;
    const double countryTop = overlay ? overlay->countrySelectorTopMargin : 0;
    const double typeTop = overlay ? overlay->docSelectorTopMargin : 0;
    LayoutConstraint::activate({titleHeight,
                                feedbackHeight,
                                countryHeight,
                                typeHeight,
                                fieldHeight,
                                whitespace,
                                title->topAnchor().constraint(card->topAnchor(), titleTop),
                                feedback->topAnchor().constraint(title->bottomAnchor(), feedbackTop),
                                countryPart->topAnchor().constraint(feedback->bottomAnchor(), countryTop),
                                countryCaption->topAnchor().constraint(countryPart->topAnchor()),
                                dropDown->centerYAnchor().constraint(countryCaption->centerYAnchor()),
                                dropDown->widthAnchor().constraint(20),
                                dropDown->heightAnchor().constraint(20),
                                dropDown->trailingAnchor().constraint(countryPart->trailingAnchor()),
                                countryCaption->trailingAnchor().constraint(dropDown->leadingAnchor(), -8),
                                countryCaption->leadingAnchor().constraint(countryPart->leadingAnchor()),
                                field->topAnchor().constraint(countryCaption->bottomAnchor(), 4),
                                underline->topAnchor().constraint(field->bottomAnchor()),
                                countries->bottomAnchor().constraint(countryPart->bottomAnchor()),
                                typePart->topAnchor().constraint(countryPart->bottomAnchor(), typeTop),
                                divider->topAnchor().constraint(typePart->topAnchor()),
                                typeCaption->topAnchor().constraint(divider->bottomAnchor(), 8),
                                documents->topAnchor().constraint(typeCaption->bottomAnchor(), 4),
                                documents->bottomAnchor().constraint(typePart->bottomAnchor()),
                                proceed->heightAnchor().constraint(KavriPrimaryButton::defaultHeight),
                                proceed->bottomAnchor().constraint(card->bottomAnchor(), -kInner)});
    // Title, feedback, both selector parts and the button all share the card's 20-point inner
    // margin.
    for (auto* view : {static_cast<platform::View*>(title.get()), static_cast<platform::View*>(feedback.get()),
                       static_cast<platform::View*>(countryPart.get()), static_cast<platform::View*>(typePart.get()),
                       static_cast<platform::View*>(proceed.get())}) {
        nib_layout::pinSides(*view, *card, kInner);
    }
    // The search field and the country list span the whole country part, while the caption stops 8
    // points before the drop-down arrow.
    for (auto* view : {static_cast<platform::View*>(field.get()), static_cast<platform::View*>(countries.get())}) {
        nib_layout::pinSides(*view, *countryPart, 0);
    }
    for (auto* view :
         {static_cast<platform::View*>(typeCaption.get()), static_cast<platform::View*>(documents.get())}) {
        nib_layout::pinSides(*view, *typePart, 0);
    }

    title->accessibilityIdentifier = "KavriClassificationOverlay.titleLabel";
    field->accessibilityIdentifier = "KavriClassificationOverlay.searchField";
    dropDown->accessibilityIdentifier = "KavriClassificationOverlay.buttonDropDown";
    proceed->accessibilityIdentifier = "KavriClassificationOverlay.actionButton";
    if (overlay) {
        overlay->titleLabel = title;
        overlay->feedBackLabel = feedback;
        overlay->titleCountryList = countryCaption;
        overlay->buttonDropDown = dropDown;
        overlay->searchField = field;
        overlay->searchFieldUnderline = underline;
        overlay->countriesTableView = countries;
        overlay->separator = divider;
        overlay->titleDocumentList = typeCaption;
        overlay->documentsTableView = documents;
        overlay->actionButton = proceed;
        overlay->constraintTopDistance = top;
        overlay->constraintPopupHeight = popupHeight;
        overlay->constraintTitleLabelHeight = titleHeight;
        overlay->constraintFeedbackLabelHeight = feedbackHeight;
        overlay->constraintCountrySelectorHeight = countryHeight;
        overlay->constraintTypeSelectorHeight = typeHeight;
        overlay->searchFieldHeight = fieldHeight;
        overlay->constraintWhitespaceUnderSearchField = whitespace;
        OverlayLayouts::connect(*proceed, *overlay, &KavriClassificationOverlay::onContinueClick);
        // The tap closure keeps only a weak pointer, so the drop-down does not keep the overlay
        // alive; once the overlay is gone, a tap does nothing.
        std::weak_ptr<KavriOverlayView> weakOverlay = overlay->weak_from_this();
        OverlayLayouts::onTap(*dropDown, [weakOverlay] {
            if (auto self = std::dynamic_pointer_cast<KavriClassificationOverlay>(weakOverlay.lock())) {
                self->onCountryDropDownClick(nullptr);
            }
        });
    }
    return {root};
}

void setConstant(const std::weak_ptr<LayoutConstraint>& constraint, double value) {
    if (auto held = constraint.lock()) held->setConstant(value);
}

// A missing constraint reads as 0, so the height sums in the mode switches still compute when an
// outlet is unset.
double constantOf(const std::weak_ptr<LayoutConstraint>& constraint) {
    auto held = constraint.lock();
    return held ? held->constant() : 0;
}

/// The rounded-up height `label` needs for its text at its width.
double textHeight(const std::shared_ptr<platform::Label>& label) {
    // The width comes from the label's current bounds, so it must already be laid out. The height
    // is unlimited, and the fitted height is rounded up: for example, 40.3 becomes 41.
    if (!label) return 0;
    const double width = label->bounds().size.width;
    return std::ceil(label->sizeThatFits({width, std::numeric_limits<double>::max()}).height);
}

}  // namespace

KavriClassificationOverlay::KavriClassificationOverlay(
    std::shared_ptr<KavriClassificationService> classificationService,
    std::shared_ptr<KavriManualClassificationService> manualClassificationService)
    : KavriClassificationScreen(std::move(classificationService), std::move(manualClassificationService)) {}

std::shared_ptr<platform::View> KavriClassificationOverlay::createView(const platform::Rect& frame) {
    auto root = loadLayout(kLayoutName, buildClassificationOverlayLayout, frame);
    // If the layout cannot be built, the null root is returned before any outlet is used.
    if (!root) return root;
    auto& texts = KavriTextService::shared();
    // Both tables register the country row, because cellForRow dequeues that row for the
    // document-type list as well.
    for (const auto& table : {countriesTableView.lock(), documentsTableView.lock()}) {
        if (table) KavriClassificationCountryCell::registerIn(*table);
    }
    setSearchFieldIcon("KAVRI_Search_Icon");
    if (auto dropDown = buttonDropDown.lock()) {
        UIImageViewExtension::loadStyledImage(*dropDown, "KAVRI_DropDown_Arrow", Role::Primary);
        // The arrow stays hidden until a country is chosen; updateStatus shows it after that.
        dropDown->setHidden(true);
    }
    // Headings use a smaller bold size on small phone screens.
    const double headingSize = UIScreenExtension::isSmallPhoneScreen() ? 18 : 20.01;
    const std::pair<std::weak_ptr<platform::Label>, Keys> headings[] = {
        {titleLabel, Keys::kavri_platform_classification_idselection},
        {feedBackLabel, Keys::kavri_platform_classification_idselection_userfeedback}};
    for (const auto& [weakLabel, key] : headings) {
        if (auto heading = weakLabel.lock()) {
            heading->setTextColor(KavriStyle::color(Role::Primary_Header));
            heading->setFont(FontFaces::toFont(FontFace::Bold, headingSize));
            heading->setText(texts.text(key));
        }
    }
    setCaption(titleCountryList, Keys::kavri_platform_classification_idselection_country, Role::Gray1);
    setCaption(titleDocumentList, Keys::kavri_platform_classification_idselection_idtype, Role::Gray1);
    for (const auto& weakLine : {separator, searchFieldUnderline}) {
        if (auto drawn = weakLine.lock()) drawn->setBackgroundColor(KavriStyle::color(Role::Gray2));
    }
    if (auto button = actionButton.lock()) {
        button->setTitle(texts.text(Keys::kavri_platform_classification_idselection_proceedButton));
    }
    return root;
}

void KavriClassificationOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    // The model is configured before any layout work, so the lists have data when full mode
    // reloads them.
    if (classificationService) model.configure(*classificationService);
    if (!view) return;
    // The card starts below the screen; full mode's animated layout brings it up.
    setConstant(constraintTopDistance, view->bounds().size.height);
    // Laying out first gives the labels their real width, so textHeight measures wrapped text;
    // switchToFullMode then subtracts these measured heights.
    view->layoutIfNeeded();
    setConstant(constraintFeedbackLabelHeight, textHeight(feedBackLabel.lock()));
    setConstant(constraintTitleLabelHeight, textHeight(titleLabel.lock()));
    switchToFullMode();
}

void KavriClassificationOverlay::onContinueClick(platform::Object*) {
    // Without a connection the button stays disabled until the connection state changes.
    if (sendChoice()) return;
    if (auto button = actionButton.lock()) button->setEnabled(false);
}

void KavriClassificationOverlay::onCountryDropDownClick(platform::Object*) {
    // Country, document and search string are all cleared; full mode then empties the field and
    // reloads the country list.
    model.selectCountry(std::nullopt);
    model.selectDocument(std::nullopt);
    model.setSearchString(std::nullopt);
    switchToFullMode();
}

bool KavriClassificationOverlay::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                                 const std::string& replacement) {
    // Returning true lets the field apply the edit itself, while searchCountries filters the list
    // alongside.
    searchCountries(field, range, replacement);
    return true;
}

int KavriClassificationOverlay::numberOfRows(platform::TableView& table, int) {
    // The section index is ignored; the row count depends only on which table asks.
    return isCountryList(table) ? model.countryCount() : model.documentTypeCount();
}

std::shared_ptr<platform::TableViewCell> KavriClassificationOverlay::cellForRow(platform::TableView& table,
                                                                                platform::IndexPath indexPath) {
    auto cell = table.dequeueReusableCell(KavriClassificationCountryCell::IDENTIFIER, indexPath);
    auto row = std::dynamic_pointer_cast<KavriClassificationCountryCell>(cell);
    // A cell of another class is handed back without being configured.
    if (!row) return cell;
    if (isCountryList(table)) {
        // showCountry fills the row and returns whether that country is the chosen one, which
        // drives the check mark.
        row->setCheck(showCountry(*row, indexPath.row));
        return cell;
    }
    const auto type = model.documentType(indexPath.row);
    // The chosen type gets the Primary colour and a visible check; every other type gets the Text
    // colour and a hidden check.
    const bool chosen = model.selectedDocumentType() == type;
    if (auto name = row->name.lock()) {
        name->setText(ClassificationOverlayViewModel::documentTypeName(type));
        name->setTextColor(KavriStyle::color(chosen ? Role::Primary : Role::Text));
    }
    row->setCheck(chosen);
    return cell;
}

void KavriClassificationOverlay::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
    if (isCountryList(table)) {
        // Once a country is chosen, the list sits frozen in short mode, and taps on it are ignored
        // until the drop-down clears the choice.
        if (model.isCountrySelected()) return;
        const auto code = model.getCountryCode(indexPath.row);
        // A row for which the model gives no code is ignored.
        if (!code) return;
        model.selectCountry(code);
        // Both lists are reloaded because the type list depends on the chosen country.
        for (const auto& list : {countriesTableView.lock(), documentsTableView.lock()}) {
            if (list) list->reloadData();
        }
        // The mode switch and status update are deferred through later; indexPath is captured so
        // short mode can scroll the chosen row to the top.
        later([this, indexPath] {
            switchToShortMode(indexPath);
            updateStatus();
            if (auto documents = documentsTableView.lock()) documents->flashScrollIndicators();
        });
        return;
    }
    // Choosing a type does not change the mode; it only refreshes the list, the status and the
    // scroll hint.
    model.selectDocument(model.documentType(indexPath.row));
    if (auto documents = documentsTableView.lock()) documents->reloadData();
    later([this] {
        updateStatus();
        if (auto documents = documentsTableView.lock()) documents->flashScrollIndicators();
    });
}

void KavriClassificationOverlay::updateStatus() {
    // The arrow shows once a country is chosen; the proceed button shows only when both a country
    // and a type are chosen.
    if (auto dropDown = buttonDropDown.lock()) dropDown->setHidden(!model.isCountrySelected());
    if (auto button = actionButton.lock()) {
        button->setHidden(!(model.isCountrySelected() && model.isDocumentSelected()));
    }
}

void KavriClassificationOverlay::switchToFullMode() {
    if (!view) return;
    const double height = view->bounds().size.height;
    // Screens 812 points tall or more reserve 60 extra points below the card.
    const double notch = height >= 812 ? 60 : 0;
    const double feedback = constantOf(constraintFeedbackLabelHeight);
    const double title = constantOf(constraintTitleLabelHeight);
    // Example: with a height of 844 and margins of 40 above and 20 below, the popup is 844 - 40 -
    // 20 - 60 = 724.
    const double popup = height - popupTopMargin - popupBottomMargin - notch;
    setConstant(constraintPopupHeight, popup);
    setConstant(constraintTopDistance, popupTopMargin);
    setConstant(constraintTypeSelectorHeight, docSelectorShortHeight);
    // The country part gets what remains. Say the short type strip is 60 with margins of 16 and
    // 16, the feedback block is 41 + 8 + 12, and the title block is 25 + 20. Then 724 - 92 - 61 -
    // 45 = 526.
    setConstant(constraintCountrySelectorHeight,
                popup - (docSelectorShortHeight + docSelectorTopMargin + docSelectorBottomMargin) -
                    (feedback + feedbackLabelTopMargin + countrySelectorTopMargin) - (title + titleLabelTopMargin));
    setConstant(searchFieldHeight, kSearchFieldHeight);
    setConstant(constraintWhitespaceUnderSearchField, kWhitespaceUnderSearchField);
    // The field text is emptied and the list reloaded, so the country list shows what the model
    // currently holds.
    if (auto field = searchField.lock()) field->setText("");
    if (auto countries = countriesTableView.lock()) countries->reloadData();
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // The animation applies the new constants and fades back in what short mode faded out. It also
    // re-enables scrolling and updates the arrow and button; if the screen is gone, it does
    // nothing.
    platform::View::animate(
        kAnimationSeconds, 0, platform::AnimationCurve::easeOut,
        [weakSelf] {
            auto screen = std::static_pointer_cast<KavriClassificationOverlay>(weakSelf.lock());
            if (!screen) return;
            if (screen->view) screen->view->layoutIfNeeded();
            if (auto field = screen->searchField.lock()) field->setAlpha(1);
            if (auto underline = screen->searchFieldUnderline.lock()) underline->setAlpha(1);
            if (auto countries = screen->countriesTableView.lock()) countries->isScrollEnabled = true;
            screen->updateStatus();
        },
        [weakSelf](bool) {
            // After the card settles, the scroll indicators flash to hint that the country list
            // scrolls.
            auto screen = std::static_pointer_cast<KavriClassificationOverlay>(weakSelf.lock());
            if (!screen) return;
            if (auto countries = screen->countriesTableView.lock()) countries->flashScrollIndicators();
        });
}

void KavriClassificationOverlay::switchToShortMode(platform::IndexPath indexPath) {
    if (!view) return;
    const double height = view->bounds().size.height;
    const double notch = height >= 812 ? 60 : 0;
    // The card is sized to its content. Example: 200 + 16 + 16 for the type list, 70 + 12 for the
    // country part, 25 + 20 for the title and 41 + 8 for the feedback give 408.
    const double popup = docSelectorFullHeight + docSelectorTopMargin + docSelectorBottomMargin +
                         countrySelectorShortHeight + countrySelectorTopMargin +
                         constantOf(constraintTitleLabelHeight) + titleLabelTopMargin +
                         constantOf(constraintFeedbackLabelHeight) + feedbackLabelTopMargin;
    setConstant(constraintPopupHeight, popup);
    // The card is moved down rather than kept at the top: with a height of 844, the offset is 844
    // - 408 - 40 - 20 - 60 = 316.
    setConstant(constraintTopDistance, height - popup - popupTopMargin - popupBottomMargin - notch);
    setConstant(constraintTypeSelectorHeight, docSelectorFullHeight);
    setConstant(constraintCountrySelectorHeight, countrySelectorShortHeight);
    // Collapsing the field and the gap under it leaves the country part only the caption and the
    // list's top row area.
    setConstant(searchFieldHeight, 0);
    setConstant(constraintWhitespaceUnderSearchField, 0);
    // Resigning the field dismisses the keyboard that the search may have raised.
    if (auto field = searchField.lock()) field->resignFirstResponder();
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    platform::View::animate(kAnimationSeconds, 0, platform::AnimationCurve::easeOut, [weakSelf] {
        auto screen = std::static_pointer_cast<KavriClassificationOverlay>(weakSelf.lock());
        if (!screen) return;
        if (auto field = screen->searchField.lock()) field->setAlpha(0);
        if (auto underline = screen->searchFieldUnderline.lock()) underline->setAlpha(0);
        if (screen->view) screen->view->layoutIfNeeded();
    });
    if (auto countries = countriesTableView.lock()) {
        // The chosen row is scrolled to the top without animation so it fills the short part. This
        // happens only while the row is within the model's count, and scrolling is then turned off
        // so the list stays on that row.
        if (indexPath.row < model.countryCount()) {
            countries->scrollToRow(indexPath, platform::TableViewScrollPosition::top, false);
        }
        countries->isScrollEnabled = false;
    }
}

}  // namespace kavri
