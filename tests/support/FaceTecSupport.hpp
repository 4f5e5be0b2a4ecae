#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <chrono>
#include <future>
#include <string>

#include "platform/facetec/FaceTecSDK.hpp"

namespace kavri::test {

/// A fresh RSA public key in PEM form, as the face-liveness SDK takes its encryption key.
inline std::string makeFaceScanEncryptionKey() {
    EVP_PKEY* key = EVP_RSA_gen(1024);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(size));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

/// Initialises the shared SDK with `key` and waits (bounded) for its answer; false on time-out.
inline bool initializeFaceTecSDK(const std::string& key) {
    auto answer = std::make_shared<std::promise<bool>>();
    auto result = answer->get_future();
    platform::FaceTecSDK::sdk().initialize(key, [answer](bool success) { answer->set_value(success); });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return false;
    return result.get();
}

}  // namespace kavri::test
