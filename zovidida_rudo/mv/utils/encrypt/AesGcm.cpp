#include "mv/utils/encrypt/AesGcm.h"

#include <cstring>
#include <vector>

#include <mbedtls/gcm.h>

namespace F2 {
namespace {

constexpr std::size_t kTagSize = 16;
constexpr std::size_t kNonceSize = 12;

class GcmContext {
public:
    GcmContext() { mbedtls_gcm_init(&m_context); }
    ~GcmContext() { mbedtls_gcm_free(&m_context); }
    GcmContext(const GcmContext&) = delete;
    GcmContext& operator=(const GcmContext&) = delete;
    mbedtls_gcm_context* get() { return &m_context; }

private:
    mbedtls_gcm_context m_context;
};

} // namespace

std::string decryptAes128Gcm(const std::string& data, const std::string& key, const unsigned char* iv)
{
    if (data.size() <= kTagSize || iv == nullptr || key.size() > 32) {
        return {};
    }
    GcmContext context;
    if (mbedtls_gcm_setkey(context.get(), MBEDTLS_CIPHER_ID_AES,
                           reinterpret_cast<const unsigned char*>(key.data()),
                           static_cast<unsigned>(key.size() * 8)) != 0) {
        return {};
    }
    const std::size_t length = data.size() - kTagSize;
    const auto* input = reinterpret_cast<const unsigned char*>(data.data());
    std::vector<unsigned char> plain(length);
    if (mbedtls_gcm_auth_decrypt(context.get(), length, iv, kNonceSize, nullptr, 0, input + length,
                                 kTagSize, input, plain.data()) != 0) {
        return {};
    }
    const auto* text = reinterpret_cast<const char*>(plain.data());
    return std::string(text, strnlen(text, length));
}

} // namespace F2
