#pragma once

// Certificates made once per test process: a CA that the process trusts
// (SSL_CERT_FILE names it, set before main so before any thread starts, so the
// clients verify through OpenSSL's default paths as in production), a server
// certificate for localhost, 127.0.0.1 and ::1, one for localhost only (no IP
// names) and one from a CA nobody trusts. Each *.pem path has its key beside it.

#include <string>

namespace OrvelTest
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

const STestCertificates& GetTestCertificates();

} // namespace OrvelTest
