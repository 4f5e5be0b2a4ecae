/*
 * Builds the layouts of the classification list rows and the document-type header in code,
 * registers them by nib name, and styles them once their outlets are set. Each build function
 * creates the view, lays out its subviews with fixed constants and hands them to the view's weak
 * outlets. It then calls awakeFromNib itself, so styling always runs after the outlets are filled.
 * Each class's registerIn registers its builder once under its NIB_NAME, then has the table make
 * that view under the class's reuse identifier. Taps on document-type rows and headers go through
 * didTapHeader to a weakly held delegate, together with the section the screen stored.
 */
#include "screens/ident_view/classification/KavriClassificationCells.hpp"

#include "basics/UnicodeText.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/UIImageViewExtension.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

using nib_layout::place;
using platform::LayoutConstraint;

namespace {

// Horizontal inset shared by the leading element and the trailing image of every row and header
// built here.
constexpr double kClassificationCellsSide = 16;
constexpr double kRowHeight = 48;
constexpr double kTitleSize = 16;
constexpr double kIconSize = 24;
constexpr double kArrowSize = 16;

// Registration is keyed by name, so when a second table registers the same class, the first
// builder is kept rather than replaced.
void registerOnce(const char* name, platform::Nib::Builder builder) {
    if (!platform::Nib::exists(name)) platform::Nib::registerNib(name, std::move(builder));
}

std::shared_ptr<platform::Label> titleLabel(platform::View& content) {
    auto label = place(content, std::make_shared<platform::Label>());
    label->setFont(FontFaces::toFont(FontFace::Regular, kTitleSize));
    return label;
}

// The picture is fitted without distortion into a square of `size` points, centred vertically in
// the content view; horizontal placement is left to the caller.
std::shared_ptr<platform::ImageView> imageSlot(platform::View& content, double size) {
    auto image = place(content, std::make_shared<platform::ImageView>());
    image->contentMode = platform::ContentMode::scaleAspectFit;
    LayoutConstraint::activate({image->widthAnchor().constraint(size), image->heightAnchor().constraint(size),
                                image->centerYAnchor().constraint(content.centerYAnchor())});
    return image;
}

/// Icon, title and arrow in a row of kRowHeight, as the document-type rows and headers show them.
struct IconTitleArrow {
    std::shared_ptr<platform::ImageView> icon;
    std::shared_ptr<platform::Label> title;
    std::shared_ptr<platform::ImageView> arrow;
};

// The chain is a 16-point inset, a 24-wide icon, a 12 gap, the title, an 8 gap, a 16-wide arrow
// and a 16 inset. The title takes what remains: in a 375-wide row that is 375 - 16 - 24 - 12 - 8 -
// 16 - 16 = 283 points.
IconTitleArrow iconTitleArrow(platform::View& content) {
    IconTitleArrow row{imageSlot(content, kIconSize), titleLabel(content), imageSlot(content, kArrowSize)};
    LayoutConstraint::activate(
        {content.heightAnchor().constraint(kRowHeight),
         row.icon->leadingAnchor().constraint(content.leadingAnchor(), kClassificationCellsSide),
         row.title->leadingAnchor().constraint(row.icon->trailingAnchor(), 12),
         row.title->centerYAnchor().constraint(content.centerYAnchor()),
         row.arrow->leadingAnchor().constraint(row.title->trailingAnchor(), 8),
         row.arrow->trailingAnchor().constraint(content.trailingAnchor(), -kClassificationCellsSide)});
    return row;
}

// The name sits at the leading inset and the check image at the trailing inset, 8 points after the
// name.
std::vector<std::shared_ptr<platform::View>> buildCountryCell(platform::Object*) {
    auto cell = std::make_shared<KavriClassificationCountryCell>();
    auto& content = *cell->contentView();
    auto name = titleLabel(content);
    auto check = imageSlot(content, kIconSize);
    LayoutConstraint::activate(
        {content.heightAnchor().constraint(kRowHeight),
         name->leadingAnchor().constraint(content.leadingAnchor(), kClassificationCellsSide),
         name->centerYAnchor().constraint(content.centerYAnchor()),
         check->leadingAnchor().constraint(name->trailingAnchor(), 8),
         check->trailingAnchor().constraint(content.trailingAnchor(), -kClassificationCellsSide)});
    name->accessibilityIdentifier = "KavriClassificationCountryCell.name";
    check->accessibilityIdentifier = "KavriClassificationCountryCell.imageCheck";
    cell->name = name;
    cell->imageCheck = check;
    // awakeFromNib is called by hand only after the outlets are assigned; called earlier, its weak
    // locks would find nothing and leave the row unstyled.
    cell->awakeFromNib();
    return {cell};
}

std::vector<std::shared_ptr<platform::View>> buildDocumentTypeCell(platform::Object*) {
    auto cell = std::make_shared<KavriClassificationDocumentTypeCell>();
    // Rows and headers share the same icon-title-arrow layout; only the class that receives the
    // outlets differs.
    auto row = iconTitleArrow(*cell->contentView());
    cell->leftImageView = row.icon;
    cell->titleView = row.title;
    cell->rightImageView = row.arrow;
    cell->awakeFromNib();
    return {cell};
}

std::vector<std::shared_ptr<platform::View>> buildHeader(platform::Object*) {
    auto header = std::make_shared<KavriClassificationDocumentTypeHeaderCell>();
    auto row = iconTitleArrow(*header->contentView());
    header->leftImageView = row.icon;
    header->titleView = row.title;
    header->rightImageView = row.arrow;
    header->awakeFromNib();
    return {header};
}

/// The title keeps the size its layout gave it and takes the regular face.
void useRegularFace(const std::weak_ptr<platform::Label>& label) {
    // An expired label is skipped. The point size is read before the font is replaced, so a
    // 16-point title stays at 16 points in the regular face.
    if (auto title = label.lock()) title->setFont(FontFaces::toFont(FontFace::Regular, title->font().pointSize));
}

}  // namespace

