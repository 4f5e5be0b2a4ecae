#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "networking/websockets/data/DocumentType.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Sends the user's choice of country and document type when the server asks for it, and hands
/// the server's resulting verdict to the classification service, where later steps take it.
/// Everything runs on the main queue (the classification screen and the broker). Every start
/// starts again (the base start): the classification screen shows for STARTED.
class KavriManualClassificationService : public KavriServiceBase {
public:
    KavriManualClassificationService(std::shared_ptr<RequestSender> sender,
                                     std::shared_ptr<KavriClassificationService> classificationService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    void stop() override;
    void reset() override;
    void processResult(const DecodedFrame& data) override;

    using KavriServiceBase::proceed;
    /// The classification screen's confirmation: sends the choice and moves to RUNNING. Each
    /// call sends a new request.
    void proceed(const std::string& countryCode, DocumentType documentType);

    /// The type the user chose last: none before the first choice, UNKNOWN after a stop or reset.
    std::optional<DocumentType> selectedDocumentType() const { return selectedDocumentType_; }

    const std::shared_ptr<KavriClassificationService> classificationService;

private:
    std::optional<DocumentType> selectedDocumentType_;
};

}  // namespace kavri
