/*
 * Reads and writes a form answer as a two-entry map of strings, "field_type" and "value", under
 * the same keys in both directions.
 */
#include "networking/websockets/data/UserInputResult.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

void UserInputResult::map(const MessagePackMap& from) {
    kavri::map(fieldType, from, FIELD_FIELD_TYPE);
    kavri::map(value, from, FIELD_VALUE);
}

Bytes UserInputResult::packed() const {
    return MessagePackEncoder().add(FIELD_FIELD_TYPE, fieldType).add(FIELD_VALUE, value).pack();
}

}  // namespace kavri
