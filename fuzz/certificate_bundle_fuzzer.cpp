// The certificate bundle scanner over arbitrary text: it must not crash, and every
// certificate it returns must be well-formed DER that parses again on its own.
#include <mbedtls/x509_crt.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "f2-platforms/linux/services/SystemCertificates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto copy = std::make_unique<char[]>(size ? size : 1);
    if (size)
        std::memcpy(copy.get(), data, size);
    const std::string text(copy.get(), size);

    std::size_t blocks = 0;
    for (std::size_t at = 0; (at = text.find("-----BEGIN CERTIFICATE-----", at)) != std::string::npos; ++at)
        ++blocks;

    const auto certificates = F2::certificatesFromBundle(text);
    if (certificates.size() > blocks)
        std::abort();
    for (const auto& der : certificates) {
        mbedtls_x509_crt certificate;
        mbedtls_x509_crt_init(&certificate);
        if (mbedtls_x509_crt_parse_der(&certificate, reinterpret_cast<const unsigned char*>(der.data()), der.size()) !=
            0)
            std::abort();
        mbedtls_x509_crt_free(&certificate);
    }
    return 0;
}
