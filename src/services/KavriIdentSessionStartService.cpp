/*
 * Sends START when the step sequence opens and judges the reply by protocol version: only a
 * greater server major version fails the service, so a library at major 2 facing a server at major
 * 3 gets FAILURE, while a server at 2 or 1 gets SUCCESS.
 */
#include "services/KavriIdentSessionStartService.hpp"

#include "basics/AppLog.hpp"
#include "basics/ExtLog.hpp"
#include "networking/websockets/StartRequest.hpp"
#include "networking/websockets/StartResponse.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "networking/websockets/core/Version.hpp"

namespace kavri {

void KavriIdentSessionStartService::start(SessionState) {
    sender->send(std::make_shared<StartRequest>(RequestFactory::nextRequestID(), RequestFactory::sessionKey()));
}

void KavriIdentSessionStartService::processResult(const DecodedFrame& data) {
    const StartResponse response(data);
    const std::string versions =
        "Local version: " + std::string(Version::LIB_VERSION) + " Backend version: " + response.version;
    AppLog::info("WebSockets", versions);
    // Only the major parts are compared; minor differences in either direction pass.
    if (Version::major(Version::LIB_VERSION) < Version::major(response.version)) {
        ExtLog::remember("WebSockets", "Mismatch: " + versions, ExternalLogLevel::error);
        changeOwnStateTo(ServiceState::FAILURE);
    } else {
        changeOwnStateTo(ServiceState::SUCCESS);
    }
}

}  // namespace kavri
