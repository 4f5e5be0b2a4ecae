/*
 * Maps document component kinds to the server's raw text and back, and implements the step service
 * that opens a document component. start runs the base start, moves its own state to STOPPED and
 * only then sends the request. processResult later fills the kind, ratios and input fields from
 * the reply. Two function-local static strings keep the reply's raw document type where every
 * instance and the screens can read it.
 */
#include "services/KavriStartDocumentComponentService.hpp"

#include <array>
#include <utility>

#include "basics/AppLog.hpp"
#include "networking/websockets/StartDocumentComponentRequest.hpp"
#include "networking/websockets/StartDocumentComponentResponse.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "services/KavriTelvane.hpp"

namespace kavri {

namespace {

// The one table behind both lookups: each kind and each text appears exactly once, so either
// direction finds at most one match, and "UNKNOWN" maps back to UNKNOWN.
constexpr std::array<std::pair<DocumentComponentType, std::string_view>, 4> kRawValues{{
    {DocumentComponentType::UTILITY_BILL, "utilityBill"},
    {DocumentComponentType::BANK_DOCUMENT, "bankDocument"},
    {DocumentComponentType::DRIVER_LICENSE, "driversLicense"},
    {DocumentComponentType::UNKNOWN, "UNKNOWN"},
}};

}  // namespace

// The fallback return is reached only by a value outside the four listed cases, for example one
// produced by a cast.
std::string_view rawValue(DocumentComponentType value) {
    for (const auto& [type, raw] : kRawValues) {
        if (type == value) return raw;
    }
    return "UNKNOWN";
}

// Example: "bankDocument" gives BANK_DOCUMENT, while "BankDocument" or an empty string gives none.
std::optional<DocumentComponentType> documentComponentTypeFromRawValue(std::string_view rawValue) {
    for (const auto& [type, raw] : kRawValues) {
        if (raw == rawValue) return type;
    }
    return std::nullopt;
}

KavriStartDocumentComponentService::KavriStartDocumentComponentService(std::shared_ptr<RequestSender> sender)
    : KavriServiceBase(std::move(sender)) {}

std::string KavriStartDocumentComponentService::name() const {
    return "StartDocumentComponentService";
}

std::vector<Command> KavriStartDocumentComponentService::resultCommands() const {
    return {Command::START_DOCUMENT_COMPONENT};
}

std::vector<SessionState> KavriStartDocumentComponentService::launchStates() const {
    return {SessionState::START_DOCUMENT_COMPONENT};
}

// A function-local static is created on first call and shared by every instance; it is returned by
// reference so callers assign through it, as processResult does.
std::string& KavriStartDocumentComponentService::typeOfDocument() {
    static std::string value;
    return value;
}

std::string& KavriStartDocumentComponentService::documentComponentTypeString() {
    static std::string value;
    return value;
}

// The own state reaches STOPPED before the request goes out, so the step's state does not wait on
// the reply, which still arrives through processResult because resultCommands lists
// START_DOCUMENT_COMPONENT.
void KavriStartDocumentComponentService::start(SessionState state) {
    KavriServiceBase::start(state);
    changeOwnStateTo(ServiceState::STOPPED);
    sender->send(std::make_shared<StartDocumentComponentRequest>(RequestFactory::nextRequestID(),
                                                                 RequestFactory::sessionKey(), state));
    KavriTelvane::shared().recordEvent("Start Document Component started*");
}

void KavriStartDocumentComponentService::processResult(const DecodedFrame& data) {
    KavriTelvane::shared().recordEvent("Start Document Component finished*");
    const StartDocumentComponentResponse response(data);
    const auto& payload = *response.data;
    // The reserved raw value "UNKNOWN" reads as UNKNOWN too, so no text needs special casing.
    documentComponentType_ =
        documentComponentTypeFromRawValue(payload.documentType).value_or(DocumentComponentType::UNKNOWN);
    // The raw text is kept even when the kind is unknown: a reply with "passport" leaves
    // documentComponentType_ as UNKNOWN but typeOfDocument() as "passport".
    typeOfDocument() = payload.documentType;
    widthRatio_ = payload.widthRatio;
    heightRatio_ = payload.heightRatio;
    // Assigning the vector copies the shared pointers, so the fields themselves are shared with
    // the parsed payload.
    userInputFields_ = payload.userInputFields;
    documentComponentTypeString() = payload.documentType;
    AppLog::info("StartDocumentComponent",
                 "Document type: " + documentComponentTypeString() + ", width ratio: " + std::to_string(widthRatio_) +
                     ", height ratio: " + std::to_string(heightRatio_) +
                     ", urser input fields count: " + std::to_string(userInputFields_.size()));
}

}  // namespace kavri
