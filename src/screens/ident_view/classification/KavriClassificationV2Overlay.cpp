/*
 * Implements the second manual classification screen, where a country part and a document-type
 * part occupy the same place below the search field and swap with an animation. onShow configures
 * the view model and enters full mode: the user searches the countries, picks one, and taps the
 * button to switch to short mode. Short mode writes the country's name into the field and shows
 * its document types in fixed, collapsible groups, filtered to what that country offers. Picking a
 * type tries to send the choice a moment later, and touching the field in short mode returns to
 * full mode.
 */
#include "screens/ident_view/classification/KavriClassificationV2Overlay.hpp"

#include <algorithm>

#include "platform/ui/ImageView.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIColorExtension.hpp"
#include "theme/helper/KavriBundleHelper.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

using Keys = KavriTextService::Keys;
using Role = KavriStyle::Color;
using nib_layout::place;
using platform::LayoutConstraint;

namespace {

// Name under which the layout builder is registered and loaded.
constexpr const char* kClassificationV2OverlayLayoutName = "KavriClassificationV2Overlay";
// Inset in points on both sides of the captions, the field and the two parts; it is also the
// parts' distance above the safe area's bottom.
constexpr double kClassificationV2OverlaySide = 20;
constexpr double kFieldHeight = 44;
constexpr double kCornerRadius = 10;
// Duration of each swap between full and short mode.
constexpr double kClassificationV2OverlayAnimationSeconds = 0.3;

// The table's background starts clear; switchToFullMode later gives the country list the field
// colour.
std::shared_ptr<platform::TableView> list(platform::View& parent) {
    auto table = place(parent, std::make_shared<platform::TableView>());
    table->setBackgroundColor(platform::Color::clear());
    return table;
}

// Full mode shows the country part (list and select button), short mode the document-type part
// in the same place; the captions and the field above them stay.
std::vector<std::shared_ptr<platform::View>> buildClassificationV2OverlayLayout(platform::Object* owner) {
    // If the owner is not this overlay, the cast gives null: the views are still built, but no
    // outlet or action is set.
    auto* overlay = dynamic_cast<KavriClassificationV2Overlay*>(owner);
    auto root = OverlayLayouts::makeRoot();
    root->setBackgroundColor(KavriStyle::color(Role::White));
    auto safe = root->safeAreaLayoutGuide();

    auto feedback = KavriClassificationScreen::placeCaption(*root, 20);
    auto countryCaption = KavriClassificationScreen::placeCaption(*root, 14);
    auto field = place(*root, std::make_shared<platform::TextField>());
    field->font = FontFaces::toFont(FontFace::Regular, 16);
    // Vertical chain: feedback 64 points below the safe area's top, the country caption 20 below
    // it, and the 44-point field 8 below that.
    LayoutConstraint::activate({feedback->topAnchor().constraint(safe.topAnchor(), 64),
                                countryCaption->topAnchor().constraint(feedback->bottomAnchor(), 20),
                                field->topAnchor().constraint(countryCaption->bottomAnchor(), 8),
                                field->heightAnchor().constraint(kFieldHeight)});
    for (platform::View* view :
         {static_cast<platform::View*>(feedback.get()), static_cast<platform::View*>(countryCaption.get()),
          static_cast<platform::View*>(field.get())}) {
        nib_layout::pinSides(*view, *root, kClassificationV2OverlaySide);
    }

    auto countryPart = place(*root, std::make_shared<platform::View>());
    auto countries = list(*countryPart);
    auto select = place(*countryPart, std::make_shared<KavriPrimaryButton>());
    // The country list fills whatever room is left above the button, which sits 16 points below
    // the list and is pinned to the part's bottom.
    LayoutConstraint::activate({countries->topAnchor().constraint(countryPart->topAnchor()),
                                select->topAnchor().constraint(countries->bottomAnchor(), 16),
                                select->heightAnchor().constraint(KavriPrimaryButton::defaultHeight),
                                select->bottomAnchor().constraint(countryPart->bottomAnchor())});
    nib_layout::pinSides(*countries, *countryPart, 0);
    nib_layout::pinSides(*select, *countryPart, 0);

    auto documentPart = place(*root, std::make_shared<platform::View>());
    auto documentCaption = KavriClassificationScreen::placeCaption(*documentPart, 14);
    auto documents = list(*documentPart);
    LayoutConstraint::activate({documentCaption->topAnchor().constraint(documentPart->topAnchor(), 8),
                                documents->topAnchor().constraint(documentCaption->bottomAnchor(), 8),
                                documents->bottomAnchor().constraint(documentPart->bottomAnchor())});
    nib_layout::pinSides(*documentCaption, *documentPart, 0);
    nib_layout::pinSides(*documents, *documentPart, 0);

    // Both parts get identical constraints, 12 points below the field down to 20 above the safe
    // area's bottom, so they overlap exactly; the mode switches choose which one shows through
    // alpha and hidden.
    for (auto& part : {countryPart, documentPart}) {
        LayoutConstraint::activate(
            {part->topAnchor().constraint(field->bottomAnchor(), 12),
             part->bottomAnchor().constraint(safe.bottomAnchor(), -kClassificationV2OverlaySide)});
        nib_layout::pinSides(*part, *root, kClassificationV2OverlaySide);
    }

    // Each identifier is the overlay's name followed by the outlet that the view fills.
    feedback->accessibilityIdentifier = "KavriClassificationV2Overlay.feedBackLabel";
    countryCaption->accessibilityIdentifier = "KavriClassificationV2Overlay.titleCountryList";
    field->accessibilityIdentifier = "KavriClassificationV2Overlay.searchField";
    countries->accessibilityIdentifier = "KavriClassificationV2Overlay.countriesTableView";
    select->accessibilityIdentifier = "KavriClassificationV2Overlay.actionButton";
    documentCaption->accessibilityIdentifier = "KavriClassificationV2Overlay.titleDocumentList";
    documents->accessibilityIdentifier = "KavriClassificationV2Overlay.documentsTableView";
    if (overlay) {
        overlay->feedBackLabel = feedback;
        overlay->titleCountryList = countryCaption;
        overlay->searchField = field;
        overlay->countriesTableView = countries;
        overlay->actionButton = select;
        overlay->titleDocumentList = documentCaption;
        overlay->documentsTableView = documents;
        overlay->countrySelectorView = countryPart;
        overlay->documentTypeSelectorView = documentPart;
        // The button only calls onContinueClick, which switches to short mode; nothing is sent
        // from here.
        OverlayLayouts::connect(*select, *overlay, &KavriClassificationV2Overlay::onContinueClick);
    }
    return {root};
}

/// The fixed groups of the document-type list, in list order, with every type of the group.
std::vector<KavriClassificationV2Overlay::DocumentTypeGroup> allGroups() {
    auto& texts = KavriTextService::shared();
    // A group with a title gets a header. A group without one (only the passport group) has no
    // header and is forced expanded, so its rows always show.
    auto group = [&](std::optional<Keys> title, std::vector<DocumentType> types, const char* icon) {
        KavriClassificationV2Overlay::DocumentTypeGroup built;
        built.documentTypes = std::move(types);
        built.leftImage = icon;
        if (title) {
            built.groupTitle = texts.text(*title);
        } else {
            built.hasGroupHeader = false;
            built.isCollapsed = false;
        }
        return built;
    };
    // This order is the section order of the document list before groupDocumentTypes filters it
    // per country.
    return {group(std::nullopt, {DocumentType::PASSPORT}, "icon-passport"),
            group(Keys::kavri_platform_classification_idselection_typegroup_license_driver,
                  {DocumentType::DRIVERS_LICENSE, DocumentType::DRIVERS_LICENSE_PAPER}, "icon-drivecars"),
            group(Keys::kavri_platform_classification_idselection_typegroup_residence_permit,
                  {DocumentType::RESIDENCE_PERMIT, DocumentType::RESIDENCE_PERMIT_PAPER}, "icon-residencepermit"),
            group(Keys::kavri_platform_classification_idselection_typegroup_id_document,
                  {DocumentType::IDCARD, DocumentType::IDCARD_PAPER}, "icon-iddoc")};
}

/// A bundle image by an optional name; none shows no image.
std::shared_ptr<platform::Image> bundleImage(const std::optional<std::string>& name) {
    return name ? KavriBundleHelper::shared().image(*name) : nullptr;
}

// A zero-sized view, used where a section should show no visible header.
std::shared_ptr<platform::View> emptyHeader() {
    return std::make_shared<platform::View>(platform::Rect{});
}

}  // namespace

