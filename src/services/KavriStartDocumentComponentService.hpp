#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "networking/websockets/data/UserInputField.hpp"
#include "services/KavriServiceBase.hpp"

namespace kavri {

/// The kinds of document component the device knows; the raw value is the server's
/// "document_type" text.
enum class DocumentComponentType { UTILITY_BILL, BANK_DOCUMENT, DRIVER_LICENSE, UNKNOWN };

std::string_view rawValue(DocumentComponentType value);
/// Exact, case-sensitive match of the whole string; none for any other string.
std::optional<DocumentComponentType> documentComponentTypeFromRawValue(std::string_view rawValue);

/// Opens a document component (for example a utility bill): answers the opening state at once
/// and keeps what the server's reply says about the component (its kind, aspect ratio and
/// data-input form) for the component's screens.
///
/// Threads: main queue only (the broker's starts and reply handling, the screens' reads).
class KavriStartDocumentComponentService : public KavriServiceBase {
public:
    explicit KavriStartDocumentComponentService(std::shared_ptr<RequestSender> sender);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    /// STARTED, then STOPPED at once (nothing is asked of the user), then the request.
    void start(SessionState sessionState) override;
    /// Keeps the component's kind, ratios and form; the own state does not change.
    void processResult(const DecodedFrame& data) override;

    DocumentComponentType documentComponentType() const { return documentComponentType_; }
    int64_t widthRatio() const { return widthRatio_; }
    int64_t heightRatio() const { return heightRatio_; }
    const std::vector<std::shared_ptr<UserInputField>>& userInputFields() const { return userInputFields_; }

    /// The last reply's "document_type" as received, also when the device does not know it: the
    /// screens build their text keys from it. Empty until the first reply; kept across reset().
    static std::string& typeOfDocument();
    /// The same value, for the log line.
    static std::string& documentComponentTypeString();

private:
    DocumentComponentType documentComponentType_ = DocumentComponentType::UNKNOWN;
    int64_t widthRatio_ = 0;
    int64_t heightRatio_ = 0;
    std::vector<std::shared_ptr<UserInputField>> userInputFields_;
};

}  // namespace kavri
