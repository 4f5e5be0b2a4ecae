#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "networking/websockets/data/DocumentType.hpp"
#include "screens/ident_view/classification/KavriClassificationCells.hpp"
#include "screens/ident_view/classification/KavriClassificationScreen.hpp"

namespace kavri {

/// The title of a document-type row of the classification screen: its text, or the key itself.
std::string documentTypeTitle(DocumentType type);

/// Lets the user name the document by hand (FRONT_MANUAL_CLASSIFICATION, STARTED): first the
/// issuing country from those the server offered, searchable by name prefix (full mode), then,
/// after the select button, one of that country's document types in fixed groups (short mode:
/// the field shows the chosen country and a touch on it returns to full mode). A tap on a type
/// sends the choice through the manual classification service and closes the screen; without a
/// connection it sends nothing and asks for the no-connection popup, and the user may tap again.
///
/// The screen is also the group headers' delegate, which hold it weakly. Main queue only.
class KavriClassificationV2Overlay : public KavriClassificationScreen,
                                     public KavriClassificationDocumentTypeHeaderViewDelegate {
public:
    /// One section of the document-type list: a fixed group of types, cut down to those the
    /// chosen country offers.
    struct DocumentTypeGroup {
        bool hasGroupHeader = true;
        std::optional<std::string> groupTitle;
        std::vector<DocumentType> documentTypes;
        std::optional<std::string> leftImage;
        std::optional<std::string> expendImage = "arrow-down";
        std::optional<std::string> collapsedImage = "arrow-right";
        bool isCollapsed = true;

        /// The arrow for the current state.
        const std::optional<std::string>& rightImage() const { return isCollapsed ? collapsedImage : expendImage; }
        /// Removes the first occurrence of `type`.
        void removeDocumentType(DocumentType type);
    };

    static constexpr const char* SHOWN_EVENT = "ID_Selection screen shown";
    static constexpr const char* SCREEN_TIMED_EVENT = "TS_ID selection Screen";
    static constexpr const char* CONTINUE_EVENT = "ID_Selection_Continue button";
    static constexpr const char* FINISHED_EVENT = "Manual Classification finished*";
    /// Background of the country list and the search field (not a theme role).
    static constexpr uint32_t FIELD_BACKGROUND = 0xEEEEEE;

    KavriClassificationV2Overlay(std::shared_ptr<KavriClassificationService> classificationService,
                                 std::shared_ptr<KavriManualClassificationService> manualClassificationService);

    // Outlets of this layout besides the shared ones.
    std::weak_ptr<platform::View> countrySelectorView;
    std::weak_ptr<platform::View> documentTypeSelectorView;

    /// True in full mode (choosing the country).
    bool isSelectingCountry() const { return isSelectingCountry_; }
    const std::vector<DocumentTypeGroup>& documentTypeGroupList() const { return documentTypeGroupList_; }

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;

    /// The select button: on to short mode.
    void onContinueClick(platform::Object* sender);
    /// A touch on the search field: back to full mode from short mode.
    void onTouchedDownSearchField();

    bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                         const std::string& replacement) override;
    void toggleSection(KavriClassificationDocumentTypeHeaderCell& header, int section) override;

    int numberOfSections(platform::TableView& table) override;
    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        platform::IndexPath indexPath) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, int section) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

private:
    void groupDocumentTypes();
    void doNextStep();
    void switchToShortMode();
    void switchToFullMode();
    void switchToSearchIcon();
    void switchToEditIcon();

    bool isSelectingCountry_ = true;
    std::vector<DocumentTypeGroup> documentTypeGroupList_;
};

}  // namespace kavri
