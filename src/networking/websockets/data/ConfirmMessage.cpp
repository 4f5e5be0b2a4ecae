/*
 * Reads a confirmation message from a reply map and writes it back as a six-entry map with the
 * same keys.
 */
#include "networking/websockets/data/ConfirmMessage.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

// The member and key names differ: confirmKey is filled from "accept_key", retryKey from
// "reject_key", and message from "description_key". Because each entry is looked up by its own
// key, a missing entry leaves only that member unchanged.
void ConfirmMessage::map(const MessagePackMap& from) {
    kavri::map(confirmKey, from, FIELD_CONFIRM_KEY);
    kavri::map(retryKey, from, FIELD_RETRY_KEY);
    kavri::map(title, from, FIELD_TITLE_KEY);
    kavri::map(titleParams, from, FIELD_TITLE_PARAMS_KEY);
    kavri::map(message, from, FIELD_MESSAGE_KEY);
    kavri::map(messageParams, from, FIELD_MESSAGE_PARAMS_KEY);
}

// The writing order differs from the reading order above. A reader looks entries up by key, so the
// order has no effect on reading back.
Bytes ConfirmMessage::packed() const {
    return MessagePackEncoder()
        .add(FIELD_TITLE_KEY, title)
        .add(FIELD_MESSAGE_KEY, message)
        .add(FIELD_CONFIRM_KEY, confirmKey)
        .add(FIELD_RETRY_KEY, retryKey)
        .add(FIELD_TITLE_PARAMS_KEY, titleParams)
        .add(FIELD_MESSAGE_PARAMS_KEY, messageParams)
        .pack();
}

}  // namespace kavri
