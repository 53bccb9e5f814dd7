#include "mv/utils/unicode/VersionNumber.h"

#include <cstdlib>
#include <mutex>
#include <regex>
#include <string>

namespace F2 {
namespace {

std::mutex translatorMutex;
VersionNumber::Translator translator;

std::string translate(const std::string& key)
{
    VersionNumber::Translator copy;
    {
        std::lock_guard lock(translatorMutex);
        copy = translator;
    }
    return copy ? copy(key) : key;
}

// The C library's atoi reading of a group's leading digits.
int readNumber(const std::string& digits)
{
    return static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
}

} // namespace

VersionNumber VersionNumber::fromString(std::string_view text, bool* ok)
{
    static const std::regex pattern(R"((\d+\.)(\d+\.)(\d+)(\.?)(.*))", std::regex::ECMAScript);
    std::match_results<std::string_view::const_iterator> match;
    VersionNumber version;
    const bool found = std::regex_search(text.begin(), text.end(), match, pattern);
    if (ok) {
        *ok = found;
    }
    if (found) {
        version.major = readNumber(match[1].str());
        version.minor = readNumber(match[2].str());
        version.build = readNumber(match[3].str());
        version.suffix = match[5].str();
    }
    return version;
}

std::string VersionNumber::toString() const
{
    std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
    if (!suffix.empty()) {
        out += "." + suffix;
    }
    return out;
}

std::string VersionNumber::toInfoString(const VersionNumber& version)
{
    std::string label;
    if (version.isDev()) {
        label = translate("desktop.settings.about_dev");
    } else if (version.isRelease()) {
        label = translate("desktop.settings.about_official");
    } else {
        label = version.suffix;
    }
    std::string out = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                      std::to_string(version.build);
    if (!label.empty()) {
        out += " " + label;
    }
    return out;
}

void VersionNumber::setTranslator(Translator newTranslator)
{
    std::lock_guard lock(translatorMutex);
    translator = std::move(newTranslator);
}

bool VersionNumber::isRelease() const
{
    return suffix.find("release") != std::string::npos;
}

bool VersionNumber::isDev() const
{
    return suffix == "dev";
}

} // namespace F2
