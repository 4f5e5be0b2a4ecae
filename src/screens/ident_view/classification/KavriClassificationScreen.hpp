#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Label.hpp"
#include "platform/ui/TableView.hpp"
#include "platform/ui/TextField.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/view_model/ClassificationOverlayViewModel.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

class KavriClassificationCountryCell;
class KavriClassificationService;
class KavriManualClassificationService;

/// What both manual classification screens are made of: the two services and the view model, the
/// outlets both layouts have (a searchable country list, a document-type list, their captions, the
/// feedback text and the button), and the steps they take alike: serving the lists and the search
/// field, filtering the countries as the user types, filling a country row, following the
/// connection with the button and sending the choice.
///
/// The screen is the data source and delegate of both lists and the search field's delegate; each
/// holds it weakly, and the deferred steps after a tap hold it weakly too. Main queue only.
class KavriClassificationScreen : public KavriOverlayView,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate,
                                  public platform::TextFieldDelegate {
public:
    /// How long after a tap its follow-up step runs.
    static constexpr double TAP_FOLLOW_UP_SECONDS = 0.01;

    ClassificationOverlayViewModel model;

    // Outlets of the layout.
    std::weak_ptr<platform::Label> titleCountryList;
    std::weak_ptr<platform::Label> titleDocumentList;
    std::weak_ptr<platform::Label> feedBackLabel;
    std::weak_ptr<platform::TextField> searchField;
    std::weak_ptr<platform::TableView> countriesTableView;
    std::weak_ptr<KavriPrimaryButton> actionButton;
    std::weak_ptr<platform::TableView> documentsTableView;

    /// A text of these screens' layouts, placed in `parent`: as many lines as it needs, in the
    /// system font of `fontSize` until the screen sets its face.
    static std::shared_ptr<platform::Label> placeCaption(platform::View& parent, double fontSize);

    /// The button is enabled exactly while connected.
    void onNetworkStatusChanged(bool status) override;

protected:
    KavriClassificationScreen(std::shared_ptr<KavriClassificationService> classificationService,
                              std::shared_ptr<KavriManualClassificationService> manualClassificationService);

    using LayoutBuilder = std::function<std::vector<std::shared_ptr<platform::View>>(platform::Object*)>;

    /// Registers `builder` as the layout `layoutName` and loads it, then serves both lists (without separators)
    /// and the search field (its icon always shown, its content clipped to its rounded shape).
    std::shared_ptr<platform::View> loadLayout(const char* layoutName, const LayoutBuilder& builder,
                                               const platform::Rect& frame);
    bool isCountryList(const platform::TableView& table) const;
    /// Filters the country list by the field's text as it reads after the edit.
    void searchCountries(platform::TextField& field, platform::TextRange range, const std::string& replacement);
    /// Fills `row` with the name of the country at `index`, in the primary colour when it is the
    /// chosen country; returns whether it is.
    bool showCountry(KavriClassificationCountryCell& row, int index);
    /// Sends the chosen country and type and closes the screen, calling `beforeSending` first;
    /// nothing without a chosen type. Without a connection it sends nothing, asks for the
    /// no-connection popup and returns false.
    bool sendChoice(const std::function<void()>& beforeSending = {});
    /// Shows `imageName`, tinted primary, at the search field's end, clear of its rounded edge.
    void setSearchFieldIcon(const std::string& imageName);
    /// Runs `step` on the main queue a moment after a tap, while the screen still exists.
    void later(std::function<void()> step);
    /// Sets `label` to the text of `key` in `colour`, in the regular face at the label's size.
    static void setCaption(const std::weak_ptr<platform::Label>& label, KavriTextService::Keys key,
                           KavriStyle::Color colour);

    const std::shared_ptr<KavriClassificationService> classificationService;
    const std::shared_ptr<KavriManualClassificationService> manualClassificationService;
};

}  // namespace kavri
