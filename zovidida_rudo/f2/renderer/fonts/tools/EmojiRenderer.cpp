// Renders the emoji font's sprites from a colour-bitmap font.
//
// usage: kestrel_emoji_renderer <resource folder> <sprite folder> [<font file>]
// Reads "emoji_font.cfg" of the resource folder and writes, for every code point of its
// "Symbols:" line and every size of its "Sizes:" line, a size x size RGBA PNG named
// "emoji:<code point>:<size>.png" (the name the raster font asks the atlases for). The glyph
// keeps its aspect ratio, centred in the square. Any code point the font lacks fails the build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <lodepng.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* DefaultFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
constexpr unsigned MaxSize = 1024;

std::vector<unsigned long> numbersAfter(const std::string& text, const std::string& key)
{
    std::vector<unsigned long> numbers;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::istringstream words(line.substr(key.size()));
        unsigned long n = 0;
        while (words >> n)
            numbers.push_back(n);
    }
    return numbers;
}

// The glyph as premultiplied RGBA floats, top row first.
struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<float> rgba;
};

bool renderGlyph(FT_Face face, unsigned long codePoint, Picture& picture)
{
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.width == 0 || bitmap.rows == 0)
        return false;
    picture.width = bitmap.width;
    picture.height = bitmap.rows;
    picture.rgba.assign(static_cast<std::size_t>(bitmap.width) * bitmap.rows * 4, 0.0f);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            float* out = &picture.rgba[(static_cast<std::size_t>(y) * bitmap.width + x) * 4];
            out[0] = row[x * 4 + 2] / 255.0f;
            out[1] = row[x * 4 + 1] / 255.0f;
            out[2] = row[x * 4 + 0] / 255.0f;
            out[3] = row[x * 4 + 3] / 255.0f;
        }
    }
    return true;
}

// Area-averaged scaling into a size x size square (premultiplied, so edges do not darken), then
// straight alpha for the PNG.
std::vector<unsigned char> scaleIntoSquare(const Picture& picture, unsigned size)
{
    const double scale = static_cast<double>(size) / std::max(picture.width, picture.height);
    const double drawnW = picture.width * scale;
    const double drawnH = picture.height * scale;
    const double offsetX = (size - drawnW) / 2;
    const double offsetY = (size - drawnH) / 2;
    std::vector<unsigned char> out(static_cast<std::size_t>(size) * size * 4, 0);
    for (unsigned oy = 0; oy < size; ++oy) {
        for (unsigned ox = 0; ox < size; ++ox) {
            // The output pixel's footprint in source pixels.
            const double x0 = std::max(0.0, (ox - offsetX) / scale);
            const double x1 = std::min<double>(picture.width, (ox + 1 - offsetX) / scale);
            const double y0 = std::max(0.0, (oy - offsetY) / scale);
            const double y1 = std::min<double>(picture.height, (oy + 1 - offsetY) / scale);
            if (x1 <= x0 || y1 <= y0)
                continue;
            double sum[4] = {0, 0, 0, 0};
            for (auto sy = static_cast<unsigned>(y0); sy < picture.height && sy < y1; ++sy) {
                const double h = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (auto sx = static_cast<unsigned>(x0); sx < picture.width && sx < x1; ++sx) {
                    const double w = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) * h;
                    const float* p = &picture.rgba[(static_cast<std::size_t>(sy) * picture.width + sx) * 4];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c] * w;
                }
            }
            // Divide by the whole pixel's area: a pixel only partly covered by the glyph fades.
            const double area = 1.0 / (scale * scale);
            const double alpha = std::clamp(sum[3] / area, 0.0, 1.0);
            unsigned char* o = &out[(static_cast<std::size_t>(oy) * size + ox) * 4];
            for (int c = 0; c < 3; ++c)
                o[c] = alpha > 0 ? static_cast<unsigned char>(std::clamp(sum[c] / area / alpha, 0.0, 1.0) * 255 + 0.5)
                                 : 0;
            o[3] = static_cast<unsigned char>(alpha * 255 + 0.5);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: kestrel_emoji_renderer <resource folder> <sprite folder> [<font file>]\n");
        return 2;
    }
    const fs::path config = fs::path(argv[1]) / "emoji_font.cfg";
    const fs::path output = argv[2];
    const char* fontFile = argc == 4 ? argv[3] : DefaultFont;

    std::ifstream in(config, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kestrel_emoji_renderer: cannot read %s\n", config.c_str());
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto symbols = numbersAfter(text, "Symbols: ");
    const auto sizes = numbersAfter(text, "Sizes: ");
    for (const auto size : sizes)
        if (size == 0 || size > MaxSize) {
            std::fprintf(stderr, "kestrel_emoji_renderer: size %lu out of range\n", size);
            return 1;
        }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontFile, 0, &face) != 0) {
        std::fprintf(stderr, "kestrel_emoji_renderer: cannot open %s\n", fontFile);
        return 1;
    }
    // Colour-bitmap fonts carry fixed strikes: take the largest, then scale down.
    if (face->num_fixed_sizes > 0) {
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (face->available_sizes[i].y_ppem > face->available_sizes[best].y_ppem)
                best = i;
        FT_Select_Size(face, best);
    } else {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(*std::max_element(sizes.begin(), sizes.end()) * 2));
    }

    fs::create_directories(output);
    int status = 0;
    for (const auto codePoint : symbols) {
        Picture picture;
        if (!renderGlyph(face, codePoint, picture)) {
            std::fprintf(stderr, "kestrel_emoji_renderer: no colour glyph for U+%04lX\n", codePoint);
            status = 1;
            continue;
        }
        for (const auto size : sizes) {
            const auto pixels = scaleIntoSquare(picture, static_cast<unsigned>(size));
            const fs::path file =
                output / ("emoji:" + std::to_string(codePoint) + ":" + std::to_string(size) + ".png");
            if (lodepng::encode(file.string(), pixels, static_cast<unsigned>(size), static_cast<unsigned>(size)) != 0) {
                std::fprintf(stderr, "kestrel_emoji_renderer: cannot write %s\n", file.c_str());
                status = 1;
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return status;
}
