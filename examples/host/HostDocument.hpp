#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "networking/websockets/core/SessionState.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"

namespace kavri::host {

/// What the back camera sees when the host has no camera of its own: an identity card of the
/// scenario's "document_seed", held by a hand inside `cardHole` (fractions of the frame), that can
/// be turned over; and a bill the person has at hand for a document component, addressed with the
/// name, street and city the scenario's "form" types into the form (the card's holder and address
/// where the form gives none), so that what the person reads off the bill is what they type.
std::shared_ptr<platform::SyntheticDocumentScene> makeHostDocument(const nlohmann::json& hostOptions,
                                                                   cv::Rect2d cardHole);

/// The person holds up what `state` asks for: the bill while the additional document is
/// photographed, the card otherwise.
void holdUpForState(platform::SyntheticDocumentScene& document, SessionState state);

}  // namespace kavri::host
