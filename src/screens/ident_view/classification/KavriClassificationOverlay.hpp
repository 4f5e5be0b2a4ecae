#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "screens/ident_view/classification/KavriClassificationScreen.hpp"

namespace kavri {

/// The earlier form of the manual classification screen, on one card: the searchable country
/// list, which collapses to the chosen country (a drop-down arrow reopens it and forgets the
/// choice), the chosen country's types in the server's order below it, and a proceed button once
/// both are chosen. Proceeding sends the choice only while connected, then closes; without a
/// connection the button is disabled until the connection state changes. No table row shows it.
///
/// The card's geometry comes from the layout values below and the heights of its two texts.
/// Main queue only; the deferred steps after a tap and the animations hold the screen weakly.
class KavriClassificationOverlay : public KavriClassificationScreen {
public:
    KavriClassificationOverlay(std::shared_ptr<KavriClassificationService> classificationService,
                               std::shared_ptr<KavriManualClassificationService> manualClassificationService);

    // Outlets of this layout besides the shared ones.
    std::weak_ptr<platform::ImageView> buttonDropDown;
    std::weak_ptr<platform::Label> searchFieldUnderline;
    std::weak_ptr<platform::Label> separator;
    std::weak_ptr<platform::LayoutConstraint> searchFieldHeight;
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::LayoutConstraint> constraintPopupHeight;
    std::weak_ptr<platform::LayoutConstraint> constraintWhitespaceUnderSearchField;
    std::weak_ptr<platform::LayoutConstraint> constraintCountrySelectorHeight;
    std::weak_ptr<platform::LayoutConstraint> constraintTypeSelectorHeight;
    std::weak_ptr<platform::LayoutConstraint> constraintTopDistance;
    std::weak_ptr<platform::LayoutConstraint> constraintFeedbackLabelHeight;
    std::weak_ptr<platform::LayoutConstraint> constraintTitleLabelHeight;

    // Layout values, in points.
    const double popupTopMargin = 40;
    const double popupBottomMargin = 20;
    const double docSelectorFullHeight = 220;
    const double countrySelectorShortHeight = 72;
    const double feedbackLabelTopMargin = 8;
    const double titleLabelTopMargin = 20;
    const double countrySelectorTopMargin = 16;
    const double docSelectorTopMargin = 8;
    const double docSelectorBottomMargin = 16;
    const double docSelectorShortHeight = 0;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;

    /// The proceed button.
    void onContinueClick(platform::Object* sender);
    /// The drop-down arrow: forgets the country, the type and the search, back to the full list.
    void onCountryDropDownClick(platform::Object* sender);

    bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                         const std::string& replacement) override;
    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        platform::IndexPath indexPath) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

private:
    void updateStatus();
    void switchToShortMode(platform::IndexPath indexPath);
    void switchToFullMode();
};

}  // namespace kavri
