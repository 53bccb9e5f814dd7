#include "f2-platforms/linux/services/SystemCertificates.h"

#include <mbedtls/x509_crt.h>

#include <fstream>
#include <sstream>

#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {
constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

// A certificate the bundle lists is kept when it is its own valid trust chain.
bool acceptedAsAnchor(const std::string& pem, std::vector<char>& der)
{
    mbedtls_x509_crt certificate;
    mbedtls_x509_crt_init(&certificate);
    bool accepted = false;
    // PEM input must include its terminating NUL.
    if (mbedtls_x509_crt_parse(&certificate, reinterpret_cast<const unsigned char*>(pem.c_str()), pem.size() + 1) ==
        0) {
        std::uint32_t flags = 0;
        const int verified = mbedtls_x509_crt_verify(&certificate, &certificate, nullptr, nullptr, &flags, nullptr,
                                                     nullptr);
        if (verified == 0 && flags == 0) {
            der.assign(reinterpret_cast<const char*>(certificate.raw.p),
                       reinterpret_cast<const char*>(certificate.raw.p) + certificate.raw.len);
            accepted = true;
        }
    }
    mbedtls_x509_crt_free(&certificate);
    return accepted;
}
} // namespace

std::vector<std::vector<char>> getSystemCertificates(const std::string& bundlePath)
{
    std::vector<std::vector<char>> certificates;
    std::ifstream file(bundlePath, std::ios::binary);
    if (!file) {
        F2::GetLogger()->error("Can't open the certificate bundle '{}'", bundlePath);
        return certificates;
    }
    std::stringstream contents;
    contents << file.rdbuf();
    return certificatesFromBundle(contents.str());
}

std::vector<std::vector<char>> certificatesFromBundle(const std::string& text)
{
    std::vector<std::vector<char>> certificates;
    std::size_t at = 0;
    while ((at = text.find(kBegin, at)) != std::string::npos) {
        const std::size_t end = text.find(kEnd, at);
        if (end == std::string::npos)
            break;
        const std::string pem = text.substr(at, end + kEnd.size() - at) + "\n";
        std::vector<char> der;
        if (acceptedAsAnchor(pem, der))
            certificates.push_back(std::move(der));
        at = end + kEnd.size();
    }
    return certificates;
}

} // namespace F2
