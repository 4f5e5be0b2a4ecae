#include "VendorLivenessScreen.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "libraries/LivenessCheckProcessor.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/facetec/FaceTecSDK.hpp"
#include "platform/facetec/FaceTecSessionResult.hpp"
#include "platform/facetec/FaceTecSessionScript.hpp"
#include "platform/ui/ViewController.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriServiceBroker.hpp"

namespace kavri::host {
namespace {

// The SDK stand-in checks only that its key is an RSA public key; the host makes its own.
std::string makeFaceScanEncryptionKey() {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key) return {};
    BIO* bio = BIO_new(BIO_s_mem());
    std::string pem;
    if (bio && PEM_write_bio_PUBKEY(bio, key) == 1) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        if (data && size > 0) pem.assign(data, static_cast<size_t>(size));
    }
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

}  // namespace

VendorLivenessScreen::VendorLivenessScreen(const nlohmann::json& options, KavriIdentOrchestrator& orchestrator,
                                           KavriServiceBroker& broker, Say say, CloseIdentification closeIdentification)
    : orchestrator_(orchestrator),
      broker_(broker),
      say_(std::move(say)),
      closeIdentification_(std::move(closeIdentification)),
      presenter_(std::make_shared<platform::ViewController>()) {
    const auto sessions = options.value("facetec_sessions", nlohmann::json::array());
    if (sessions.is_array()) {
        for (const auto& name : sessions) {
            if (name.is_string()) scripts_.push_back(name.get<std::string>());
        }
    }
}

void VendorLivenessScreen::show(KavriInstructionsService& service) {
    service_ = &service;
    acknowledged_ = false;
    service.proceed();
    std::weak_ptr<VendorLivenessScreen> weakSelf = weak_from_this();
    platform::FaceTecSDK::sdk().initialize(makeFaceScanEncryptionKey(), [weakSelf](bool success) {
        // The start button is enabled on the main queue once the SDK is usable.
        platform::DispatchQueue::main().async([weakSelf, success] {
            auto self = weakSelf.lock();
            if (!self) return;
            if (!success) {
                self->say_("user sees the vendor SDK fail to start");
                self->closeIdentification_();
                return;
            }
            self->tapStart();
        });
    });
}

void VendorLivenessScreen::tapStart() {
    const size_t index = sessionsOpened_++;
    if (index < scripts_.size()) {
        auto script = platform::FaceTecSessionScript::named(scripts_[index]);
        if (script) platform::FaceTecSDK::sdk().setSessionScript(*script);
    }
    say_("user starts the vendor face-liveness session" +
         (index < scripts_.size() ? " (" + scripts_[index] + ")" : ""));
    // Only the first tap of a showing acknowledges the instruction; later taps reopen the session.
    if (!acknowledged_ && service_) {
        acknowledged_ = true;
        service_->sendRequest();
    }
    LivenessCheckProcessor::create(shared_from_this(), presenter_);
}

void VendorLivenessScreen::startAgainOrLeave() {
    const size_t planned = scripts_.empty() ? 1 : scripts_.size();
    if (sessionsOpened_ < planned) {
        tapStart();
    } else {
        closeIdentification_();
    }
}

void VendorLivenessScreen::onProcessingComplete(
    bool isSuccess, const std::shared_ptr<const platform::FaceTecSessionResult>& zoomSessionResult,
    bool onFaceMapResultCancel) {
    if (isSuccess) {
        say_("vendor session passed");
        return;
    }
    if (!onFaceMapResultCancel || !zoomSessionResult) {
        // Nothing changes on the screen: the user is back at its start button.
        say_("vendor session ended without a verdict");
        startAgainOrLeave();
        return;
    }
    const int status = zoomSessionResult->status();
    say_("vendor session cancelled with status " + std::to_string(status));
    switch (status) {
        case platform::FaceTecSessionStatus::userCancelled:
            // The abort popup, whose confirmation also cancels the session with the server.
            closeIdentification_();
            break;
        case platform::FaceTecSessionStatus::interrupted:
            // The channel is closed quietly and opened again; the server then says where to go on.
            broker_.disconnect();
            broker_.reconnect();
            break;
        default: startAgainOrLeave(); break;
    }
}

}  // namespace kavri::host
