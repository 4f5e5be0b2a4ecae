#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "networking/websockets/data/DocumentOption.hpp"
#include "networking/websockets/data/DocumentType.hpp"

namespace kavri {

class KavriClassificationService;

/// The state behind the manual classification screens: the countries the server offered with its
/// classification reply, the part of them that matches the user's search, and the user's choice
/// of a country and a document type.
///
/// Counting and indexing work on the list in use: the search result while a non-empty search text
/// is set, else every country. Looking a country up by its code always searches every country.
/// Countries are ordered by name in canonical code-point order (case-sensitive, no locale), and a
/// search matches names that start with the search text, both lower-cased, grapheme by grapheme.
///
/// One instance per screen, used on the main thread only.
class ClassificationOverlayViewModel {
public:
    struct CountryEntry {
        CountryEntry(std::string code, std::string name, std::vector<DocumentType> types)
            : code(std::move(code)), name(std::move(name)), documentTypes(std::move(types)) {}
        std::string code;
        std::string name;
        /// In the order the server sent them.
        std::vector<DocumentType> documentTypes;
    };

    /// Starts a new choice from the service's current offer: no country, no type, no search.
    /// The previous search result is kept but is not in use until the next non-empty search.
    void configure(const KavriClassificationService& classificationService);

    int countryCount() const;
    /// None when `index` is outside the list in use.
    std::optional<std::string> getCountryName(int index) const;
    std::optional<std::string> getCountryCode(int index) const;

    /// A nil or empty text shows every country again (the last result is left as it was).
    void setSearchString(const std::optional<std::string>& string);
    const std::optional<std::string>& searchString() const { return searchString_; }

    /// Chooses the code, also when no country has it; a country offering exactly one type
    /// chooses that type too, any other case keeps the chosen type.
    void selectCountry(const std::optional<std::string>& code);
    bool isCountrySelected() const { return selectedCode_.has_value(); }
    /// The chosen code, or "" when none is chosen.
    std::string selectedCountryCode() const { return selectedCode_.value_or(""); }
    /// The first country with the chosen code; none when none is chosen or none has it.
    const CountryEntry* selectedCountry() const;
    /// The chosen country's name, or "".
    std::string selectedCountryName() const;

    void selectDocument(std::optional<DocumentType> type) { selectedType_ = type; }
    bool isDocumentSelected() const { return selectedType_.has_value(); }
    std::optional<DocumentType> selectedDocumentType() const { return selectedType_; }

    /// The chosen country's types; 0 without a known chosen country.
    int documentTypeCount() const;
    /// UNKNOWN without a known chosen country or beyond its types.
    DocumentType documentType(int index) const;
    /// The older screen's name of a type, from the text table (the key itself when it has
    /// none); "UNKNOWN" for UNKNOWN.
    static std::string documentTypeName(DocumentType type);

    const std::vector<CountryEntry>& countryEntries() const { return countryEntries_; }
    const std::vector<CountryEntry>& filteredCountryEntries() const { return filteredCountryEntries_; }
    const std::map<std::string, std::shared_ptr<DocumentOption>>& documentOptions() const { return documentOptions_; }

private:
    const std::vector<CountryEntry>& listInUse() const;
    const CountryEntry* entryAt(int index) const;

    std::vector<CountryEntry> countryEntries_;
    std::optional<std::string> selectedCode_;
    std::optional<DocumentType> selectedType_;
    std::map<std::string, std::shared_ptr<DocumentOption>> documentOptions_;
    std::optional<std::string> searchString_;
    std::vector<CountryEntry> filteredCountryEntries_;
};

}  // namespace kavri
