// The indicator-settings reader over arbitrary text in an exact-size buffer: no read past
// the terminating NUL, and nothing left behind after the tree is freed (the leak checker).
#include <cstdint>
#include <cstring>
#include <memory>

#include "jsonnode/JsonNode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<char[]> text(new char[size + 1]);
    if (size)
        std::memcpy(text.get(), data, size);
    text[size] = '\0';
    Json* root = Json_create(text.get());
    if (root) {
        for (Json* child = root->firstChild; child; child = child->nextSibling) {
            json::getInt(root, child->key, 0);
            json::getColor(root, child->key, 0);
            json::getDouble(root, child->key, 0);
            if (const char* value = json::getString(root, child->key, nullptr))
                (void)std::strlen(value);
        }
    } else if (const char* error = Json_getError()) {
        if (error < text.get() || error > text.get() + size)
            __builtin_trap();
    }
    Json_dispose(root);
    return 0;
}
