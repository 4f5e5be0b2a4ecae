/*
 * Tests how ClassificationOverlayViewModel turns an offer of countries and document types into a
 * sorted, searchable list, with index lookups, a country and type selection, and document type
 * names. Offers pass through test::ClassificationServices into the model via configure, and
 * names() reads back whatever list the model is currently using. The search string changes that
 * list, so every index lookup refers to the filtered list. The shared text service is reset around
 * each test because one test imports texts into it.
 */
#include <gtest/gtest.h>

#include "ClassificationFixture.hpp"
#include "screens/view_model/ClassificationOverlayViewModel.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {
namespace {

using test::Offer;
using Type = DocumentType;

class ClassificationViewModelTest : public ::testing::Test {
protected:
    // KavriTextService is shared by every test, so it is reset on both sides to keep imported
    // texts from leaking between tests.
    void SetUp() override { KavriTextService::shared().reset(); }
    void TearDown() override { KavriTextService::shared().reset(); }

    // The offer must be stored in the services before the model is configured from them; configure
    // starts a new choice from that offer.
    void configure(const std::vector<Offer>& offers) {
        services.offer(offers);
        model.configure(*services.classification);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> shown;
        // The "?" placeholder keeps an index that yields no name visible in the comparison instead
        // of dropping it.
        for (int i = 0; i < model.countryCount(); ++i) shown.push_back(model.getCountryName(i).value_or("?"));
        return shown;
    }

