// The reference server's scenarios against the synthetic card the example host shows the camera:
// what the server says it read is what the card prints, so that a person at the demo's window
// checks the data they saw.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/camera/SyntheticDocumentScene.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

// Every "ocr_results" list anywhere in `value` (replies, lists of replies, capture variants).
void collectReadings(const json& value, std::vector<json>& readings) {
    if (value.is_object()) {
        for (const auto& [key, entry] : value.items()) {
            if (key == "ocr_results" && entry.is_array()) readings.push_back(entry);
            collectReadings(entry, readings);
        }
    } else if (value.is_array()) {
        for (const auto& entry : value) collectReadings(entry, readings);
    }
}

TEST(DemoScenarios, AnswerTheReadingWithTheSyntheticCardsOwnFields) {
    const char* source = std::getenv("KAVRI_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "KAVRI_SOURCE_DIR is not set";
    const std::filesystem::path folder = std::filesystem::path(source) / "tools/reference_server/scenarios";
    int readingScenarios = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream file(entry.path());
        const json scenario = json::parse(file, nullptr, false);
        ASSERT_TRUE(scenario.is_object()) << entry.path();
        std::vector<json> readings;
        collectReadings(scenario.value("replies", json::object()), readings);
        collectReadings(scenario.value("capture_variants", json::object()), readings);
        if (readings.empty()) continue;
        ++readingScenarios;
        SCOPED_TRACE(entry.path().filename().string());

        // The card the host holds up to the back camera for this scenario.
        const auto seed = scenario.value("host", json::object()).value("document_seed", uint64_t{1});
        const auto printed = platform::SyntheticDocumentScene(seed).printedText();
        const std::map<std::string, std::string> onTheCard{{"person.lastName", printed.surname},
                                                           {"person.firstName", printed.givenNames},
                                                           {"person.birthdate", printed.birthDate},
                                                           {"document.number", printed.documentNumber},
                                                           {"document.expirydate", printed.expiryDate},
                                                           {"address.street", printed.street},
                                                           {"address.city", printed.city},
                                                           {"document.authority", printed.authority}};
        for (const auto& reading : readings) {
            for (const auto& field : reading) {
                const std::string type = field.value("field_type", "");
                const auto card = onTheCard.find(type);
                if (card == onTheCard.end()) {
                    ADD_FAILURE() << "the card prints no " << type;
                    continue;
                }
                EXPECT_EQ(field.value("plain_text", ""), card->second) << type;
            }
        }
    }
    EXPECT_GT(readingScenarios, 0) << "no scenario reads a document";
}

}  // namespace
}  // namespace kavri::test
