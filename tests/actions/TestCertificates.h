/*
 * Generates keys and certificates with OpenSSL during static initialisation, writes the ones the
 * tests need as PEM files into a folder named after the process, and points SSL_CERT_FILE at the
 * CA. A static holder owns the folder: its constructor builds the set and its destructor deletes
 * it. Tests get the paths through GetTestCertificates and pass them to a TLS server. The issuing
 * CA comes first, because the certificates below it are signed with its key.
 */
#pragma once

// Certificates made once per test process: a CA that the process trusts
// (SSL_CERT_FILE names it, set before main so before any thread starts, so the
// clients verify through OpenSSL's default paths as in production), a server
// certificate for localhost, 127.0.0.1 and ::1, one for localhost only (no IP
// names) and one from a CA nobody trusts. Each *.pem path has its key beside it.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace Orvel::Tests
{

struct STestCertificates
{
    std::string folder;
    std::string caPath;
    std::string serverCert;
    std::string serverKey;
    std::string namesOnlyCert;
    std::string namesOnlyKey;
    std::string untrustedCert;
    std::string untrustedKey;
};

namespace Details
{

// Returns a new P-256 key that the caller must release with EVP_PKEY_free.
inline EVP_PKEY* MakeCertificateKey()
{
    return EVP_EC_gen("P-256");
}

// Builds one extension from OpenSSL's textual syntax and adds it to the certificate. The issuer
// and public key must be set already, since a value such as "hash" is computed from the key in the
// context's subject certificate.
inline void AddCertificateExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        throw std::runtime_error("bad certificate extension");
    // Position -1 appends. The certificate takes a copy, so the extension is freed here.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `key`, signed by `issuerKey` (the issuer certificate; null: self-signed).
inline X509* MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                      const char* altNames, long serial)
{
    X509* certificate = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Valid from one hour before now to 30 days after it (3600 * 24 * 30 = 2592000 seconds), so a
    // clock that is slightly behind still accepts the certificate.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24 * 30);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                               -1, 0);
    // A self-signed certificate is its own signer. Its subject name has to be filled in before
    // this point, because the issuer name is copied from it.
    X509* signer = issuer != nullptr ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    // The alternative names choose the profile: null makes a CA that may sign certificates,
    // anything else a server certificate for those names.
    if (altNames == nullptr)
    {
        AddCertificateExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddCertificateExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddCertificateExtension(certificate, signer, NID_subject_key_identifier, "hash");
    }
    else
    {
        AddCertificateExtension(certificate, signer, NID_basic_constraints, "CA:FALSE");
        AddCertificateExtension(certificate, signer, NID_subject_alt_name, altNames);
        AddCertificateExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last because the signature covers every field and extension set above.
    X509_sign(certificate, issuerKey != nullptr ? issuerKey : key, EVP_sha256());
    return certificate;
}

inline void WriteCertificate(const std::string& path, X509* certificate)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    PEM_write_X509(file, certificate);
    std::fclose(file);
}

// With a null cipher the key is written without a passphrase, so a server can load it from its
// path alone.
inline void WriteCertificateKey(const std::string& path, EVP_PKEY* key)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
}

inline STestCertificates MakeTestCertificates()
{
    STestCertificates made;
    // The process id keeps test processes that run at the same time in separate folders, so one
    // does not delete another's files on exit.
    made.folder = (std::filesystem::temp_directory_path() / ("orvel-tls-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(made.folder);
    const std::string base = made.folder + "/";
    made.caPath = base + "ca.pem";
    made.serverCert = base + "server.pem";
    made.serverKey = base + "server-key.pem";
    made.namesOnlyCert = base + "names-only.pem";
    made.namesOnlyKey = base + "names-only-key.pem";
    made.untrustedCert = base + "untrusted.pem";
    made.untrustedKey = base + "untrusted-key.pem";

    EVP_PKEY* caKey = MakeCertificateKey();
    // Only the certificate of this CA is written; its key stays in memory and is freed below.
    X509* ca = MakeCertificate(caKey, "Orvel Test CA", nullptr, nullptr, nullptr, 1);
    WriteCertificate(made.caPath, ca);

    EVP_PKEY* serverKey = MakeCertificateKey();
    // "IP:::1" is the prefix "IP:" followed by the IPv6 address ::1.
    X509* server = MakeCertificate(serverKey, "localhost", ca, caKey, "DNS:localhost,IP:127.0.0.1,IP:::1", 2);
    WriteCertificate(made.serverCert, server);
    WriteCertificateKey(made.serverKey, serverKey);

    EVP_PKEY* namesKey = MakeCertificateKey();
    // Signed by the trusted CA, so a client that connects by address fails on the name alone and
    // not on the chain.
    X509* names = MakeCertificate(namesKey, "localhost", ca, caKey, "DNS:localhost", 3);
    WriteCertificate(made.namesOnlyCert, names);
    WriteCertificateKey(made.namesOnlyKey, namesKey);

    // This CA is not written to any file. Its server certificate carries the same names as the
    // trusted one, which leaves the unknown issuer as the reason for a failed check.
    EVP_PKEY* otherCaKey = MakeCertificateKey();
    X509* otherCa = MakeCertificate(otherCaKey, "Untrusted CA", nullptr, nullptr, nullptr, 4);
    EVP_PKEY* untrustedKey = MakeCertificateKey();
    X509* untrusted =
        MakeCertificate(untrustedKey, "localhost", otherCa, otherCaKey, "DNS:localhost,IP:127.0.0.1,IP:::1", 5);
    WriteCertificate(made.untrustedCert, untrusted);
    WriteCertificateKey(made.untrustedKey, untrustedKey);

    // Freed after the last signature, since a CA's certificate and key are needed for each
    // certificate it issues.
    for (X509* certificate : {ca, server, names, otherCa, untrusted})
        X509_free(certificate);
    for (EVP_PKEY* key : {caKey, serverKey, namesKey, otherCaKey, untrustedKey})
        EVP_PKEY_free(key);
    return made;
}

// Made during static initialisation: SSL_CERT_FILE is then set before main
// and before any thread of the process exists. The folder goes with the process.
struct STestCertificatesHolder
{
    // The last argument 1 replaces a value inherited from the environment.
    STestCertificatesHolder() : made(MakeTestCertificates()) { setenv("SSL_CERT_FILE", made.caPath.c_str(), 1); }
    ~STestCertificatesHolder()
    {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code error;
        std::filesystem::remove_all(made.folder, error);
    }
    STestCertificates made;
};

// An inline variable is one object for the whole program, however many sources include this
// header, so the set is made once.
inline const STestCertificatesHolder g_testCertificates;

} // namespace Details

// The reference stays valid until static destruction. Call it from code that runs after static
// initialisation, such as a test body.
inline const STestCertificates& GetTestCertificates()
{
    return Details::g_testCertificates.made;
}

} // namespace Orvel::Tests
