#include "f2-platforms/linux/LinuxFontsProvider.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "f2/renderer/fonts/FontSource.h"
#include "f2/renderer/fonts/MVFreeTypeFace.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

class FontSourceFactory : public MVDataSourceFactory {
public:
    explicit FontSourceFactory(LinuxFontsProvider::Face face) : m_face(std::move(face)) {}
    std::string uri() const override { return m_face.fullName.empty() ? m_face.family : m_face.fullName; }
    std::shared_ptr<MVDataSource> createDataSource() override
    {
        return std::make_shared<FontSource>(LinuxFontsProvider::loadFaceFile(m_face));
    }

private:
    LinuxFontsProvider::Face m_face;
};

std::string stringOf(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value != nullptr
               ? std::string(reinterpret_cast<const char*>(value))
               : std::string();
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isCollection(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 4 && bytes[0] == 't' && bytes[1] == 't' && bytes[2] == 'c' && bytes[3] == 'f';
}

} // namespace

const std::map<std::string, std::string>& LinuxFontsProvider::supportedLanguages()
{
    // fontconfig's "se" is Northern Sami; Swedish is "sv".
    static const std::map<std::string, std::string> languages = {
        {"en", "en_US"}, {"ru", "ru_RU"}, {"zh-cn", "zh_CN"}, {"ko", "ko_KO"}, {"de", "de_DE"},
        {"fr", "fr_FR"}, {"es", "es_ES"}, {"id", "id_ID"},    {"it", "it_IT"}, {"pt", "pt_PT"},
        {"sv", "sv_SE"}, {"tr", "tr_TR"}, {"th", "th_TH"},
    };
    return languages;
}

const std::array<const char*, 8>& LinuxFontsProvider::preferredFonts()
{
    static const std::array<const char*, 8> families = {
        "Noto Sans",          "DejaVu Sans",     "Liberation Sans", "WenQuanYi Micro Hei",
        "Noto Sans CJK SC",   "Noto Sans CJK KR", "Noto Sans Thai", "Noto Sans Thai UI",
    };
    return families;
}

LinuxFontsProvider::LinuxFontsProvider(_FcConfig* config)
{
    if (config == nullptr && !FcInit())
        return;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_LANG, FC_FILE, FC_INDEX,
                                            FC_FONTFORMAT, FC_FULLNAME, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (set == nullptr)
        return;

    // fontconfig lists in no fixed order; files in byte order make the choice repeatable.
    std::vector<FcPattern*> fonts(set->fonts, set->fonts + set->nfont);
    std::sort(fonts.begin(), fonts.end(), [](FcPattern* a, FcPattern* b) {
        const auto fa = stringOf(a, FC_FILE);
        const auto fb = stringOf(b, FC_FILE);
        if (fa != fb)
            return fa < fb;
        int ia = 0, ib = 0;
        FcPatternGetInteger(a, FC_INDEX, 0, &ia);
        FcPatternGetInteger(b, FC_INDEX, 0, &ib);
        return ia < ib;
    });

    std::array<std::map<std::string, std::map<std::string, Face>>, 3> byLocale;
    for (FcPattern* font : fonts) {
        const std::string format = stringOf(font, FC_FONTFORMAT);
        if (format != "TrueType" && format != "CFF")
            continue;
        int slant = FC_SLANT_ROMAN;
        if (FcPatternGetInteger(font, FC_SLANT, 0, &slant) == FcResultMatch && slant != FC_SLANT_ROMAN)
            continue;
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        const FallbackFontFamily family = weight < FC_WEIGHT_REGULAR ? FallbackFontFamily::Thin
                                          : weight >= FC_WEIGHT_BOLD ? FallbackFontFamily::Bold
                                                                     : FallbackFontFamily::Normal;
        Face face;
        face.file = stringOf(font, FC_FILE);
        FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
        face.family = stringOf(font, FC_FAMILY);
        face.fullName = stringOf(font, FC_FULLNAME);
        if (face.file.empty() || face.family.empty())
            continue;
        FcLangSet* languages = nullptr;
        if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch || languages == nullptr)
            continue;
        for (const auto& [language, locale] : supportedLanguages()) {
            if (FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language.c_str())) == FcLangEqual)
                byLocale[static_cast<std::size_t>(family)][locale][face.family] = face;
        }
    }
    FcFontSetDestroy(set);

    for (std::size_t family = 0; family < byLocale.size(); ++family) {
        for (auto& [locale, families] : byLocale[family]) {
            const Face* chosen = nullptr;
            for (const char* preferred : preferredFonts()) {
                if (const auto it = families.find(preferred); it != families.end()) {
                    chosen = &it->second;
                    break;
                }
            }
            if (chosen == nullptr)
                chosen = &families.begin()->second;
            m_fontsByFamily[family].emplace(locale, *chosen);
        }
    }
}

const LinuxFontsProvider::Face* LinuxFontsProvider::findFace(FallbackFontFamily family,
                                                               const std::string& locale) const
{
    const auto& table = m_fontsByFamily[static_cast<std::size_t>(family)];
    const auto it = table.find(locale.empty() ? std::string("ru_RU") : locale);
    return it != table.end() ? &it->second : nullptr;
}

std::shared_ptr<MVDataSourceFactory> LinuxFontsProvider::getFont(FallbackFontFamily family,
                                                                 const std::string& locale) const
{
    const Face* face = findFace(family, locale);
    return face != nullptr ? std::make_shared<FontSourceFactory>(*face) : nullptr;
}

std::vector<std::uint8_t> LinuxFontsProvider::loadFaceFile(const Face& face)
{
    std::vector<std::uint8_t> bytes = readFile(face.file);
    if (!isCollection(bytes))
        return bytes;
    FT_Face ftFace = nullptr;
    if (FT_New_Memory_Face(MVFreeTypeLibrary::get(), bytes.data(), static_cast<FT_Long>(bytes.size()), face.index,
                           &ftFace) != 0) {
        GetLogger()->error("Failed to open face {} of {}", face.index, face.file);
        return {};
    }
    std::vector<SfntTable> tables;
    FT_ULong count = 0;
    FT_Sfnt_Table_Info(ftFace, 0, nullptr, &count);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_ULong tag = 0;
        FT_ULong length = 0;
        if (FT_Sfnt_Table_Info(ftFace, i, &tag, &length) != 0)
            continue;
        SfntTable table{static_cast<std::uint32_t>(tag), std::vector<std::uint8_t>(length)};
        // A table that cannot be read counts as empty.
        if (length > 0 && FT_Load_Sfnt_Table(ftFace, tag, 0, table.data.data(), &length) != 0)
            table.data.clear();
        tables.push_back(std::move(table));
    }
    FT_Done_Face(ftFace);
    return BuildSfnt(tables);
}

} // namespace F2