// Maps each type to its localized v2 title; UNKNOWN has no key and gets the literal text UNKNOWN.
std::string documentTypeTitle(DocumentType type) {
    std::optional<Keys> key;
    switch (type) {
        case DocumentType::PASSPORT: key = Keys::kavri_platform_classification_idselection_idtype_v2_passport; break;
        case DocumentType::IDCARD: key = Keys::kavri_platform_classification_idselection_idtype_v2_idcard; break;
        case DocumentType::DRIVERS_LICENSE: key = Keys::kavri_platform_classification_idselection_idtype_v2_dl; break;
        case DocumentType::DRIVERS_LICENSE_PAPER:
            key = Keys::kavri_platform_classification_idselection_idtype_v2_paperdl;
            break;
        case DocumentType::RESIDENCE_PERMIT:
            key = Keys::kavri_platform_classification_idselection_idtype_v2_residencepermit;
            break;
        case DocumentType::RESIDENCE_PERMIT_PAPER:
            key = Keys::kavri_platform_classification_idselection_idtype_v2_residencepermit_paper;
            break;
        case DocumentType::IDCARD_PAPER:
            key = Keys::kavri_platform_classification_idselection_idtype_v2_idcard_paper;
            break;
        case DocumentType::UNKNOWN: break;
    }
    return key ? KavriTextService::shared().text(*key) : std::string("UNKNOWN");
}

