#include "mv/utils/MVConfiguration.h"

#include <climits>
#include <cstdlib>

#include "mv/utils/MVAppHost.h"
#include "mv/utils/MVStringUtils.h"

namespace F2 {

namespace {

int toInt(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Out-of-range values saturate rather than wrap into an unrelated number.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

void MVConfiguration::loadFromLocalFile(const std::string& name)
{
    parseConfigurationData(GetAppHost()->loadTextFromDisk(name));
}

void MVConfiguration::loadFromResource(const std::string& name)
{
    parseConfigurationData(GetAppHost()->loadResourceText(name));
}

void MVConfiguration::parseConfigurationData(std::string text)
{
    MVStringUtils::cleanComments(text);
    for (const auto& rawLine : MVStringUtils::split(text, '\n')) {
        const std::string line = MVStringUtils::trim(rawLine);
        if (line.empty() || line.front() == '#')
            continue;
        const auto pieces = MVStringUtils::split(line, '>');
        if (pieces.size() < 2)
            continue;
        m_values.try_emplace(MVStringUtils::trim(pieces[0]), MVStringUtils::trim(pieces[1]));
    }
}

const std::string* MVConfiguration::find(const std::string& key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? nullptr : &found->second;
}

bool MVConfiguration::hasValue(const std::string& key) const
{
    return find(key) != nullptr;
}

void MVConfiguration::get(const std::string& key, int& value, int defaultValue) const
{
    value = defaultValue;
    get(key, value);
}

void MVConfiguration::get(const std::string& key, std::string& value, const std::string& defaultValue) const
{
    value = defaultValue;
    get(key, value);
}

void MVConfiguration::get(const std::string& key, float& value, float defaultValue) const
{
    value = defaultValue;
    get(key, value);
}

void MVConfiguration::get(const std::string& key, bool& value, bool defaultValue) const
{
    value = defaultValue;
    get(key, value);
}

void MVConfiguration::get(const std::string& key, int& value) const
{
    if (const auto* text = find(key))
        value = toInt(*text);
}

void MVConfiguration::get(const std::string& key, std::string& value) const
{
    if (const auto* text = find(key))
        value = *text;
}

void MVConfiguration::get(const std::string& key, float& value) const
{
    if (const auto* text = find(key))
        value = static_cast<float>(std::atof(text->c_str()));
}

void MVConfiguration::get(const std::string& key, bool& value) const
{
    if (const auto* text = find(key))
        value = MVStringUtils::toBool(*text);
}

void MVConfiguration::set(const std::string& key, int value)
{
    m_values[key] = std::to_string(value);
}

void MVConfiguration::set(const std::string& key, bool value)
{
    m_values[key] = value ? "ON" : "OFF";
}

void MVConfiguration::set(const std::string& key, const std::string& value)
{
    m_values[key] = value;
}

void MVConfiguration::writeNewConfiguration()
{
    m_output.clear();
}

void MVConfiguration::writeComment(const std::string& text)
{
    m_output += "\n// ";
    m_output += text;
    m_output += "\n\n";
}

void MVConfiguration::write(const std::string& key)
{
    const auto* value = find(key);
    if (!value)
        return;
    m_output += key;
    m_output += " > ";
    m_output += *value;
    m_output += '\n';
}

void MVConfiguration::write(const std::string& key, int value)
{
    set(key, value);
    write(key);
}

void MVConfiguration::write(const std::string& key, bool value)
{
    set(key, value);
    write(key);
}

bool MVConfiguration::saveToLocalFile(const std::string& name) const
{
    return GetAppHost()->saveTextToDisk(name, m_output);
}

bool MVConfiguration::setFromCommandLine(const std::vector<std::string>& words, const std::vector<std::string>& required,
                                         const std::string&)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.empty() || word.front() != '-')
            continue;
        std::string value;
        if (i + 1 < words.size() && !words[i + 1].starts_with('-'))
            value = words[i + 1];
        m_values.try_emplace(word.substr(1), std::move(value));
    }
    for (const auto& key : required)
        if (!hasValue(key))
            return false;
    return true;
}

bool MVConfiguration::setFromCommandLine(int argc, const char* const* argv, const std::string& name)
{
    std::vector<std::string> words;
    for (int i = 1; i < argc && argv; ++i)
        words.emplace_back(argv[i] ? argv[i] : "");
    return setFromCommandLine(words, {}, name);
}

} // namespace F2
