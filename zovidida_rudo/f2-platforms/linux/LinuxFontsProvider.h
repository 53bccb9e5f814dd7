#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "f2/renderer/fonts/FontTypes.h"

struct _FcConfig;

namespace F2 {

// The installed fonts by weight family and locale, indexed once from fontconfig's font list:
// below regular weight is thin, regular up to bold normal, bold and above bold; slanted faces
// are never used. Each locale gets the face of the first preferred family that has it, else of
// its first family in byte order. Faces inside collections are rebuilt as one-face files.
//
// Threads: built once, then only read.
class LinuxFontsProvider {
public:
    struct Face {
        std::string file;
        int index = 0;
        std::string family;
        std::string fullName;
    };

    // fontconfig's language codes and the locale keys they stand for.
    static const std::map<std::string, std::string>& supportedLanguages();
    static const std::array<const char*, 8>& preferredFonts();

    // config null: the process's fontconfig configuration.
    explicit LinuxFontsProvider(_FcConfig* config = nullptr);

    // Null when the family has no font for the locale; an empty locale means "ru_RU".
    std::shared_ptr<MVDataSourceFactory> getFont(FallbackFontFamily family, const std::string& locale) const;
    const Face* findFace(FallbackFontFamily family, const std::string& locale) const;

    // The font file of a face: the file itself, or for a collection its face's tables as a
    // single-face file; empty when it cannot be read.
    static std::vector<std::uint8_t> loadFaceFile(const Face& face);

private:
    std::array<std::unordered_map<std::string, Face>, 3> m_fontsByFamily;
};

} // namespace F2