// Removes only the first matching entry; a type that is not in the group leaves it unchanged.
void KavriClassificationV2Overlay::DocumentTypeGroup::removeDocumentType(DocumentType type) {
    const auto found = std::find(documentTypes.begin(), documentTypes.end(), type);
    if (found != documentTypes.end()) documentTypes.erase(found);
}

KavriClassificationV2Overlay::KavriClassificationV2Overlay(
    std::shared_ptr<KavriClassificationService> classificationService,
    std::shared_ptr<KavriManualClassificationService> manualClassificationService)
    : KavriClassificationScreen(std::move(classificationService), std::move(manualClassificationService)) {}

// With no root nothing else is set up; otherwise cells are registered, texts set and the field's
// touch action added.
std::shared_ptr<platform::View> KavriClassificationV2Overlay::createView(const platform::Rect& frame) {
    auto root = loadLayout(kClassificationV2OverlayLayoutName, buildClassificationV2OverlayLayout, frame);
    if (!root) return root;
    auto& texts = KavriTextService::shared();

    if (auto countries = countriesTableView.lock()) {
        KavriClassificationCountryCell::registerIn(*countries);
        // The country list's single section only ever gets an empty header, so no header height is
        // estimated.
        countries->estimatedSectionHeaderHeight = 0;
    }
    if (auto documents = documentsTableView.lock()) {
        KavriClassificationDocumentTypeCell::registerIn(*documents);
        KavriClassificationDocumentTypeHeaderCell::registerIn(*documents);
        // Group headers take their own height, starting from an estimate of 1.
        documents->sectionHeaderHeight = platform::TableView::automaticDimension;
        documents->estimatedSectionHeaderHeight = 1;
    }
    if (auto field = searchField.lock()) {
        field->placeholder = texts.text(Keys::kavri_platform_classification_idselection_select_issuing_country_hint);
        std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
        // A touch-down on the field, not an edit, is what brings back the country search from
        // short mode; the handler holds the screen weakly.
        field->addTarget(
            this,
            [weakSelf](platform::Control&) {
                if (auto screen = std::static_pointer_cast<KavriClassificationV2Overlay>(weakSelf.lock())) {
                    screen->onTouchedDownSearchField();
                }
            },
            platform::touchDown);
    }
    if (auto button = actionButton.lock()) {
        button->setTitle(texts.text(Keys::kavri_platform_classification_idselection_button_select));
    }
    if (auto feedback = feedBackLabel.lock()) {
        feedback->setTextColor(KavriStyle::color(Role::Primary_Header));
        feedback->setText(texts.text(Keys::kavri_platform_classification_idselection_userfeedback));
        // 18 points on small phone screens, 20.01 otherwise.
        feedback->setFont(FontFaces::toFont(FontFace::Regular, UIScreenExtension::isSmallPhoneScreen() ? 18 : 20.01));
    }
    setCaption(titleCountryList, Keys::kavri_platform_classification_idselection_select_issuing_country, Role::Primary);
    setCaption(titleDocumentList, Keys::kavri_platform_classification_idselection_select_idtype, Role::Primary);
    return root;
}