    test::ClassificationServices services;
    ClassificationOverlayViewModel model;
};

// XA's lower-case name shows code-point sorting, and each type list is in the server's order.
const std::vector<Offer> kThree = {{"BE", "Belgium", {Type::IDCARD, Type::PASSPORT}},
                                   {"XA", "austral test", {Type::PASSPORT}},
                                   {"AT", "Austria", {Type::PASSPORT, Type::IDCARD, Type::DRIVERS_LICENSE}}};

TEST_F(ClassificationViewModelTest, SortsByCodePointAndSearchesByLowerCasedPrefix) {
    configure(kThree);
    // Code-point order puts 'A' (65) and 'B' (66) before 'a' (97), so "austral test" comes last.
    EXPECT_EQ(names(), (std::vector<std::string>{"Austria", "Belgium", "austral test"}));

    // Each case pairs a search with the names expected in the sorted order; both an empty string
    // and nullopt show every country, and "AUS" matches both "aus" prefixes once lower-cased.
    const std::vector<std::pair<std::optional<std::string>, std::vector<std::string>>> cases = {
        {"AUS", {"Austria", "austral test"}},
        {"bel", {"Belgium"}},
        {"", {"Austria", "Belgium", "austral test"}},
        {"austral ", {"austral test"}},  // a trailing blank is not trimmed
        {"x", {}},
        {std::nullopt, {"Austria", "Belgium", "austral test"}},
        {"Austria and more", {}},
    };
    for (const auto& [search, expected] : cases) {
        model.setSearchString(search);
        EXPECT_EQ(names(), expected) << search.value_or("(nil)");
        // The model returns the search string exactly as it was set, so nullopt and "" stay
        // distinct.
        EXPECT_EQ(model.searchString(), search);
    }
    // Codes follow the list in use.
    model.setSearchString("b");
    // With "b" only Belgium remains, so index 0 in the filtered list gives its code.
    EXPECT_EQ(model.getCountryCode(0), "BE");
}

TEST_F(ClassificationViewModelTest, NamesOutsideAToZSortAfterItAndMatchWhateverTheirForm) {
    // "Österreich" spelt with a combining diaeresis sorts and matches as the precomposed one.
    configure({{"AT", "O\xCC\x88sterreich", {Type::PASSPORT}}, {"CY", "Zypern", {}}, {"DK", "d\xC3\xA4nemark", {}}});
    // "Zypern" starts with 'Z' (90) and sorts before the lower-case 'd' (100); the last name
    // starts outside A to Z.
    EXPECT_EQ(names(), (std::vector<std::string>{"Zypern", "d\xC3\xA4nemark", "O\xCC\x88sterreich"}));
    model.setSearchString("\xC3\xB6s");
    EXPECT_EQ(names(), (std::vector<std::string>{"O\xCC\x88sterreich"}));
    // A bare "o" does not match the first half of the cluster "ö".
    model.setSearchString("o");
    EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST_F(ClassificationViewModelTest, LookupsOutsideTheListInUseGiveNothing) {
    configure({});
    // An empty offer gives a count of 0, and index 0 is already out of range.
    EXPECT_EQ(model.countryCount(), 0);
    EXPECT_EQ(model.getCountryName(0), std::nullopt);
    EXPECT_EQ(model.getCountryCode(0), std::nullopt);

    configure(kThree);
    // The values are one below the range, one past its end (three countries) and far beyond it.
    for (int index : {-1, 3, 100}) {
        EXPECT_EQ(model.getCountryName(index), std::nullopt) << index;
        EXPECT_EQ(model.getCountryCode(index), std::nullopt) << index;
    }
    // Index 2 is XA because its lower-case name sorts last.
    EXPECT_EQ(model.getCountryCode(2), "XA");
    model.setSearchString("bel");
    // "bel" leaves a single entry, so index 1 is past the end even though three countries exist.
    EXPECT_EQ(model.getCountryName(1), std::nullopt);  // the count of the search result, not of every country
}

TEST_F(ClassificationViewModelTest, ChoosingACountryChoosesItsOnlyTypeAndKeepsTheTypeOtherwise) {
    configure(kThree);
    EXPECT_FALSE(model.isCountrySelected());
    EXPECT_EQ(model.selectedCountryCode(), "");
    // With no country chosen, a type lookup gives UNKNOWN.
    EXPECT_EQ(model.documentType(0), Type::UNKNOWN);

    // XA offers only PASSPORT, so choosing it chooses that type as well.
    model.selectCountry("XA");
    EXPECT_EQ(model.selectedDocumentType(), Type::PASSPORT);
    model.selectCountry("BE");  // two types: the single-type country's choice stays
    EXPECT_EQ(model.selectedDocumentType(), Type::PASSPORT);
    EXPECT_EQ(model.selectedCountryName(), "Belgium");
    EXPECT_EQ(model.documentTypeCount(), 2);
    EXPECT_EQ(model.documentType(0), Type::IDCARD);  // the server's order
    // Index 2 is one past Belgium's two types.
    EXPECT_EQ(model.documentType(2), Type::UNKNOWN);
    EXPECT_EQ(model.documentType(-1), Type::UNKNOWN);

    // A code that no country has is still the chosen code, of a country without name or types.
    model.selectCountry("ZZ");
    EXPECT_TRUE(model.isCountrySelected());
    EXPECT_EQ(model.selectedCountryCode(), "ZZ");
    EXPECT_EQ(model.selectedCountry(), nullptr);
    EXPECT_EQ(model.selectedCountryName(), "");
    EXPECT_EQ(model.documentTypeCount(), 0);
    // ZZ has no types, so the earlier PASSPORT choice stays.
    EXPECT_EQ(model.selectedDocumentType(), Type::PASSPORT);

    model.selectCountry(std::nullopt);
    EXPECT_FALSE(model.isCountrySelected());
    model.selectDocument(std::nullopt);
    EXPECT_FALSE(model.isDocumentSelected());
}

TEST_F(ClassificationViewModelTest, ConfigureStartsANewChoiceFromTheCurrentOffer) {
    configure(kThree);
    model.setSearchString("bel");
    model.selectCountry("XA");
    // Configuring again clears the previous search and selection and uses only the new offer.
    configure({{"DE", "Germany", {Type::IDCARD}}});
    EXPECT_FALSE(model.isCountrySelected());
    EXPECT_FALSE(model.isDocumentSelected());
    EXPECT_EQ(model.searchString(), std::nullopt);
    EXPECT_EQ(names(), (std::vector<std::string>{"Germany"}));
}

TEST_F(ClassificationViewModelTest, DocumentTypeNamesComeFromTheTextsOrShowTheirKey) {
    // Only the passport text is imported; the other types have no text.
    KavriTextService::shared().importTexts({{"kavri.platform.classification.idselection.idtype.passport", "Passport"}});
    EXPECT_EQ(ClassificationOverlayViewModel::documentTypeName(Type::PASSPORT), "Passport");
    // Without a text, the name falls back to an underscore-separated key.
    EXPECT_EQ(ClassificationOverlayViewModel::documentTypeName(Type::RESIDENCE_PERMIT_PAPER),
              "kavri_platform_classification_idselection_idtype_residencepermit_paper");
    // UNKNOWN shows as its bare name.
    EXPECT_EQ(ClassificationOverlayViewModel::documentTypeName(Type::UNKNOWN), "UNKNOWN");
}

}  // namespace
}  // namespace kavri
