#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace F2 {

// The client's version, as parsed from the build's version text ("3440.4.0774.release").
struct VersionNumber {
    int major = 0;
    int minor = 0;
    int build = 0;
    std::string suffix;

    // Finds "<digits>.<digits>.<digits>" anywhere in text; the suffix is what follows an
    // optional dot up to the end of the line. No match gives the all-zero version.
    static VersionNumber fromString(std::string_view text, bool* ok = nullptr);
    std::string toString() const;

    // "major.minor.build", then a space and the development or official label, or the
    // suffix itself for any other suffix.
    static std::string toInfoString(const VersionNumber& version);

    // How toInfoString translates its label keys. The localisation layer installs its own
    // at start; until then a key stands for itself.
    using Translator = std::function<std::string(const std::string& key)>;
    static void setTranslator(Translator translator);

    bool isRelease() const;
    bool isDev() const;

    friend bool operator==(const VersionNumber&, const VersionNumber&) = default;
};

} // namespace F2