// Every showing records the shown event, starts the screen timer, reloads the model from the
// classification service when there is one, and starts in full mode.
void KavriClassificationV2Overlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    auto& telvane = KavriTelvane::shared();
    telvane.recordEvent(SHOWN_EVENT);
    telvane.startEvent(SCREEN_TIMED_EVENT);
    if (classificationService) model.configure(*classificationService);
    switchToFullMode();
}

void KavriClassificationV2Overlay::onContinueClick(platform::Object*) {
    switchToShortMode();
}

void KavriClassificationV2Overlay::onTouchedDownSearchField() {
    // A touch while already in full mode changes nothing.
    if (!isSelectingCountry_) switchToFullMode();
}

bool KavriClassificationV2Overlay::textFieldShouldChangeCharacters(platform::TextField& field,
                                                                   platform::TextRange range,
                                                                   const std::string& replacement) {
    // In short mode the field shows the chosen country; only a touch brings the search back.
    if (!isSelectingCountry_) return false;
    // In full mode every edit refilters the countries and is accepted.
    searchCountries(field, range, replacement);
    return true;
}

// The header cell is not used; the section index alone picks the group, and an index out of range
// is ignored. Only that section reloads, with a fade, so its rows appear or vanish as numberOfRows
// follows isCollapsed.
void KavriClassificationV2Overlay::toggleSection(KavriClassificationDocumentTypeHeaderCell&, int section) {
    if (section < 0 || static_cast<size_t>(section) >= documentTypeGroupList_.size()) return;
    auto& group = documentTypeGroupList_[static_cast<size_t>(section)];
    group.isCollapsed = !group.isCollapsed;
    if (auto documents = documentsTableView.lock()) {
        documents->reloadSections({section}, platform::TableViewRowAnimation::fade);
    }
}

// The document list has one section per remaining group: for a country offering only PASSPORT and
// IDCARD, that is 2, the passport group and the ID document group.
int KavriClassificationV2Overlay::numberOfSections(platform::TableView& table) {
    return isCountryList(table) ? 1 : static_cast<int>(documentTypeGroupList_.size());
}

int KavriClassificationV2Overlay::numberOfRows(platform::TableView& table, int section) {
    if (isCountryList(table)) return model.countryCount();
    if (section < 0 || static_cast<size_t>(section) >= documentTypeGroupList_.size()) return 0;
    const auto& group = documentTypeGroupList_[static_cast<size_t>(section)];
    // A collapsed group shows no rows but keeps its section and its header.
    return group.isCollapsed ? 0 : static_cast<int>(group.documentTypes.size());
}

std::shared_ptr<platform::TableViewCell> KavriClassificationV2Overlay::cellForRow(platform::TableView& table,
                                                                                  platform::IndexPath indexPath) {
    if (isCountryList(table)) {
        auto cell = table.dequeueReusableCell(KavriClassificationCountryCell::IDENTIFIER, indexPath);
        auto row = std::dynamic_pointer_cast<KavriClassificationCountryCell>(cell);
        if (!row) return cell;
        // The result of showCountry is not needed here; the colour of the name is what marks the
        // chosen country.
        showCountry(*row, indexPath.row);
        row->setBackgroundColor(platform::Color::clear());
        row->setCountryImage(model.getCountryCode(indexPath.row));
        return cell;
    }
    // A cell that is not a document-type cell, or an index outside the groups, is returned
    // unfilled.
    auto cell = table.dequeueReusableCell(KavriClassificationDocumentTypeCell::IDENTIFIER, indexPath);
    auto row = std::dynamic_pointer_cast<KavriClassificationDocumentTypeCell>(cell);
    if (!row || indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= documentTypeGroupList_.size()) {
        return cell;
    }
    const auto& types = documentTypeGroupList_[static_cast<size_t>(indexPath.section)].documentTypes;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= types.size()) return cell;
    const auto type = types[static_cast<size_t>(indexPath.row)];
    if (auto title = row->titleView.lock()) title->setText(documentTypeTitle(type));
    if (auto icon = row->leftImageView.lock()) {
        // Only a passport row gets a left icon; the other types show their group's icon in the
        // header instead.
        icon->setImage(type == DocumentType::PASSPORT ? KavriBundleHelper::shared().image("icon-passport") : nullptr);
    }
    if (auto arrow = row->rightImageView.lock()) arrow->setImage(KavriBundleHelper::shared().image("arrow-right"));
    return cell;
}

