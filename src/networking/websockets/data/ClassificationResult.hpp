#pragma once

#include <string>
#include <string_view>

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// One verdict of the server on what document it sees: a class name and its probability.
/// Lists and dictionaries of results are read with the record readers of KeyMappable.hpp.
class ClassificationResult : public platform::Object, public Mappable, public KeyMappable, public Packable {
public:
    static constexpr std::string_view FIELD_CLASSIFICATION = "classification";
    static constexpr std::string_view FIELD_PROBABILITY = "probability";

    /// "classification" (string), then "probability" (float 64).
    Bytes packed() const override;
    /// "probability" only from a float 64, "classification" only from a string.
    void map(const MessagePackMap& from) override;
    /// Fills from the nested map under `key`; anything but a map leaves the record as it was.
    void map(const MessagePackMap& from, std::string_view key) override;

    double probability = 0.0;
    std::string classification;
};

}  // namespace kavri
