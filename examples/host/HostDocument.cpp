/*
 * Builds the back camera's synthetic scene: a seeded card held inside `cardHole`, and a bill
 * addressed from the scenario's form or, where the form gives nothing, from the card's printed
 * holder and address; holdUpForState switches which of the two is held.
 */
#include "HostDocument.hpp"

#include <string>

namespace kavri::host {

std::shared_ptr<platform::SyntheticDocumentScene> makeHostDocument(const nlohmann::json& hostOptions,
                                                                   cv::Rect2d cardHole) {
    platform::SyntheticDocumentScene::Options card;
    card.seed = hostOptions.value("document_seed", uint64_t{1});
    card.trajectory = platform::DocumentTrajectory::heldInHand();
    card.hole = cardHole;
    card.hasBack = true;
    // A throwaway scene with the same options, read before `bill` is set, so the fallbacks match
    // the card this seed prints.
    const auto printed = platform::SyntheticDocumentScene(card).printedText();
    const auto form = hostOptions.value("form", nlohmann::json::object());
    // Only a string under that key counts: with form {"city": 5}, printed.city is used.
    const auto typed = [&form](const char* field, const std::string& otherwise) {
        return form.is_object() && form.contains(field) && form[field].is_string() ? form[field].get<std::string>()
                                                                                   : otherwise;
    };
    card.bill = platform::BillAddress{typed("name", printed.givenNames + " " + printed.surname),
                                      typed("street", printed.street), typed("city", printed.city)};
    return std::make_shared<platform::SyntheticDocumentScene>(card);
}

void holdUpForState(platform::SyntheticDocumentScene& document, SessionState state) {
    using Held = platform::SyntheticDocumentScene::Held;
    document.holdUp(state == SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE ? Held::bill : Held::card);
}

}  // namespace kavri::host