std::shared_ptr<platform::View> KavriClassificationV2Overlay::viewForHeader(platform::TableView& table, int section) {
    // The country list, out-of-range sections and the group holding the passport all get an empty
    // header; every other group gets a reusable header cell.
    if (isCountryList(table) || section < 0 || static_cast<size_t>(section) >= documentTypeGroupList_.size()) {
        return emptyHeader();
    }
    const auto& group = documentTypeGroupList_[static_cast<size_t>(section)];
    const bool isPassportGroup = std::find(group.documentTypes.begin(), group.documentTypes.end(),
                                           DocumentType::PASSPORT) != group.documentTypes.end();
    if (isPassportGroup) return emptyHeader();
    auto view = table.dequeueReusableHeaderFooterView(KavriClassificationDocumentTypeHeaderCell::identifier);
    auto header = std::dynamic_pointer_cast<KavriClassificationDocumentTypeHeaderCell>(view);
    if (!header) return view;
    // The header keeps its section and this screen as its delegate, so it can hand its section
    // back for toggleSection.
    header->section = section;
    header->delegate = std::dynamic_pointer_cast<KavriClassificationDocumentTypeHeaderViewDelegate>(
        std::static_pointer_cast<KavriClassificationV2Overlay>(shared_from_this()));
    if (auto title = header->titleView.lock()) title->setText(group.groupTitle.value_or(""));
    if (auto icon = header->leftImageView.lock()) icon->setImage(bundleImage(group.leftImage));
    // The right image comes from the group's rightImage(); when there is none, no image is shown.
    if (auto arrow = header->rightImageView.lock()) arrow->setImage(bundleImage(group.rightImage()));
    return header;
}

void KavriClassificationV2Overlay::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
    // Picking a country selects it, regroups the types for it and reloads both lists. A moment
    // later the button is updated and the document list flashes its indicators. The mode stays
    // full until the button is tapped.
    if (isCountryList(table)) {
        const auto code = model.getCountryCode(indexPath.row);
        // A row that yields no code is ignored.
        if (!code) return;
        model.selectCountry(code);
        groupDocumentTypes();
        for (const auto& list : {countriesTableView.lock(), documentsTableView.lock()}) {
            if (list) list->reloadData();
        }
        // The lambda captures this as a raw pointer; later runs it only while the screen still
        // exists.
        later([this] {
            if (auto button = actionButton.lock()) button->setEnabled(model.isCountrySelected());
            if (auto documents = documentsTableView.lock()) documents->flashScrollIndicators();
        });
        return;
    }
    // Picking a type chooses it and, a moment later, goes on to doNextStep; an index outside the
    // groups is ignored.
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= documentTypeGroupList_.size()) return;
    const auto& types = documentTypeGroupList_[static_cast<size_t>(indexPath.section)].documentTypes;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= types.size()) return;
    model.selectDocument(types[static_cast<size_t>(indexPath.row)]);
    later([this] { doNextStep(); });
}

void KavriClassificationV2Overlay::groupDocumentTypes() {
    // The groups are rebuilt from the fixed set every time, so types removed for an earlier
    // country come back. With no selected country, every type is removed and no group remains. A
    // country offering PASSPORT and DRIVERS_LICENSE leaves the passport group and the driver group
    // holding only DRIVERS_LICENSE.
    documentTypeGroupList_ = allGroups();
    const auto* country = model.selectedCountry();
    for (auto& group : documentTypeGroupList_) {
        // The loop walks a copy, because removeDocumentType erases from the vector being walked.
        for (const auto type : std::vector<DocumentType>(group.documentTypes)) {
            const bool offered = country && std::find(country->documentTypes.begin(), country->documentTypes.end(),
                                                      type) != country->documentTypes.end();
            if (!offered) group.removeDocumentType(type);
        }
    }
    // Empty groups are dropped, so section indexes count only the groups that still have types.
    std::erase_if(documentTypeGroupList_, [](const DocumentTypeGroup& group) { return group.documentTypes.empty(); });
}

