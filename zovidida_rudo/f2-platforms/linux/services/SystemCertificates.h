#pragma once

#include <string>
#include <vector>

namespace F2 {

inline constexpr const char* kSystemCertificateBundle = "/etc/ssl/certs/ca-certificates.crt";

// The DER encodings of the system's trusted root certificates that pass a basic X.509
// evaluation as anchors (well formed, self-signed, within their validity period), in the
// order of the bundle; empty when the bundle is missing or holds none.
std::vector<std::vector<char>> getSystemCertificates(const std::string& bundlePath = kSystemCertificateBundle);

// The same for the text of a bundle: every PEM certificate block it holds, others skipped.
std::vector<std::vector<char>> certificatesFromBundle(const std::string& text);

} // namespace F2
