#include "mv/utils/unicode/Unicode.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace F2::unicode {
namespace {

struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

// Sorted ascending: every lookup bisects.
constexpr std::uint32_t space_characters[] = {
    0x0009, 0x000A, 0x000D, 0x0020, 0x2000, 0x2001, 0x2002, 0x2003,
    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x200B,
    0x205F, 0x3000,
};

constexpr std::uint32_t break_characters[] = {
    0x000A, 0x000D,
};

constexpr std::uint32_t minuses[] = {
    0x002D, 0x00AD, 0x2010, 0x2212, 0xFE63,
};

constexpr std::uint32_t full_width_form_punctuation[] = {
    0x3002, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F,
};

constexpr std::uint32_t cjk_leading_characters[] = {
    0x0020, 0x0022, 0x0023, 0x0024, 0x0028, 0x005B, 0x005C, 0x007B,
    0x00A3, 0x00A5, 0x00AB, 0x00B7, 0x2018, 0x2035, 0x3005, 0x3007,
    0x3008, 0x3009, 0x300A, 0x300B, 0x300C, 0x300D, 0x300E, 0x3010,
    0x3014, 0x3016, 0x3018, 0x301D, 0xFE34, 0xFE35, 0xFE37, 0xFE39,
    0xFE3B, 0xFE3D, 0xFE3F, 0xFE41, 0xFE43, 0xFE4F, 0xFE59, 0xFE5B,
    0xFF04, 0xFF08, 0xFF0E, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF60, 0xFFE1,
    0xFFE5, 0xFFE6,
};

constexpr std::uint32_t cjk_following_characters[] = {
    0x0020, 0x0021, 0x0022, 0x0025, 0x0029, 0x002C, 0x002E, 0x003A,
    0x003B, 0x003F, 0x005D, 0x007D, 0x00A2, 0x00B0, 0x00B7, 0x00BB,
    0x2010, 0x2013, 0x2014, 0x2019, 0x2020, 0x2021, 0x2022, 0x203A,
    0x203C, 0x2047, 0x2048, 0x2049, 0x2103, 0x2236, 0x3001, 0x3002,
    0x3003, 0x3005, 0x3006, 0x3008, 0x3009, 0x300A, 0x300B, 0x300C,
    0x300D, 0x300E, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301C,
    0x301E, 0x301F, 0x303B, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049,
    0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x30A0,
    0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5,
    0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE,
    0x31F0, 0x31F1, 0x31F2, 0x31F3, 0x31F4, 0x31F5, 0x31F6, 0x31F7,
    0x31F8, 0x31F9, 0x31FA, 0x31FB, 0x31FC, 0x31FD, 0x31FE, 0x31FF,
    0xFE30, 0xFE31, 0xFE32, 0xFE33, 0xFE36, 0xFE38, 0xFE3A, 0xFE3C,
    0xFE3E, 0xFE40, 0xFE42, 0xFE50, 0xFE51, 0xFE52, 0xFE53, 0xFE54,
    0xFE55, 0xFE56, 0xFE57, 0xFE58, 0xFE5A, 0xFE5C, 0xFF01, 0xFF02,
    0xFF05, 0xFF07, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F,
    0xFF3D, 0xFF5C, 0xFF5D, 0xFF5E, 0xFF60, 0xFF64,
};

constexpr CodeRange acceptable_input_ranges[] = {
    {0x0020, 0x007F}, {0x00A0, 0x00FF}, {0x0100, 0x017F}, {0x0180, 0x024F},
    {0x0250, 0x02AF}, {0x02B0, 0x02FF}, {0x0300, 0x036F}, {0x0370, 0x03FF},
    {0x0400, 0x04FF}, {0x0500, 0x052F}, {0x0530, 0x058F}, {0x0600, 0x06FF},
    {0x0E01, 0x0E7F}, {0x10A0, 0x10FF}, {0x1E00, 0x1EFF}, {0x1F00, 0x1FFF},
    {0x2000, 0x206F}, {0x2070, 0x209F}, {0x20A0, 0x20CF}, {0x2100, 0x214F},
    {0x2200, 0x22FF}, {0x2E80, 0x2EFF}, {0x2FF0, 0x2FFF}, {0x3000, 0x303F},
    {0x3040, 0x309F}, {0x30A0, 0x30FF}, {0x3100, 0x312F}, {0x3130, 0x318F},
    {0x3190, 0x319F}, {0x31A0, 0x31BF}, {0x31F0, 0x31FF}, {0x3300, 0x33FF},
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFE50, 0xFE6F}, {0xFF00, 0xFFEF}, {0xFFF0, 0xFFFF},
};