// The timer ends and the continue event is recorded even when sendChoice then finds no connection;
// the finished event is recorded only when a choice is really sent.
void KavriClassificationV2Overlay::doNextStep() {
    auto& telvane = KavriTelvane::shared();
    telvane.endEvent(SCREEN_TIMED_EVENT);
    telvane.recordEvent(CONTINUE_EVENT);
    sendChoice([&telvane] { telvane.recordEvent(FINISHED_EVENT); });
}

void KavriClassificationV2Overlay::switchToFullMode() {
    // Restores the search caption and styles the list and field with the field background and
    // rounded corners, then animates the country part in and the document part out.
    isSelectingCountry_ = true;
    auto& texts = KavriTextService::shared();
    if (auto label = titleCountryList.lock()) {
        label->setText(texts.text(Keys::kavri_platform_classification_idselection_select_issuing_country));
    }
    const auto background = UIColorExtension::fromHex(FIELD_BACKGROUND);
    if (auto countries = countriesTableView.lock()) {
        countries->reloadData();
        countries->setBackgroundColor(background);
        countries->layer()->cornerRadius = kCornerRadius;
    }
    if (auto field = searchField.lock()) {
        field->setBackgroundColor(background);
        field->layer()->cornerRadius = kCornerRadius;
        // An empty 10-point left view acts as the inset before the text.
        field->setLeftView(std::make_shared<platform::View>(platform::Rect{0, 0, 10, 10}));
        field->leftViewMode = platform::TextFieldViewMode::always;
    }
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // Inside the animation, layout is settled first, then the parts swap by alpha and hidden, and
    // the button follows whether a country is selected.
    platform::View::animate(kClassificationV2OverlayAnimationSeconds, 0, platform::AnimationCurve::easeOut, [weakSelf] {
        auto screen = std::static_pointer_cast<KavriClassificationV2Overlay>(weakSelf.lock());
        if (!screen) return;
        if (screen->view) screen->view->layoutIfNeeded();
        auto countryPart = screen->countrySelectorView.lock();
        auto documentPart = screen->documentTypeSelectorView.lock();
        if (countryPart) {
            countryPart->setAlpha(1);
            countryPart->setHidden(false);
        }
        if (documentPart) {
            documentPart->setAlpha(0);
            documentPart->setHidden(true);
        }
        screen->switchToSearchIcon();
        // The model keeps its selection, so returning to full mode after choosing a country leaves
        // the button enabled.
        if (auto button = screen->actionButton.lock()) button->setEnabled(screen->model.isCountrySelected());
    });
    if (auto countries = countriesTableView.lock()) countries->flashScrollIndicators();
}

void KavriClassificationV2Overlay::switchToShortMode() {
    // Dismisses the keyboard and writes the chosen country's name into the field, which
    // textFieldShouldChangeCharacters then keeps from being edited until a touch returns to full
    // mode.
    isSelectingCountry_ = false;
    if (auto label = titleCountryList.lock()) {
        label->setText(
            KavriTextService::shared().text(Keys::kavri_platform_classification_idselection_issuing_country));
    }
    if (auto field = searchField.lock()) {
        field->resignFirstResponder();
        field->setText(model.selectedCountryName());
    }
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // The reverse swap: the country part fades out and hides, the document part shows, and the
    // field gets the edit icon.
    platform::View::animate(kClassificationV2OverlayAnimationSeconds, 0, platform::AnimationCurve::easeOut, [weakSelf] {
        auto screen = std::static_pointer_cast<KavriClassificationV2Overlay>(weakSelf.lock());
        if (!screen) return;
        if (screen->view) screen->view->layoutIfNeeded();
        if (auto countryPart = screen->countrySelectorView.lock()) {
            countryPart->setAlpha(0);
            countryPart->setHidden(true);
        }
        if (auto documentPart = screen->documentTypeSelectorView.lock()) {
            documentPart->setAlpha(1);
            documentPart->setHidden(false);
        }
        screen->switchToEditIcon();
    });
}

// The search icon belongs to full mode and the edit icon to short mode; setSearchFieldIcon places
// each one.
void KavriClassificationV2Overlay::switchToSearchIcon() {
    setSearchFieldIcon("KAVRI_Search_Icon");
}

void KavriClassificationV2Overlay::switchToEditIcon() {
    setSearchFieldIcon("edit_field");
}

}  // namespace kavri
