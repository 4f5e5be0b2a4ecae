#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/TableView.hpp"
#include "platform/ui/TableViewCell.hpp"

namespace kavri {

class KavriClassificationDocumentTypeCell;
class KavriClassificationDocumentTypeHeaderCell;

/// Receives a tap on a document-type row that asks to expand or collapse its section.
class KavriClassificationDocumentTypeCellViewDelegate {
public:
    virtual ~KavriClassificationDocumentTypeCellViewDelegate() = default;
    virtual void toggleSection(KavriClassificationDocumentTypeCell& header, int section) = 0;
};

/// Receives a tap on a group header of the document-type list.
class KavriClassificationDocumentTypeHeaderViewDelegate {
public:
    virtual ~KavriClassificationDocumentTypeHeaderViewDelegate() = default;
    virtual void toggleSection(KavriClassificationDocumentTypeHeaderCell& header, int section) = 0;
};

/// A row of a country list (and of the data-input form's option picker): the name, and at the
/// row's end either the check mark of the chosen row or the country's flag. The row holds nothing
/// of the session; its screen sets both.
class KavriClassificationCountryCell : public platform::TableViewCell {
public:
    static constexpr const char* NIB_NAME = "KavriClassificationCountryCell";
    static constexpr const char* IDENTIFIER = "KavriClassificationCountryCellID";

    explicit KavriClassificationCountryCell(const std::string& reuseIdentifier = IDENTIFIER);

    /// Registers the row's layout and has `table` make these rows under IDENTIFIER.
    static void registerIn(platform::TableView& table);

    std::weak_ptr<platform::ImageView> imageCheck;
    std::weak_ptr<platform::Label> name;

    /// Once the outlets are connected: the check mark tinted Confirmation, no selection look, and
    /// the name in the regular face at its layout size.
    void awakeFromNib();
    /// Shows the check mark when active, hides it otherwise.
    void setCheck(bool active);
    /// Shows the flag "country_<last dot-separated piece of the code, lower-cased>" untinted; a
    /// flag the bundle lacks (or a name it refuses, such as one with a path separator) leaves
    /// the image empty. A nil code changes nothing.
    void setCountryImage(const std::optional<std::string>& countryCode);
    /// The flag's image name for a code (see setCountryImage).
    static std::string flagImageName(const std::string& countryCode);
};

/// A row of the document-type list: icon, title and a chevron. `section` and `delegate` let a
/// screen use the row as a toggle of its section; the classification screen sets neither.
class KavriClassificationDocumentTypeCell : public platform::TableViewCell {
public:
    static constexpr const char* NIB_NAME = "KavriClassificationDocumentTypeCell";
    static constexpr const char* IDENTIFIER = "KavriClassificationDocumentTypeCellID";

    explicit KavriClassificationDocumentTypeCell(const std::string& reuseIdentifier = IDENTIFIER);

    /// Registers the row's layout and has `table` make these rows under IDENTIFIER.
    static void registerIn(platform::TableView& table);

    std::weak_ptr<platform::ImageView> leftImageView;
    std::weak_ptr<platform::ImageView> rightImageView;
    std::weak_ptr<platform::Label> titleView;
    int section = 0;
    std::weak_ptr<KavriClassificationDocumentTypeCellViewDelegate> delegate;

    /// Once the outlets are connected: the title in the regular face at its layout size.
    void awakeFromNib();
    /// Tells the delegate, when there still is one, to toggle `section`.
    void didTapHeader();
};

/// The collapsible header of a group of document types: icon, title and the expand/collapse
/// arrow. A tap anywhere on it asks its delegate to toggle `section`; the screen sets both each
/// time it hands the header out.
class KavriClassificationDocumentTypeHeaderCell : public platform::TableViewHeaderFooterView {
public:
    static constexpr const char* NIB_NAME = "KavriClassificationDocumentTypeHeaderCell";
    static constexpr const char* identifier = "KavriClassificationDocumentTypeHeaderCellID";

    explicit KavriClassificationDocumentTypeHeaderCell(const std::string& reuseIdentifier = identifier);

    /// Registers the header's layout and has `table` make these headers under `identifier`.
    static void registerIn(platform::TableView& table);

    std::weak_ptr<platform::ImageView> leftImageView;
    std::weak_ptr<platform::ImageView> rightImageView;
    std::weak_ptr<platform::Label> titleView;
    int section = 0;
    std::weak_ptr<KavriClassificationDocumentTypeHeaderViewDelegate> delegate;

    /// Once the outlets are connected: the tap recogniser and the title's regular face.
    void awakeFromNib();
    /// Tells the delegate, when there still is one, to toggle `section`.
    void didTapHeader();
};

}  // namespace kavri