constexpr CodeRange emoji_ranges[] = {
    {0x2300, 0x23FF}, {0x2600, 0x27BF}, {0x2B00, 0x2BFF}, {0xFE00, 0xFE0F},
    {0x1F100, 0x1F1FF}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF},
};

constexpr CodeRange combining_mark_ranges[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1ABE}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20F0}, {0xFE20, 0xFE2F},
};

constexpr ScriptRange script_rows[] = {
#include "ScriptTable.inc"
};

template <std::size_t N>
bool inList(const std::uint32_t (&list)[N], std::uint32_t codePoint)
{
    const auto* it = std::lower_bound(std::begin(list), std::end(list), codePoint);
    return it != std::end(list) && *it == codePoint;
}

// The first row whose last code point is not below codePoint, if it starts at or before it.
template <typename Row, std::size_t N>
const Row* findRow(const Row (&rows)[N], std::uint32_t codePoint)
{
    const auto* it = std::lower_bound(std::begin(rows), std::end(rows), codePoint,
                                      [](const Row& row, std::uint32_t cp) { return row.last < cp; });
    return it != std::end(rows) && it->first <= codePoint ? it : nullptr;
}

constexpr bool sortedRanges(const auto& rows)
{
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        if (rows[i].first > rows[i].last || (i > 0 && rows[i - 1].last >= rows[i].first)) {
            return false;
        }
    }
    return true;
}
template <std::size_t N>
constexpr bool sortedPoints(const std::uint32_t (&list)[N])
{
    return std::adjacent_find(std::begin(list), std::end(list), std::greater_equal<>()) == std::end(list);
}
static_assert(sortedPoints(space_characters) && sortedPoints(break_characters) && sortedPoints(minuses));
static_assert(sortedPoints(full_width_form_punctuation) && sortedPoints(cjk_leading_characters));
static_assert(sortedPoints(cjk_following_characters));
static_assert(sortedRanges(acceptable_input_ranges));
static_assert(sortedRanges(emoji_ranges));
static_assert(sortedRanges(combining_mark_ranges));
static_assert(sortedRanges(script_rows));

} // namespace

bool is_space(std::uint32_t codePoint)
{
    return inList(space_characters, codePoint);
}

bool is_valid_input(std::uint32_t codePoint)
{
    return is_emoji(codePoint) || findRow(acceptable_input_ranges, codePoint) != nullptr;
}

bool is_emoji(char32_t character)
{
    return findRow(emoji_ranges, character) != nullptr;
}

bool is_line_break(std::uint32_t codePoint)
{
    return inList(break_characters, codePoint);
}

bool is_minus_or_hyphen(std::uint32_t codePoint)
{
    return inList(minuses, codePoint);
}

bool is_word_break(std::uint32_t codePoint)
{
    if (codePoint >= 0x80) {
        return false;
    }
    const bool letter = (codePoint >= 'A' && codePoint <= 'Z') || (codePoint >= 'a' && codePoint <= 'z');
    const bool digit = codePoint >= '0' && codePoint <= '9';
    return !letter && !digit;
}

bool is_combining_diacritical_marks(std::uint32_t codePoint)
{
    return findRow(combining_mark_ranges, codePoint) != nullptr;
}

std::uint32_t get_zerowidth_space()
{
    return 0x200B;
}

int get_character_script(std::uint32_t codePoint)
{
    const ScriptRange* row = findRow(script_rows, codePoint);
    return row ? row->script : script::None;
}

std::span<const ScriptRange> char_to_script_map()
{
    return script_rows;
}

namespace cjk {

bool is_fullwidth_punctuation(std::uint32_t codePoint)
{
    return inList(full_width_form_punctuation, codePoint);
}

bool is_leading(std::uint32_t codePoint)
{
    return inList(cjk_leading_characters, codePoint);
}

bool is_following(std::uint32_t codePoint)
{
    return inList(cjk_following_characters, codePoint);
}

bool is_overflow(std::uint32_t)
{
    return false;
}

} // namespace cjk
} // namespace F2::unicode
