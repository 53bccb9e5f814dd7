#pragma once

#include <cstdint>
#include <span>

// Questions about single code points, answered from built-in tables. All functions are
// pure and safe on any thread.
namespace F2::unicode {

// Script numbers of get_character_script: positions in the alphabetical list of the 131
// script values of Unicode 8.0.0, from 1. 0 means no script.
namespace script {
constexpr int None = 0;
constexpr int Common = 22;
constexpr int Han = 40;
constexpr int Hangul = 41;
constexpr int Hiragana = 45;
constexpr int Inherited = 47;
constexpr int Katakana = 53;
constexpr int Latin = 60;
constexpr int Thai = 124;
} // namespace script

struct ScriptRange {
    std::uint32_t first;
    std::uint32_t last;
    int script;
};

bool is_space(std::uint32_t codePoint);
// Characters a text box accepts: emoji and the supported blocks.
bool is_valid_input(std::uint32_t codePoint);
bool is_emoji(char32_t character);
bool is_line_break(std::uint32_t codePoint);
bool is_minus_or_hyphen(std::uint32_t codePoint);
// ASCII other than letters and digits; nothing at or above U+0080.
bool is_word_break(std::uint32_t codePoint);
bool is_combining_diacritical_marks(std::uint32_t codePoint);

std::uint32_t get_zerowidth_space();
int get_character_script(std::uint32_t codePoint);
// Rows of the script table (Unicode 8.0.0 Scripts.txt, neighbours of one script joined).
std::span<const ScriptRange> char_to_script_map();

namespace cjk {
bool is_fullwidth_punctuation(std::uint32_t codePoint);
// May not end a line.
bool is_leading(std::uint32_t codePoint);
// May not begin a line.
bool is_following(std::uint32_t codePoint);
bool is_overflow(std::uint32_t codePoint);
} // namespace cjk

} // namespace F2::unicode
