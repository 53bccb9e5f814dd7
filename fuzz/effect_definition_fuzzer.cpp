// Shader sources from the resource archive and the definitions an effect adds to them, as the
// GL effect pass assembles them for the compiler. The input is "name=value;name;...\n" then
// the source. Oracles: merging keeps each name once with its last value; the assembled
// pieces are the source's version line, one define per definition, a line directive whose
// number is the line after the version line, then the rest of the source unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "f2-platforms/renderer/GL/GLEffectPass.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

F2::renderer::api::EffectDefinitions parseDefinitions(const std::string& text)
{
    F2::renderer::api::EffectDefinitions definitions;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        const std::size_t equals = item.find('=');
        if (!item.empty()) {
            if (equals == std::string::npos)
                definitions.add(item);
            else
                definitions.add(item.substr(0, equals), item.substr(equals + 1));
        }
        start = end + 1;
    }
    return definitions;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy so that a read one past the end is caught.
    auto* copy = static_cast<char*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(copy, data, size);
    const std::string input(copy, size);
    std::free(copy);

    const std::size_t feed = input.find('\n');
    const std::string header = feed == std::string::npos ? std::string() : input.substr(0, feed);
    const std::string source = feed == std::string::npos ? input : input.substr(feed + 1);
    using F2::renderer::api::EffectDefinitions;
    const EffectDefinitions given = parseDefinitions(header);
    const EffectDefinitions merged = EffectDefinitions::merge(EffectDefinitions(), given);

    std::set<std::string> names;
    for (const auto& [name, value] : merged.entries()) {
        check(names.insert(name).second);
        std::string last;
        for (const auto& entry : given.entries()) {
            if (entry.first == name)
                last = entry.second;
        }
        check(value == last);
    }
    check(merged.sameDefinitions(EffectDefinitions::merge(EffectDefinitions(merged), given)));

    const std::vector<std::string> pieces = F2::renderer::GL::AssembleShaderSource(source, merged);
    check(!pieces.empty());
    const std::size_t version = source.find("#version ");
    std::size_t bodyStart = 0;
    std::size_t index = 0;
    if (version != std::string::npos) {
        const std::size_t end = source.find('\n', version);
        bodyStart = end == std::string::npos ? source.size() : end + 1;
        check(pieces[index++] == source.substr(version, bodyStart - version));
    }
    for (const auto& [name, value] : merged.entries()) {
        check(index < pieces.size());
        check(pieces[index++] == "#define " + name + (value.empty() ? "" : " " + value) + "\n");
    }
    if (pieces.size() > 1) {
        const auto line = 1 + std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(bodyStart), '\n');
        check(pieces[index++] == "#line " + std::to_string(line) + "\n");
    }
    check(index + 1 == pieces.size());
    check(pieces.back() == source.substr(bodyStart));
    return 0;
}
