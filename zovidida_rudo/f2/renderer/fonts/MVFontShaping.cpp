#include <hb-ft.h>
#include <hb.h>

#include "f2/renderer/fonts/MVFont.h"
#include "f2/renderer/fonts/MVFreeTypeFace.h"
#include "mv/utils/log/Logger.h"
#include "mv/utils/unicode/Unicode.h"

namespace F2 {

namespace HB {
AdditionalGlyph AdditionalGlyphs[4] = {
    {HB_SCRIPT_DEVANAGARI, 0x0900, 0x097F, 0x10000000, 0},
    {HB_SCRIPT_THAI, 0x0E01, 0x0E5B, 0x11000000, 0},
    {HB_SCRIPT_BENGALI, 0x0980, 0x09FF, 0x12000000, 0},
    {HB_SCRIPT_ARABIC, 0x0600, 0x06FF, 0x13000000, 0},
};
} // namespace HB

namespace {

constexpr std::size_t SLOT_COUNT = 4;
constexpr char32_t ZWJ = 0x200D;
constexpr std::int32_t LTR = HB_DIRECTION_LTR;
constexpr std::int32_t RTL = HB_DIRECTION_RTL;

bool inSlot(std::size_t slot, char32_t c)
{
    return c >= HB::AdditionalGlyphs[slot].firstCode && c <= HB::AdditionalGlyphs[slot].lastCode;
}

int slotOf(char32_t c)
{
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot)
        if (inSlot(slot, c))
            return static_cast<int>(slot);
    return -1;
}

} // namespace

void MVFont::ShapeResource::release()
{
    if (hbBuffer != nullptr)
        hb_buffer_destroy(hbBuffer);
    if (hbFont != nullptr)
        hb_font_destroy(hbFont);
    hbBuffer = nullptr;
    hbFont = nullptr;
    font.reset();
}

MVFont::ShapeResource::ShapeResource(ShapeResource&& other) noexcept
    : font(std::move(other.font)), hbFont(std::exchange(other.hbFont, nullptr)),
      hbBuffer(std::exchange(other.hbBuffer, nullptr))
{
}

MVFont::ShapeResource& MVFont::ShapeResource::operator=(ShapeResource&& other) noexcept
{
    if (this != &other) {
        release();
        font = std::move(other.font);
        hbFont = std::exchange(other.hbFont, nullptr);
        hbBuffer = std::exchange(other.hbBuffer, nullptr);
    }
    return *this;
}

void MVFont::initShapeDirections()
{
    for (auto& row : HB::AdditionalGlyphs)
        row.direction = hb_script_get_horizontal_direction(static_cast<hb_script_t>(row.script));
}

