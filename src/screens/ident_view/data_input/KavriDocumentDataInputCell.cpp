/*
 * Builds the data-input row's layout in code and gives the row its behaviour. buildCell makes the
 * cell with a title, text field, arrow icon and separator line stacked in a column, stores them in
 * the weak outlets and then calls awakeFromNib, which makes the cell its field's delegate and
 * hooks the field's editing changes. registerLayout hands buildCell to OverlayLayouts under
 * LAYOUT_NAME. At run time, focusing the field switches to the editing colours and reports the
 * tap, typing writes trimmed text into the view model, and a picked option arrives through
 * setValueForDropdownField. Each change of value ends in didUpdateModelInputValue on the delegate.
 */
#include "screens/ident_view/data_input/KavriDocumentDataInputCell.hpp"

#include <utility>

#include "basics/UnicodeText.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIColorExtension.hpp"
#include "theme/extension/UIImageViewExtension.hpp"

namespace kavri {

namespace {

using platform::LayoutConstraint;

// Title colour outside editing, given as an RGB hex for fromHex; editing switches it to the
// theme's primary colour.
constexpr uint64_t kNormalTitleColor = 0x878787;
// One inset on both sides for title, field, icon and line, so that their edges line up.
constexpr double kSideInset = 20;
constexpr double kDocumentDataInputCellIconSize = 14;

// The owner argument is not used: the cell is the owner of its own outlets. The outlets are weak,
// so the views stay alive only as subviews of the content view.
std::vector<std::shared_ptr<platform::View>> buildCell(platform::Object*) {
    auto cell = std::make_shared<KavriDocumentDataInputCell>();
    cell->setBackgroundColor(platform::Color::clear());
    auto& content = *cell->contentView();

    auto title = std::make_shared<platform::Label>();
    title->setFont(FontFaces::toFont(FontFace::Regular, 13));
    auto field = std::make_shared<platform::TextField>();
    field->font = FontFaces::toFont(FontFace::Regular, 16);
    auto icon = std::make_shared<platform::ImageView>();
    icon->contentMode = platform::ContentMode::scaleAspectFit;
    auto line = std::make_shared<platform::View>();
    for (const std::shared_ptr<platform::View>& view :
         std::initializer_list<std::shared_ptr<platform::View>>{title, field, icon, line}) {
        // Without this, the views' autoresizing constraints would clash with the anchors below.
        view->translatesAutoresizingMaskIntoConstraints = false;
        content.addSubview(view);
    }
    // Vertical chain: 12 above the title, 4 to the field (32 high), 2 to the line (1 high) and 8
    // below it. The content is therefore the title's height plus 59 points. The field stops 8
    // points before the 14-point icon, which is centred on the field.
    LayoutConstraint::activate({
        title->topAnchor().constraint(content.topAnchor(), 12),
        title->leadingAnchor().constraint(content.leadingAnchor(), kSideInset),
        title->trailingAnchor().constraint(content.trailingAnchor(), -kSideInset),
        field->topAnchor().constraint(title->bottomAnchor(), 4),
        field->leadingAnchor().constraint(content.leadingAnchor(), kSideInset),
        field->trailingAnchor().constraint(icon->leadingAnchor(), -8),
        field->heightAnchor().constraint(32),
        icon->trailingAnchor().constraint(content.trailingAnchor(), -kSideInset),
        icon->centerYAnchor().constraint(field->centerYAnchor()),
        icon->widthAnchor().constraint(kDocumentDataInputCellIconSize),
        icon->heightAnchor().constraint(kDocumentDataInputCellIconSize),
        line->topAnchor().constraint(field->bottomAnchor(), 2),
        line->leadingAnchor().constraint(content.leadingAnchor(), kSideInset),
        line->trailingAnchor().constraint(content.trailingAnchor(), -kSideInset),
        line->heightAnchor().constraint(1),
        content.bottomAnchor().constraint(line->bottomAnchor(), 8),
    });
    // The outlets must be set before awakeFromNib, which locks textField and rightIcon and would
    // skip all wiring if they were empty.
    cell->titleLabel = title;
    cell->textField = field;
    cell->rightIcon = icon;
    cell->separatorLine = line;
    cell->awakeFromNib();
    return {cell};
}

}  // namespace

KavriDocumentDataInputCell::KavriDocumentDataInputCell(const std::string& reuseIdentifier)
    : platform::TableViewCell(reuseIdentifier) {}

void KavriDocumentDataInputCell::registerLayout() {
    OverlayLayouts::registerLayout(LAYOUT_NAME, buildCell);
}

// shared_from_this needs the cell to be owned by a shared_ptr, as buildCell does with make_shared.
void KavriDocumentDataInputCell::awakeFromNib() {
    if (auto field = textField.lock()) {
        // With the row as delegate, the begin, end and return events of the field reach the
        // methods below.
        field->delegate = std::static_pointer_cast<KavriDocumentDataInputCell>(shared_from_this());
        field->addTarget(
            this, [this](platform::Control& sender) { textFieldDidChange(&sender); }, platform::editingChanged);
    }
    if (auto icon = rightIcon.lock()) {
        UIImageViewExtension::loadStyledImage(*icon, "KAVRI_Forward_Arrow", KavriStyle::Color::Gray2);
    }
    setNormalStyle();
}

void KavriDocumentDataInputCell::setNormalStyle() {
    if (auto title = titleLabel.lock()) title->setTextColor(UIColorExtension::fromHex(kNormalTitleColor));
    if (auto line = separatorLine.lock()) line->setBackgroundColor(KavriStyle::color(KavriStyle::Color::Gray2));
}

void KavriDocumentDataInputCell::setEditingStyle() {
    const auto primary = KavriStyle::color(KavriStyle::Color::Primary);
    if (auto title = titleLabel.lock()) title->setTextColor(primary);
    if (auto line = separatorLine.lock()) line->setBackgroundColor(primary);
}

// The style changes even when there is no view model or no live delegate. The tap is reported only
// when both exist.
void KavriDocumentDataInputCell::textFieldDidBeginEditing(platform::TextField&) {
    setEditingStyle();
    if (!viewModel) return;
    auto listener = delegate.lock();
    if (!listener) return;
    if (viewModel->isDropdown()) {
        listener->didTapDropDownTextField(viewModel);
    } else {
        listener->didTapInputTextField(viewModel);
    }
}

void KavriDocumentDataInputCell::textFieldDidEndEditing(platform::TextField&) {
    setNormalStyle();
}

bool KavriDocumentDataInputCell::textFieldShouldReturn(platform::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// A null model still replaces the old one, and the row keeps the texts it showed before. The fonts
// are remade in the regular face at the size they already have.
void KavriDocumentDataInputCell::configure(std::shared_ptr<DocumentDataInputViewModel> model) {
    viewModel = std::move(model);
    if (!viewModel) return;
    if (auto title = titleLabel.lock()) {
        title->setText(KavriTextService::shared().text(viewModel->fieldLabel));
        title->setFont(FontFaces::toFont(FontFace::Regular, title->font().pointSize));
    }
    const bool dropdown = viewModel->isDropdown();
    if (auto field = textField.lock()) {
        field->setText(viewModel->displayValue);
        field->font = FontFaces::toFont(FontFace::Regular, field->font.pointSize);
        // A dropdown field takes no touches, so only a tap on the row (through beginEditing) can
        // open its picker.
        field->isUserInteractionEnabled = !dropdown;
    }
    if (auto icon = rightIcon.lock()) icon->setHidden(!dropdown);
}

// Example: label "Yes" with value "Y" on a dropdown field sets displayValue "Yes" and inputValue
// "Y"; on any other field both become "Y".
void KavriDocumentDataInputCell::setValueForDropdownField(const std::string& label, const std::string& value) {
    if (auto field = textField.lock()) field->setText(label);
    if (viewModel) {
        viewModel->displayValue = viewModel->isDropdown() ? label : value;
        viewModel->inputValue = value;
    }
    if (auto listener = delegate.lock()) listener->didUpdateModelInputValue();
}

// A dropdown field asks the delegate for the picker and never focuses the text field.
void KavriDocumentDataInputCell::beginEditing() {
    if (!viewModel) return;
    if (viewModel->isDropdown()) {
        if (auto listener = delegate.lock()) listener->didTapDropDownTextField(viewModel);
        return;
    }
    if (auto field = textField.lock()) field->becomeFirstResponder();
}

// Example: "  Main St " is stored as "Main St" in both values, while the field still shows what
// was typed. If the field is gone, both values become the trimmed empty string.
void KavriDocumentDataInputCell::textFieldDidChange(platform::Object*) {
    auto field = textField.lock();
    const auto value = UnicodeText::trimmedWhitespace(field ? field->text() : std::string());
    if (viewModel) {
        viewModel->inputValue = value;
        viewModel->displayValue = value;
    }
    if (auto listener = delegate.lock()) listener->didUpdateModelInputValue();
}

}  // namespace kavri
