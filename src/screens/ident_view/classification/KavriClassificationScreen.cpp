/*
 * Implements the steps both manual classification screens share. It loads a registered layout and
 * wires both lists and the search field to the screen. It filters countries by the search text as
 * it will read after an edit, colours a country row by whether it is the chosen one, and sends the
 * choice through the manual classification service's request sender. It also places the search
 * field's icon and defers follow-up steps after a tap. Every outlet is held weakly, so each step
 * locks it first and skips whatever is gone.
 */
#include "screens/ident_view/classification/KavriClassificationScreen.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/ImageView.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "screens/ident_view/classification/KavriClassificationCells.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriUIRouterProtocol.hpp"
#include "theme/extension/UIImageViewExtension.hpp"

namespace kavri {

namespace {

// Width and height, in points, of the view holding the search icon; the image is centred in it
// rather than scaled.
constexpr double kClassificationScreenIconSize = 20;
/// Room between the search field's icon and the field's rounded right end.
constexpr double kIconTrailingPadding = 12;

}  // namespace

KavriClassificationScreen::KavriClassificationScreen(
    std::shared_ptr<KavriClassificationService> classificationService,
    std::shared_ptr<KavriManualClassificationService> manualClassificationService)
    : classificationService(std::move(classificationService)),
      manualClassificationService(std::move(manualClassificationService)) {}

std::shared_ptr<platform::View> KavriClassificationScreen::loadLayout(const char* layoutName,
                                                                      const LayoutBuilder& builder,
                                                                      const platform::Rect& frame) {
    // The builder is registered before loading; a null root is returned as is, with nothing wired.
    OverlayLayouts::registerLayout(layoutName, builder);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    if (!root) return root;
    // shared_from_this needs the screen to be owned by a shared_ptr already when the layout loads.
    auto self = std::static_pointer_cast<KavriClassificationScreen>(shared_from_this());
    // Both lists get the same data source and delegate, so the callbacks tell them apart with
    // isCountryList; a list the builder did not set is skipped.
    for (const auto& table : {countriesTableView.lock(), documentsTableView.lock()}) {
        if (!table) continue;
        OverlayLayouts::serveTable(*table, self);
        table->separatorStyle = platform::TableViewSeparatorStyle::none;
    }
    if (auto field = searchField.lock()) {
        field->rightViewMode = platform::TextFieldViewMode::always;
        // Each edit of the field is decided by the concrete screen's
        // textFieldShouldChangeCharacters.
        field->delegate = std::static_pointer_cast<platform::TextFieldDelegate>(self);
        field->setClipsToBounds(true);
    }
    return root;
}

std::shared_ptr<platform::Label> KavriClassificationScreen::placeCaption(platform::View& parent, double fontSize) {
    auto label = nib_layout::place(parent, std::make_shared<platform::Label>());
    label->setNumberOfLines(0);
    label->setFont(platform::Font::systemFont(fontSize));
    return label;
}

void KavriClassificationScreen::onNetworkStatusChanged(bool status) {
    // Only the connection is looked at here; a later step that sets the button's state replaces
    // this value.
    if (auto button = actionButton.lock()) button->setEnabled(status);
}

bool KavriClassificationScreen::isCountryList(const platform::TableView& table) const {
    // Compared by address, so the table counts as the country list only if it is the very object
    // the outlet still holds; once the outlet has expired, every table counts as the document
    // list.
    return countriesTableView.lock().get() == &table;
}

// The delegate is asked before the field changes, so the new text is built here: text "Ge", an
// empty range at 2 and replacement "r" give "Ger".
void KavriClassificationScreen::searchCountries(platform::TextField& field, platform::TextRange range,
                                                const std::string& replacement) {
    // A range beyond the text is clamped to its end.
    model.setSearchString(platform::replacingCharacters(field.text(), range, replacement));
    if (auto countries = countriesTableView.lock()) countries->reloadData();
}

bool KavriClassificationScreen::showCountry(KavriClassificationCountryCell& row, int index) {
    const auto code = model.getCountryCode(index);
    // A row is chosen only when its index yields a code, a country is selected and the codes
    // match; an index with no code shows an empty name in the normal colour.
    const bool chosen = code && model.isCountrySelected() && *code == model.selectedCountryCode();
    if (auto name = row.name.lock()) {
        name->setText(model.getCountryName(index).value_or(""));
        name->setTextColor(KavriStyle::color(chosen ? KavriStyle::Color::Primary : KavriStyle::Color::Text));
    }
    return chosen;
}

bool KavriClassificationScreen::sendChoice(const std::function<void()>& beforeSending) {
    // A missing service or sender is handled like a missing connection.
    const auto& sender = manualClassificationService ? manualClassificationService->requestSender() : nullptr;
    if (!sender || !sender->isConnected()) {
        if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
        return false;
    }
    const auto type = model.selectedDocumentType();
    // With no type chosen, nothing is sent and the screen stays open, yet the result is true, as
    // when connected.
    if (!type) return true;
    // The hook runs after both checks and just before the request, so it fires only when a choice
    // is actually sent.
    if (beforeSending) beforeSending();
    manualClassificationService->proceed(model.selectedCountryCode(), *type);
    close();
    return true;
}

void KavriClassificationScreen::setSearchFieldIcon(const std::string& imageName) {
    auto field = searchField.lock();
    if (!field) return;
    auto icon = std::make_shared<platform::ImageView>(
        platform::Rect{0, 0, kClassificationScreenIconSize, kClassificationScreenIconSize});
    icon->contentMode = platform::ContentMode::center;
    UIImageViewExtension::loadStyledImage(*icon, imageName, KavriStyle::Color::Primary);
    // The icon is wrapped with kIconTrailingPadding of trailing room so it stays clear of the
    // rounded end; the previous right view is replaced.
    field->setRightView(OverlayLayouts::paddedRightView(icon, kIconTrailingPadding));
}

void KavriClassificationScreen::later(std::function<void()> step) {
    // Only a weak reference goes into the delayed block, so a screen released in the meantime
    // skips the step instead of being kept alive by it.
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(platform::seconds(TAP_FOLLOW_UP_SECONDS),
                                               [weakSelf, step = std::move(step)] {
                                                   // Held for the step, which works on the screen.
                                                   if (auto screen = weakSelf.lock()) step();
                                               });
}

void KavriClassificationScreen::setCaption(const std::weak_ptr<platform::Label>& label, KavriTextService::Keys key,
                                           KavriStyle::Color colour) {
    auto caption = label.lock();
    if (!caption) return;
    caption->setTextColor(KavriStyle::color(colour));
    caption->setText(KavriTextService::shared().text(key));
    // Only the face changes; the label keeps its current point size, such as the 14 that
    // placeCaption gave it.
    caption->setFont(FontFaces::toFont(FontFace::Regular, caption->font().pointSize));
}

}  // namespace kavri
