/*
 * Writes a classification verdict as a two-entry MessagePack map and reads it back; the keyed
 * reader first descends into the nested map under the given key.
 */
#include "networking/websockets/data/ClassificationResult.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

Bytes ClassificationResult::packed() const {
    return MessagePackEncoder().add(FIELD_CLASSIFICATION, classification).add(FIELD_PROBABILITY, probability).pack();
}

// Each call looks up its own key, so the reading order does not have to match the writing order in
// packed().
void ClassificationResult::map(const MessagePackMap& from) {
    kavri::map(probability, from, FIELD_PROBABILITY);
    kavri::map(classification, from, FIELD_CLASSIFICATION);
}

void ClassificationResult::map(const MessagePackMap& from, std::string_view key) {
    if (auto nested = from.getObject(key)) map(*nested);
}

}  // namespace kavri
