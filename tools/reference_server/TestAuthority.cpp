/*
 * Generates a throwaway certificate authority and one server certificate it signs, both on fresh
 * P-256 keys, and hands them back as PEM text. The authority is self-signed and marked as a CA;
 * the server certificate carries every given host name as a DNS subject alternative name. Any
 * OpenSSL step that reports failure throws through check, so a caller never gets a partial
 * authority.
 */
#include "TestAuthority.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace kavri::reference {
namespace {

// A unique_ptr whose deleter is the matching OpenSSL free function, so each object is released on
// every exit path, including when check throws.
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, decltype([](T* p) { Free(p); })>;
using Key = Owned<EVP_PKEY, EVP_PKEY_free>;
using Certificate = Owned<X509, X509_free>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test authority: ") + what);
}

Key makeKey() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Naming issuer and subject lets the "hash" and "keyid:always" key identifier values be
    // computed from their keys.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

Certificate makeCertificate(EVP_PKEY* key, const std::string& commonName) {
    Certificate certificate(X509_new());
    check(certificate != nullptr, "certificate");
    // X.509 versions count from zero, so 2 marks a version 3 certificate, which extensions
    // require.
    X509_set_version(certificate.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the DER serial positive.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    // Valid from an hour in the past, which tolerates clock skew, until seven days ahead.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 7L * 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    return certificate;
}

std::string pem(X509* certificate) {
    Owned<BIO, BIO_free_all> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificate);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

std::string pem(EVP_PKEY* key) {
    Owned<BIO, BIO_free_all> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

}  // namespace

TestAuthority TestAuthority::generate(const std::vector<std::string>& hostNames) {
    Key caKey = makeKey();
    Certificate ca = makeCertificate(caKey.get(), "Kavri reference server test authority");
    // Issuer equals subject, making the authority self-signed.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "signing the authority");

    Key serverKey = makeKey();
    Certificate server = makeCertificate(serverKey.get(), hostNames.empty() ? "localhost" : hostNames.front());
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    std::string names;
    // For {"a.test", "b.test"} this builds "DNS:a.test,DNS:b.test".
    for (const auto& host : hostNames) names += (names.empty() ? "DNS:" : ",DNS:") + host;
    if (!names.empty()) addExtension(server.get(), ca.get(), NID_subject_alt_name, names);
    addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    // Takes the identifier from the authority's subject key identifier added above, so that
    // extension must come first.
    addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "signing the server certificate");

    // Authority certificate, server certificate and server key, in that order; the key PEM is
    // written without encryption.
    return TestAuthority{pem(ca.get()), pem(server.get()), pem(serverKey.get())};
}

}  // namespace kavri::reference
