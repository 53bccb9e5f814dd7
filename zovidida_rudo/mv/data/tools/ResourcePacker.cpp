// Packs a resource folder into a store file that MVFileStore reads.
//
//   mv_data_packer [--layout 240|208] [--sign] <folder> <output>
//
// Every regular file below the folder becomes one item named by its path relative to the
// folder ("/" separators), in byte order of the names so that the same folder always gives
// the same archive. Hidden files and folders (a name starting with ".") are left out.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "mv/data/MVFileStoreWriter.h"
#include "mv/io/File.h"

namespace fs = std::filesystem;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: mv_data_packer [--layout 240|208] [--sign] <folder> <output>\n");
    return 2;
}

bool isHidden(const fs::path& relative)
{
    for (const auto& part : relative)
        if (!part.empty() && part.native().front() == '.')
            return true;
    return false;
}

bool readFile(const fs::path& path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv)
{
    F2::MVFileStoreLayout layout = F2::MVFileStoreLayout::WithMD5;
    bool sign = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--sign") {
            sign = true;
        } else if (word == "--layout" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value == "240")
                layout = F2::MVFileStoreLayout::WithMD5;
            else if (value == "208")
                layout = F2::MVFileStoreLayout::WithoutMD5;
            else
                return usage();
        } else if (word.starts_with("--")) {
            return usage();
        } else {
            positional.push_back(word);
        }
    }
    if (positional.size() != 2)
        return usage();

    const fs::path root = positional[0];
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        std::fprintf(stderr, "mv_data_packer: '%s' is not a folder\n", root.c_str());
        return 1;
    }

    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(root);
        if (isHidden(relative)) {
            if (it->is_directory(ec))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec))
            names.push_back(relative.generic_string());
    }
    if (ec) {
        std::fprintf(stderr, "mv_data_packer: cannot walk '%s': %s\n", root.c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(names.begin(), names.end());

    F2::MVFileStoreWriter writer(layout);
    std::string error;
    for (const auto& name : names) {
        std::string data;
        if (!readFile(root / name, data)) {
            std::fprintf(stderr, "mv_data_packer: cannot read '%s'\n", (root / name).c_str());
            return 1;
        }
        if (!writer.addItem(name, std::move(data), &error)) {
            std::fprintf(stderr, "mv_data_packer: %s\n", error.c_str());
            return 1;
        }
    }

    std::string archive;
    if (!writer.compose(archive, sign, &error)) {
        std::fprintf(stderr, "mv_data_packer: %s\n", error.c_str());
        return 1;
    }
    if (!F2::io::File::save(positional[1], archive.data(), static_cast<std::int64_t>(archive.size()))) {
        std::fprintf(stderr, "mv_data_packer: cannot write '%s'\n", positional[1].c_str());
        return 1;
    }
    return 0;
}