bool MVFont::prepareShapeResources(std::size_t slot)
{
    if (slot >= shapeResources.size())
        return false;
    ShapeResource& resource = shapeResources[slot];
    if (resource.font)
        return true;
    resource.release();
    const HB::AdditionalGlyph& row = HB::AdditionalGlyphs[slot];
    resource.font = getFallbackFont({static_cast<char32_t>(row.firstCode), 0});
    if (resource.font && resource.font->getFace())
        resource.hbFont = hb_ft_font_create(resource.font->getFace()->getFTFace(), nullptr);
    resource.hbBuffer = hb_buffer_create();
    hb_buffer_allocation_successful(resource.hbBuffer);
    hb_buffer_reset(resource.hbBuffer);
    const auto script = static_cast<hb_script_t>(row.script);
    hb_buffer_set_direction(resource.hbBuffer, hb_script_get_horizontal_direction(script));
    hb_buffer_set_script(resource.hbBuffer, script);
    hb_buffer_set_flags(resource.hbBuffer, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
    return true;
}

std::size_t MVFont::shapeBuffer(std::size_t slot, const std::u32string& run, ShapeInfo& info, std::uint32_t base)
{
    if (slot >= shapeResources.size())
        return 0;
    ShapeResource& resource = shapeResources[slot];
    if (resource.hbBuffer == nullptr)
        return 0;
    hb_buffer_set_length(resource.hbBuffer, 0);
    hb_buffer_add_utf32(resource.hbBuffer, reinterpret_cast<const std::uint32_t*>(run.data()),
                        static_cast<int>(run.size()), 0, static_cast<int>(run.size()));
    if (resource.hbFont == nullptr || !resource.font || !resource.font->getFace()) {
        GetLogger()->error("Font not found for {}", name);
        return 0;
    }
    hb_shape(resource.hbFont, resource.hbBuffer, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(resource.hbBuffer, &count);
    const HB::AdditionalGlyph& row = HB::AdditionalGlyphs[slot];
    MVFreeTypeFace& scriptFace = *resource.font->getFace();
    const auto glyphCount = static_cast<std::uint32_t>(scriptFace.getFTFace()->num_glyphs);
    for (unsigned int i = 0; i < count; ++i) {
        const std::uint32_t g = glyphs[i].codepoint;
        const std::uint32_t code = g + row.glyphBase;
        if (g < glyphCount)
            scriptFace.glyphIndexMap[code] = g;
        info.add(static_cast<char32_t>(code), glyphs[i].cluster + base, static_cast<std::int32_t>(row.direction));
    }
    return run.size();
}

MVFont::ShapeInfo MVFont::shapeString(const std::u32string& text)
{
    shapeResources.resize(SLOT_COUNT);
    ShapeInfo info;
    info.symbols.reserve(text.size());
    info.clusters.reserve(text.size());
    info.directions.reserve(text.size());
    int runSlot = -1;
    std::size_t runStart = 0;
    bool rtl = false;

    auto endRun = [&](std::size_t i) {
        const auto slot = static_cast<std::size_t>(runSlot);
        if (HB::AdditionalGlyphs[slot].direction != static_cast<std::uint32_t>(LTR))
            rtl = true;
        prepareShapeResources(slot);
        shapeBuffer(slot, text.substr(runStart, i - runStart + 1), info, static_cast<std::uint32_t>(runStart));
        runSlot = -1;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const char32_t n = i + 1 < text.size() ? text[i + 1] : 0;
        if (runSlot >= 0 && c == ZWJ) {
            if (!inSlot(static_cast<std::size_t>(runSlot), n))
                endRun(i);
            continue;
        }
        const int slot = slotOf(c);
        if (slot < 0) {
            info.add(c, static_cast<std::uint32_t>(i), LTR);
            continue;
        }
        if (runSlot < 0) {
            runSlot = slot;
            runStart = i;
        }
        if (inSlot(static_cast<std::size_t>(slot), n) || n == ZWJ)
            continue;
        endRun(i);
    }
    if (!rtl)
        return info;

    ShapeInfo visual;
    visual.symbols.reserve(info.symbols.size());
    visual.clusters.reserve(info.symbols.size());
    visual.directions.reserve(info.symbols.size());
    auto isSpace = [&](std::size_t k) { return unicode::is_space(static_cast<std::uint32_t>(info.symbols[k])); };
    auto append = [&](std::size_t k) { visual.add(info.symbols[k], info.clusters[k], info.directions[k]); };
    std::size_t end = info.symbols.size();
    while (end > 0) {
        std::size_t begin = end - 1;
        while (begin > 0 && info.directions[begin - 1] == info.directions[end - 1])
            --begin;
        const std::size_t a = begin;
        const std::size_t b = end - 1;
        if (info.directions[b] == RTL) {
            for (std::size_t k = a; k <= b; ++k)
                append(k);
        } else if (!isSpace(a) && isSpace(b)) {
            append(b);
            for (std::size_t k = a; k < b; ++k)
                append(k);
        } else if (isSpace(a) && !isSpace(b)) {
            for (std::size_t k = a + 1; k <= b; ++k)
                append(k);
            append(a);
        } else {
            for (std::size_t k = a; k <= b; ++k)
                append(k);
        }
        end = begin;
    }
    if (visual.symbols.size() >= 2) {
        const std::size_t last = visual.symbols.size() - 1;
        auto rtlOrSpace = [&](std::size_t k) {
            return visual.directions[k] == RTL || unicode::is_space(static_cast<std::uint32_t>(visual.symbols[k]));
        };
        for (std::size_t k = 0; k <= last; ++k) {
            if (!unicode::is_space(static_cast<std::uint32_t>(visual.symbols[k])))
                continue;
            const bool left = k == 0 || rtlOrSpace(k - 1);
            const bool right = k == last || rtlOrSpace(k + 1);
            if (left && right)
                visual.directions[k] = RTL;
        }
    }
    return visual;
}

} // namespace F2
