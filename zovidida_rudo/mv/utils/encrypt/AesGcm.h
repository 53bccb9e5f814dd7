#pragma once

#include <string>

namespace F2 {

// Decrypts one AES-GCM message: data is the ciphertext followed by its 16-byte tag, key
// the raw AES key (16 bytes for AES-128), iv the 12-byte nonce; no additional data. The
// plaintext is returned up to its first NUL byte. Empty when data holds no more than the
// tag, the key is not an AES key, or the tag does not verify.
std::string decryptAes128Gcm(const std::string& data, const std::string& key, const unsigned char* iv);

} // namespace F2
