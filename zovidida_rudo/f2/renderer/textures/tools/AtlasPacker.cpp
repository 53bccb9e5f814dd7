// Packs the sprite PNGs of a folder (recursively) into atlas pages and "atlasses.json".
//
// usage: kestrel_atlas_packer <sprite folder>... <output folder>
// Each page is a 2048 x 2048 RGBA PNG named atlas_generic<N>.png that starts with the 3 x 11
// lookup block at (0, 0); a sprite's name is its path below its folder without ".png". A name
// found in two folders is an error.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <lodepng.h>
#include <stb/stb_rect_pack.h>

#include "f2/renderer/textures/ImageFormat.h"

namespace fs = std::filesystem;

namespace {

constexpr int PageSide = 2048;
constexpr int Gap = 2; // transparent pixels right of and below every sprite

struct Sprite {
    std::string name;
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgba;
};

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: kestrel_atlas_packer <sprite folder>... <output folder>\n");
        return 2;
    }
    const fs::path output = argv[argc - 1];
    std::vector<Sprite> sprites;
    for (int folder = 1; folder < argc - 1; ++folder) {
        const fs::path input = argv[folder];
        if (!fs::exists(input))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(input)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".png")
                continue;
            Sprite sprite;
            std::string name = fs::relative(entry.path(), input).replace_extension().generic_string();
            sprite.name = name;
            if (lodepng::decode(sprite.rgba, sprite.width, sprite.height, entry.path().string()) != 0 ||
                sprite.width + Gap > PageSide || sprite.height + Gap > PageSide) {
                std::fprintf(stderr, "kestrel_atlas_packer: cannot use %s\n", entry.path().c_str());
                return 1;
            }
            sprites.push_back(std::move(sprite));
        }
    }
    // Stable output: pack by name, tallest first within the packer.
    std::sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) { return a.name < b.name; });
    for (std::size_t i = 1; i < sprites.size(); ++i)
        if (sprites[i].name == sprites[i - 1].name) {
            std::fprintf(stderr, "kestrel_atlas_packer: two sprites named %s\n", sprites[i].name.c_str());
            return 1;
        }

    fs::create_directories(output);
    std::string json = "{";
    std::size_t next = 0;
    int page = 0;
    do {
        ++page;
        std::vector<stbrp_node> nodes(PageSide);
        stbrp_context context;
        stbrp_init_target(&context, PageSide, PageSide, nodes.data(), PageSide);
        std::vector<stbrp_rect> rects;
        // The lookup block goes in alone first, so it lands at the origin.
        rects.push_back(stbrp_rect{0, 3 + Gap, 11 + Gap, 0, 0, 0});
        stbrp_pack_rects(&context, rects.data(), 1);
        for (std::size_t i = next; i < sprites.size(); ++i)
            rects.push_back(stbrp_rect{static_cast<int>(i + 1), static_cast<stbrp_coord>(sprites[i].width + Gap),
                                       static_cast<stbrp_coord>(sprites[i].height + Gap), 0, 0, 0});
        if (rects.size() > 1)
            stbrp_pack_rects(&context, rects.data() + 1, static_cast<int>(rects.size() - 1));

        std::vector<unsigned char> pixels(static_cast<std::size_t>(PageSide) * PageSide * 4, 0);
        const std::string pageName = "atlas_generic" + std::to_string(page);
        json += (page > 1 ? ",\n" : "\n") + jsonString(pageName) + ":[";
        bool first = true;
        std::size_t placed = 0;
        for (const auto& rect : rects) {
            if (!rect.was_packed)
                continue;
            std::string name = "LOOKUP";
            unsigned w = 3;
            unsigned h = 11;
            const unsigned char* source = F2::renderer::specialTextureData(F2::renderer::RGBA);
            if (rect.id != 0) {
                const Sprite& sprite = sprites[static_cast<std::size_t>(rect.id - 1)];
                name = sprite.name;
                w = sprite.width;
                h = sprite.height;
                source = sprite.rgba.data();
                ++placed;
            } else if (rect.x != 0 || rect.y != 0) {
                std::fprintf(stderr, "kestrel_atlas_packer: lookup block not at the origin\n");
                return 1;
            }
            for (unsigned row = 0; row < h; ++row)
                std::copy_n(source + static_cast<std::size_t>(row) * w * 4, w * 4,
                            &pixels[(static_cast<std::size_t>(rect.y + row) * PageSide + rect.x) * 4]);
            json += std::string(first ? "" : ",") + "\n {\"name\":" + jsonString(name) +
                    ",\"x\":" + std::to_string(rect.x) + ",\"y\":" + std::to_string(rect.y) +
                    ",\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) + "}";
            first = false;
        }
        json += "]";
        // Sprites that did not fit go on the next page.
        std::vector<Sprite> rest;
        for (std::size_t i = 1; i < rects.size(); ++i)
            if (!rects[i].was_packed)
                rest.push_back(std::move(sprites[static_cast<std::size_t>(rects[i].id - 1)]));
        if (placed == 0 && !rest.empty()) {
            std::fprintf(stderr, "kestrel_atlas_packer: no progress\n");
            return 1;
        }
        sprites = std::move(rest);
        next = 0;
        if (lodepng::encode((output / (pageName + ".png")).string(), pixels, PageSide, PageSide) != 0) {
            std::fprintf(stderr, "kestrel_atlas_packer: cannot write %s\n", pageName.c_str());
            return 1;
        }
    } while (!sprites.empty());
    json += "\n}\n";
    std::ofstream(output / "atlasses.json", std::ios::binary) << json;
    return 0;
}
