// A REST reply body read the way the REST client reads it, then as each reply record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "networking/KavriRESTClient.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    auto reply = kavri::KavriRESTClient::replyObject(200, body);
    if (!reply) return 0;
    kavri::InfoResponse info(*reply);
    kavri::BaseResponse base(*reply);
    auto messages = reply->find("messages");
    (void)(messages != reply->end() && messages->is_object() && messages->size() >= 60);
    (void)info.settings.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)base.sessionKey.size();
    return 0;
}
