#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"
#include "networking/websockets/data/ClassificationResult.hpp"

namespace kavri {

/// The verdict; an empty name and probability 0 when the reply has none.
class ManualClassificationResponsePayload : public Packable, public Mappable {
public:
    static constexpr std::string_view FIELD_CLASSIFICATION = "classification";

    ManualClassificationResponsePayload() = default;
    explicit ManualClassificationResponsePayload(std::shared_ptr<ClassificationResult> classification);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    std::shared_ptr<ClassificationResult> classification = std::make_shared<ClassificationResult>();
};

/// The verdict that follows the user's choice of document.
class ManualClassificationResponse : public WebSocketResponse<ManualClassificationResponsePayload> {
public:
    explicit ManualClassificationResponse(const DecodedFrame& packed);
};

}  // namespace kavri