KavriClassificationCountryCell::KavriClassificationCountryCell(const std::string& reuseIdentifier)
    : platform::TableViewCell(reuseIdentifier) {}

void KavriClassificationCountryCell::registerIn(platform::TableView& table) {
    registerOnce(NIB_NAME, buildCountryCell);
    table.registerNib(NIB_NAME, IDENTIFIER);
}

void KavriClassificationCountryCell::awakeFromNib() {
    // The check picture is loaded and tinted once here; later calls only toggle its visibility or
    // swap in a flag.
    if (auto check = imageCheck.lock()) {
        UIImageViewExtension::loadStyledImage(*check, "KAVRI_Confirmation", KavriStyle::Color::Confirmation);
    }
    // The row gets no selection highlight; the chosen row shows only through its check image and,
    // in the type list, its text colour.
    selectionStyle = platform::TableViewCellSelectionStyle::none;
    useRegularFace(name);
}

void KavriClassificationCountryCell::setCheck(bool active) {
    // If the outlet has expired, the row is left as it is.
    if (auto check = imageCheck.lock()) check->setHidden(!active);
}

// The loop runs while start <= size, so a trailing dot yields an empty piece that is skipped:
// "AT." still gives "country_at". With "a..b", the empty middle piece is also skipped and the
// result is "country_b".
std::string KavriClassificationCountryCell::flagImageName(const std::string& countryCode) {
    // The last non-empty piece between dots: "xx.AT" names Austria's flag.
    std::string last;
    size_t start = 0;
    while (start <= countryCode.size()) {
        const size_t dot = countryCode.find('.', start);
        const size_t end = dot == std::string::npos ? countryCode.size() : dot;
        if (end > start) last = countryCode.substr(start, end - start);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return "country_" + UnicodeText::lowercased(last);
}

void KavriClassificationCountryCell::setCountryImage(const std::optional<std::string>& countryCode) {
    // A missing code leaves the current image and its visibility untouched.
    if (!countryCode) return;
    auto check = imageCheck.lock();
    if (!check) return;
    // The check image view also holds the flag. It is unhidden first, and the flag then replaces
    // the check picture loaded in awakeFromNib.
    check->setHidden(false);
    // The code comes from the server: the bundle refuses a name that would leave its folder.
    check->setImage(KavriBundleHelper::shared().image(flagImageName(*countryCode)));
}

KavriClassificationDocumentTypeCell::KavriClassificationDocumentTypeCell(const std::string& reuseIdentifier)
    : platform::TableViewCell(reuseIdentifier) {}

void KavriClassificationDocumentTypeCell::registerIn(platform::TableView& table) {
    registerOnce(NIB_NAME, buildDocumentTypeCell);
    table.registerNib(NIB_NAME, IDENTIFIER);
}

void KavriClassificationDocumentTypeCell::awakeFromNib() {
    useRegularFace(titleView);
}

void KavriClassificationDocumentTypeCell::didTapHeader() {
    // The delegate is held weakly, so a tap after the screen has gone is dropped. The row passes
    // itself and the section the screen gave it.
    if (auto receiver = delegate.lock()) receiver->toggleSection(*this, section);
}

KavriClassificationDocumentTypeHeaderCell::KavriClassificationDocumentTypeHeaderCell(const std::string& reuseIdentifier)
    : platform::TableViewHeaderFooterView(reuseIdentifier) {}

void KavriClassificationDocumentTypeHeaderCell::registerIn(platform::TableView& table) {
    registerOnce(NIB_NAME, buildHeader);
    table.registerHeaderFooterNib(NIB_NAME, identifier);
}

void KavriClassificationDocumentTypeHeaderCell::awakeFromNib() {
    // Interaction is switched on so the tap recogniser added below receives taps on the header
    // view.
    isUserInteractionEnabled = true;
    // The recogniser belongs to this header, so it never outlives it.
    addGestureRecognizer(
        std::make_shared<platform::TapGestureRecognizer>([this](platform::GestureRecognizer&) { didTapHeader(); }));
    useRegularFace(titleView);
}

void KavriClassificationDocumentTypeHeaderCell::didTapHeader() {
    // Same hand-off as the row's: the header passes itself and its stored section, and a tap is
    // dropped when no delegate remains.
    if (auto receiver = delegate.lock()) receiver->toggleSection(*this, section);
}

}  // namespace kavri
