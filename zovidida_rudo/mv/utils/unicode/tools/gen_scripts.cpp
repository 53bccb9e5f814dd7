// Writes the code point → script rows of mv_unicode from the Unicode character database.
//
//   gen_scripts <Scripts.txt> <DerivedAge.txt> <max-age, e.g. 8.0> <output .inc>
//
// Only code points whose age is at most max-age are kept, so a newer database yields the
// table of that older version. Neighbouring ranges of one script become one row. Script
// numbers are positions in the fixed alphabetical list below, from 1: callers compare
// against these numbers, so the list must not follow newer database versions.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<std::string_view, 131> kScriptNames = {
    "Ahom", "Anatolian_Hieroglyphs", "Arabic", "Armenian", "Avestan", "Balinese", "Bamum",
    "Bassa_Vah", "Batak", "Bengali", "Bopomofo", "Brahmi", "Braille", "Buginese", "Buhid",
    "Canadian_Aboriginal", "Carian", "Caucasian_Albanian", "Chakma", "Cham", "Cherokee",
    "Common", "Coptic", "Cuneiform", "Cypriot", "Cyrillic", "Deseret", "Devanagari",
    "Duployan", "Egyptian_Hieroglyphs", "Elbasan", "Ethiopic", "Georgian", "Glagolitic",
    "Gothic", "Grantha", "Greek", "Gujarati", "Gurmukhi", "Han", "Hangul", "Hanunoo",
    "Hatran", "Hebrew", "Hiragana", "Imperial_Aramaic", "Inherited", "Inscriptional_Pahlavi",
    "Inscriptional_Parthian", "Javanese", "Kaithi", "Kannada", "Katakana", "Kayah_Li",
    "Kharoshthi", "Khmer", "Khojki", "Khudawadi", "Lao", "Latin", "Lepcha", "Limbu",
    "Linear_A", "Linear_B", "Lisu", "Lycian", "Lydian", "Mahajani", "Malayalam", "Mandaic",
    "Manichaean", "Meetei_Mayek", "Mende_Kikakui", "Meroitic_Cursive", "Meroitic_Hieroglyphs",
    "Miao", "Modi", "Mongolian", "Mro", "Multani", "Myanmar", "Nabataean", "New_Tai_Lue",
    "Nko", "Ogham", "Ol_Chiki", "Old_Hungarian", "Old_Italic", "Old_North_Arabian",
    "Old_Permic", "Old_Persian", "Old_South_Arabian", "Old_Turkic", "Oriya", "Osmanya",
    "Pahawh_Hmong", "Palmyrene", "Pau_Cin_Hau", "Phags_Pa", "Phoenician", "Psalter_Pahlavi",
    "Rejang", "Runic", "Samaritan", "Saurashtra", "Sharada", "Shavian", "Siddham",
    "SignWriting", "Sinhala", "Sora_Sompeng", "Sundanese", "Syloti_Nagri", "Syriac",
    "Tagalog", "Tagbanwa", "Tai_Le", "Tai_Tham", "Tai_Viet", "Takri", "Tamil", "Telugu",
    "Thaana", "Thai", "Tibetan", "Tifinagh", "Tirhuta", "Ugaritic", "Vai", "Warang_Citi", "Yi",
};

constexpr std::uint32_t kCodePoints = 0x110000;

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// "0041..005A ; Latin # ..." → range and value; false for comments and blank lines.
bool parseLine(const std::string& line, std::uint32_t& first, std::uint32_t& last, std::string& value)
{
    std::string_view body(line);
    body = body.substr(0, body.find('#'));
    const auto semicolon = body.find(';');
    if (semicolon == std::string_view::npos) {
        return false;
    }
    const std::string range(trim(body.substr(0, semicolon)));
    value = std::string(trim(body.substr(semicolon + 1)));
    const auto dots = range.find("..");
    try {
        first = static_cast<std::uint32_t>(std::stoul(range.substr(0, dots), nullptr, 16));
        last = dots == std::string::npos
                   ? first
                   : static_cast<std::uint32_t>(std::stoul(range.substr(dots + 2), nullptr, 16));
    } catch (const std::exception&) {
        return false;
    }
    return first <= last && last < kCodePoints && !value.empty();
}

// "8.0" → 800; -1 when not a version.
int ageValue(const std::string& text)
{
    unsigned major = 0;
    unsigned minor = 0;
    if (std::sscanf(text.c_str(), "%u.%u", &major, &minor) != 2) {
        return -1;
    }
    return static_cast<int>(major * 100 + minor);
}

int scriptNumber(std::string_view name)
{
    for (std::size_t i = 0; i < kScriptNames.size(); ++i) {
        if (kScriptNames[i] == name) {
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: gen_scripts <Scripts.txt> <DerivedAge.txt> <max-age> <output>\n";
        return 2;
    }
    const int maxAge = ageValue(argv[3]);
    if (maxAge < 0) {
        std::cerr << "gen_scripts: bad age '" << argv[3] << "'\n";
        return 2;
    }

    std::vector<bool> oldEnough(kCodePoints, false);
    {
        std::ifstream in(argv[2]);
        if (!in) {
            std::cerr << "gen_scripts: cannot read " << argv[2] << '\n';
            return 1;
        }
        std::string line;
        std::string age;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        while (std::getline(in, line)) {
            if (parseLine(line, first, last, age)) {
                const int value = ageValue(age);
                if (value >= 0 && value <= maxAge) {
                    for (std::uint32_t cp = first; cp <= last; ++cp) {
                        oldEnough[cp] = true;
                    }
                }
            }
        }
    }

    std::vector<std::uint8_t> script(kCodePoints, 0);
    {
        std::ifstream in(argv[1]);
        if (!in) {
            std::cerr << "gen_scripts: cannot read " << argv[1] << '\n';
            return 1;
        }
        std::string line;
        std::string name;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        while (std::getline(in, line)) {
            if (!parseLine(line, first, last, name)) {
                continue;
            }
            const int number = scriptNumber(name);
            for (std::uint32_t cp = first; cp <= last; ++cp) {
                if (!oldEnough[cp]) {
                    continue;
                }
                if (number == 0) {
                    // An old code point moved to a script the fixed list lacks.
                    std::cerr << "gen_scripts: U+" << std::hex << cp << " has unknown script "
                              << name << '\n';
                    return 1;
                }
                script[cp] = static_cast<std::uint8_t>(number);
            }
        }
    }

    std::ostringstream out;
    out << "// Generated by gen_scripts from " << argv[1] << " (ages up to " << argv[3]
        << "). Do not edit.\n";
    std::size_t rows = 0;
    for (std::uint32_t cp = 0; cp < kCodePoints;) {
        if (script[cp] == 0) {
            ++cp;
            continue;
        }
        std::uint32_t end = cp;
        while (end + 1 < kCodePoints && script[end + 1] == script[cp]) {
            ++end;
        }
        char row[64];
        std::snprintf(row, sizeof row, "{0x%04X, 0x%04X, %u},\n", cp, end, script[cp]);
        out << row;
        ++rows;
        cp = end + 1;
    }
    if (rows == 0) {
        std::cerr << "gen_scripts: no rows\n";
        return 1;
    }

    std::ofstream file(argv[4], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
        std::cerr << "gen_scripts: cannot write " << argv[4] << '\n';
        return 1;
    }
    return 0;
}
