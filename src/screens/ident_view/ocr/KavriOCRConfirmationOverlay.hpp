#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "networking/websockets/data/OCRResult.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/TableView.hpp"
#include "platform/ui/TableViewCell.hpp"
#include "screens/components/AnimatedImage.hpp"
#include "screens/components/KavriGhostButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

class KavriOCRService;
class KavriOCRConfirmationService;

/// One read field of the confirmation list: its readable name above its value.
class KavriOCRConfirmationCell : public platform::TableViewCell {
public:
    explicit KavriOCRConfirmationCell(const std::string& reuseIdentifier);

    std::weak_ptr<platform::Label> detailLabel;
    std::weak_ptr<platform::Label> label;

    /// Sets the fonts once the outlets are connected.
    void awakeFromNib();
};

/// The two answers under the list, over a gradient that fades the list out towards them.
class KavriOCRConfirmationFooter : public platform::TableViewCell {
public:
    KavriOCRConfirmationFooter();

    std::weak_ptr<KavriGhostButton> buttonLeft;
    std::weak_ptr<KavriPrimaryButton> buttonRight;
    std::weak_ptr<platform::View> gradientView;
    std::function<void()> leftButtonClickHandler;
    std::function<void()> rightButtonClickHandler;

    void onRightButtonClick(platform::Object* sender);
    void onLeftButtonClick(platform::Object* sender);
    /// Sets the titles once the outlets are connected.
    void awakeFromNib();
    void setEnabledState(bool enabledState);
    /// A new gradient, darkest at the bottom, sized to the gradient view as it is now, below
    /// everything else of that view.
    void setupGradientLayer();
};

/// Asks the user to confirm what the reading step read (OCR_CONFIRMATION): a greeting by the
/// first name read, the non-empty fields in the server's order, and redo and proceed buttons
/// that open once the list has been seen to its end (or at once when it is empty).
///
/// Redo rejects the data and closes the screen; proceed confirms it and leaves the screen
/// covered until the next step replaces it. With the connection down a tap sends nothing: the
/// buttons are disabled and the no-connection popup shows; the connection coming back or going
/// down sets the buttons to match.
///
/// The overlay is the table's data source and delegate; the table holds it weakly. Main queue
/// only.
class KavriOCRConfirmationOverlay : public KavriOverlayView,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
public:
    static constexpr const char* CELL_IDENTIFIER = "OCRConfirmationCell";
    /// How close to the end of the list (points) counts as having seen all of it.
    static constexpr double BOTTOM_TOLERANCE = 5;

    KavriOCRConfirmationOverlay(std::shared_ptr<KavriOCRService> ocrService,
                                std::shared_ptr<KavriOCRConfirmationService> confirmationService);

    // Outlets of the layout.
    std::weak_ptr<KavriOCRConfirmationFooter> ocrConfirmationFooter;
    std::weak_ptr<platform::TableView> tableView;
    std::weak_ptr<platform::View> overlayView;
    std::weak_ptr<AnimatedImage> imageProgress;
    std::weak_ptr<platform::Label> labelHello;
    std::weak_ptr<platform::Label> labelSubtitle;
    std::weak_ptr<platform::View> labelsView;

    /// The listed fields: the read ones with a value, in the server's order.
    const std::vector<std::shared_ptr<OCRResult>>& results() const { return results_; }

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onNetworkStatusChanged(bool status) override;

    virtual void setupFooter();
    virtual bool isTableViewScrolledToBottom() const;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        platform::IndexPath indexPath) override;
    void willDisplay(platform::TableView& table, platform::TableViewCell& cell, platform::IndexPath indexPath) override;
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;

    /// The readable name of a field type: the text table's entry for the type as received, else
    /// (also when that entry is empty, a mend: no row without a name) its last dot-separated
    /// component with the first character in upper case.
    static std::string niceFieldName(const std::string& fieldType);

private:
    void answer(bool confirmed);
    void setButtonsEnabled(bool enabled);

    std::vector<std::shared_ptr<OCRResult>> results_;
    const std::shared_ptr<KavriOCRService> ocrService;
    const std::shared_ptr<KavriOCRConfirmationService> confirmationService;
};

}  // namespace kavri
